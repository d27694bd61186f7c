// The match camera's settings and the scene's light trees, both read when the
// render manager starts. The scene has two lights, which the ball and the
// figures look up by name: a key light from above and in front, and a soft
// fill.

#include <string>
#include <vector>

#include "tools/demo_game/demo_game.h"

namespace demo_game {

namespace {

// One light as the definition reader takes it, value by value: name, kind,
// two colours, position, direction, a parameter word, two further vectors, a
// scalar, then its transform tree (one node, flag word 2, no children, no
// controller).
std::vector<std::string> Light(const std::string& name, const std::string& kind, const std::string& colour,
                               const std::string& ambient, const std::string& direction) {
    return {name, kind, colour, ambient, "0 12 6 1", direction, "1", "0 0 0 0", "1 0 0 1", "0.5",
            "node", "2", "0", "0"};
}

std::string SceneLights() {
    std::vector<std::string> values = {"2"};
    for (const auto& light : {Light("light_key", "directional", "0.95 0.9 0.85 1", "0 0 0 1", "-0.3 -0.8 -0.5 0"),
                              Light("light_fill", "ambient", "0.35 0.37 0.42 1", "0.35 0.37 0.42 1",
                                    "0.4 -0.5 0.6 0")})
        values.insert(values.end(), light.begin(), light.end());
    std::string xml = "<lights>\n";
    for (const std::string& v : values) xml += "  <v a=\"" + v + "\"/>\n";
    return xml + "</lights>\n";
}

}  // namespace

void WriteCameraFiles(DemoGameWriter& out) {
    out.Put("data/camera.txt", "<camera pitch=\"0.2\" yaw=\"0\" zoom=\"2\" offsetHeight=\"1.5\"/>\n",
            "the match camera's settings, at start-up");
    out.Put("data/scene_trees.txt", SceneLights(),
            "the scene's light trees, at start-up");
}

}  // namespace demo_game
