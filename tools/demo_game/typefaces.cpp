// The front end's two typefaces, taken from a Debian font package
// (scripts/install-deps installs it; CMake finds the files).

#include "tools/demo_game/demo_game.h"

namespace demo_game {

void WriteTypefaces(DemoGameWriter& out) {
    out.Copy(KEL_DEMO_BODY_FONT, "ui/body.ttf",
             "the UI framework's typeface \"Body\" (registered at start-up)");
    out.Copy(KEL_DEMO_HEADING_FONT, "ui/heading.ttf",
             "the UI framework's typeface \"Heading\" (registered at start-up)");
}

}  // namespace demo_game
