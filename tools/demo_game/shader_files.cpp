#include "tools/demo_game/shader_files.h"

#include <map>

#include "tools/demo_game/demo_game.h"

namespace demo_game {

namespace {

// Registers the title fills: vertex c77-c80 world x view x projection (rows,
// a position multiplies from the left; depth 0..w), c120 on the bone matrices
// (four rows each), c48 the light direction; pixel c0 the colour the title
// modulates with.
constexpr const char* kTransform = R"(
vec4 ToClip(vec4 p) {
    vec4 clip = p.x * c[77] + p.y * c[78] + p.z * c[79] + p.w * c[80];
    clip.z = 2.0 * clip.z - clip.w;
    return clip;
}
)";

constexpr const char* kSkin = R"(
vec4 Skinned(vec4 p) {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int k = 0; k < 4; ++k) {
        float w = in_blend_weights[k];
        if (w <= 0.0) continue;
        int b = 120 + 4 * int(in_blend_indices[k]);
        sum += w * (p.x * c[b] + p.y * c[b + 1] + p.z * c[b + 2] + p.w * c[b + 3]);
        total += w;
    }
    return total > 0.0 ? sum / total : p;
}
)";

std::string Vertex(const std::string& body, bool skinned) {
    return std::string("pgl-shader vertex\n") + kTransform + (skinned ? kSkin : "") + body;
}

const std::map<std::string, std::string>& Files() {
    static const std::map<std::string, std::string> files = {
        // Flat colours of the loading screen's fade and the UI.
        {"shaders/colour.vsh", Vertex(R"(
out vec4 colour;
void main() {
    gl_Position = ToClip(in_position);
    colour = in_color;
}
)",
                                      false)},
        {"shaders/colour.psh", R"(pgl-shader pixel
in vec4 colour;
void main() { out_color = colour; }
)"},
        // Text, loading images and particles: a texture tinted by the vertex colour.
        {"shaders/textured.vsh", Vertex(R"(
out vec4 colour;
out vec2 uv;
void main() {
    gl_Position = ToClip(in_position);
    colour = in_color;
    uv = in_texcoord0;
}
)",
                                        false)},
        {"shaders/textured.psh", R"(pgl-shader pixel
in vec4 colour;
in vec2 uv;
void main() { out_color = texture(s[0], uv) * colour; }
)"},
        // Sprites (markers, icons, screen-facing particles): the four corners
        // share one position and carry their corner offset in the second
        // coordinate pair; the offset is added in clip space, scaled like a
        // view-space length, so the quad faces the screen and keeps its
        // world size. The scales are the lengths of the transform's x and y
        // columns, which hold the projection's scales when the world and view
        // parts only turn and move.
        {"shaders/sprite.vsh", Vertex(R"(
out vec4 colour;
out vec2 uv;
void main() {
    vec4 clip = ToClip(in_position);
    vec2 scale = vec2(length(vec3(c[77].x, c[78].x, c[79].x)), length(vec3(c[77].y, c[78].y, c[79].y)));
    clip.xy += in_texcoord1 * scale;
    gl_Position = clip;
    colour = in_color;
    uv = in_texcoord0;
}
)",
                                      false)},
        // Court and props: a texture lit by one light from c48.
        {"shaders/model.vsh", Vertex(R"(
out vec2 uv;
out float light;
void main() {
    gl_Position = ToClip(in_position);
    uv = in_texcoord0;
    vec3 towards = length(c[48].xyz) > 0.0 ? normalize(-c[48].xyz) : vec3(0.0, 1.0, 0.0);
    light = 0.45 + 0.55 * max(dot(normalize(in_normal + vec3(1e-6)), towards), 0.0);
}
)",
                                     false)},
        {"shaders/model.psh", R"(pgl-shader pixel
in vec2 uv;
in float light;
void main() {
    vec4 t = texture(s[0], uv);
    out_color = vec4(t.rgb * light, t.a);
}
)"},
        // Figures: the same after the bones.
        {"shaders/figure.vsh", Vertex(R"(
out vec2 uv;
out float light;
void main() {
    vec4 p = Skinned(in_position);
    gl_Position = ToClip(p);
    uv = in_texcoord0;
    vec3 towards = length(c[48].xyz) > 0.0 ? normalize(-c[48].xyz) : vec3(0.0, 1.0, 0.0);
    light = 0.45 + 0.55 * max(dot(normalize(in_normal + vec3(1e-6)), towards), 0.0);
}
)",
                                      true)},
        {"shaders/figure.psh", R"(pgl-shader pixel
in vec2 uv;
in float light;
void main() {
    vec4 t = texture(s[0], uv);
    out_color = vec4(t.rgb * light, t.a);
}
)"},
    };
    return files;
}

}  // namespace

const std::vector<DemoDrawDescription>& DemoDrawDescriptions() {
    static const std::vector<DemoDrawDescription> descriptions = {
        {"fade", "PC", "shaders/colour.vsh", "shaders/colour.psh"},
        {"text", "PCT", "shaders/textured.vsh", "shaders/textured.psh"},
        {"particle", "PCTT", "shaders/sprite.vsh", "shaders/textured.psh"},
        {"model", "PNT", "shaders/model.vsh", "shaders/model.psh"},
        {"figure_skin", "PNT_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        {"figure_cloth", "PNT_TB_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        {"figure_number", "PNT_TB_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
    };
    return descriptions;
}

std::string DrawDescriptionsXml() {
    std::string xml = "<descriptions>\n";
    for (const DemoDrawDescription& d : DemoDrawDescriptions()) {
        xml += "<d name=\"" + d.name + "\" vertexShader=\"" + d.vertex_shader + "\" pixelShader=\"" +
               d.pixel_shader + "\" format=\"" + d.format + "\"/>\n";
    }
    return xml + "</descriptions>\n";
}

std::string ShaderFileText(const std::string& file) {
    auto found = Files().find(file);
    return found == Files().end() ? std::string() : found->second;
}

void WriteDrawDescriptions(DemoGameWriter& out) {
    out.Put("shaders/draw_descriptions.xml", DrawDescriptionsXml(),
            "the draw-description library at start-up");
    for (const auto& [name, text] : Files())
        out.Put(name, text, "the GPU plugin, for the draw descriptions naming it");
}

}  // namespace demo_game
