#pragma once
// The demo game's shaders, in the graphics library's own form (a stage header,
// then GLSL reading the constant registers `c` and the texture stages `s`),
// one vertex and one pixel shader for each draw description the game uses.

#include <filesystem>
#include <string>
#include <vector>

namespace demo_game {

struct DemoDrawDescription {
    std::string name;           // what the title looks the description up by
    std::string format;         // vertex format keyword
    std::string vertex_shader;  // file under the game root
    std::string pixel_shader;
};

// Every description the demo game's draws look up, with the shaders it names.
const std::vector<DemoDrawDescription>& DemoDrawDescriptions();

// The draw description file naming them ("shaders/draw_descriptions.xml").
std::string DrawDescriptionsXml();

// The text of a shader file named by a description; empty for another name.
std::string ShaderFileText(const std::string& file);

}  // namespace demo_game
