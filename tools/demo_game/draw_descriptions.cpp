// The draw-description file of the text and model drawing. Until the demo
// folder carries shaders, it lists no description: the library loads empty
// and the title starts without drawing models.

#include "tools/demo_game/demo_game.h"

namespace demo_game {

void WriteDrawDescriptions(DemoGameWriter& out) {
    out.Put("shaders/draw_descriptions.xml", "<descriptions>\n</descriptions>\n",
            "the draw-description library at start-up");
}

}  // namespace demo_game
