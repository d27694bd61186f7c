// The match camera's settings and the scene's light trees, both read when the
// render manager starts. The demo scene has no lights of its own.

#include "tools/demo_game/demo_game.h"

namespace demo_game {

void WriteCameraFiles(DemoGameWriter& out) {
    out.Put("data/camera.txt", "<camera pitch=\"0.2\" yaw=\"0\" zoom=\"2\" offsetHeight=\"1.5\"/>\n",
            "the match camera's settings, at start-up");
    out.Put("data/scene_trees.txt", "<lights><v a=\"0\"/></lights>\n",
            "the scene's light trees, at start-up");
}

}  // namespace demo_game
