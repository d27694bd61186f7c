// The title's keyed text table (title.xml): its settings, all at their
// defaults, so the front end runs (no direct match from a file).

#include "tools/demo_game/demo_game.h"

namespace demo_game {

void WriteTextTable(DemoGameWriter& out) {
    out.Put("title.xml", "<keywords>\n</keywords>\n", "the title's keyed text table at start-up");
}

}  // namespace demo_game
