#include "tools/demo_game/shader_files.h"

#include <map>

#include "tools/demo_game/demo_game.h"

namespace demo_game {

namespace {

// Registers the title fills: vertex c77-c80 world x view x projection (rows,
// a position multiplies from the left; depth 0..w), set for placed objects,
// and c0, c4 and c8 the world, view and projection matrices on their own, set
// for every model; c120 on the bone matrices
// (four rows each), c48 the light direction; pixel c0 the colour the title
// modulates with.
constexpr const char* kTransform = R"(
vec4 ToClip(vec4 p) {
    vec4 clip = p.x * c[77] + p.y * c[78] + p.z * c[79] + p.w * c[80];
    clip.z = 2.0 * clip.z - clip.w;
    return clip;
}
vec4 Rows(vec4 p, int first) {
    return p.x * c[first] + p.y * c[first + 1] + p.z * c[first + 2] + p.w * c[first + 3];
}
// Models go through the world (c0), view (c4) and projection (c8) matrices
// that the title sets for every model it draws.
vec4 ModelToClip(vec4 p) {
    vec4 clip = Rows(Rows(Rows(p, 0), 4), 8);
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

// Five taps along a direction, a texel apart, weighted 0.1 0.2 0.4 0.2 0.1,
// read in three: a linear fetch 4/3 of a texel out mixes the texels 1 and 2
// out 2:1, so each side's two taps are one fetch of weight 0.3.
constexpr const char* kBlur = R"(
in vec2 uv;
vec4 Blur(vec2 direction) {
    vec2 step = (4.0 / 3.0) * direction / vec2(textureSize(s[0], 0));
    return 0.4 * texture(s[0], uv) + 0.3 * (texture(s[0], uv + step) + texture(s[0], uv - step));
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
        // Textured vertices drawn by their format alone (floor marks, name
        // labels, loading images): placed by the world, view and projection
        // matrices their callers set, as models are.
        {"shaders/placed.vsh", Vertex(R"(
out vec4 colour;
out vec2 uv;
void main() {
    gl_Position = ModelToClip(in_position);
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
        // Sprites (markers, icons, screen-facing particles): the corners share
        // one world position and carry their corner offset in the second
        // coordinate pair, in world units (a particle's offsets are its
        // world corners scaled by its size). The title draws them with the
        // default world (c0) loaded, so the position goes through the world
        // and the view (c4), the offset is added there, x to the right and y
        // up, and the projection (c8) follows: the quad faces the screen and
        // keeps its world size. c77 is not read: it still holds the last
        // placed object's matrix.
        {"shaders/sprite.vsh", Vertex(R"(
out vec4 colour;
out vec2 uv;
void main() {
    vec4 view = Rows(Rows(in_position, 0), 4);
    view.xy += in_texcoord1 * view.w;
    vec4 clip = Rows(view, 8);
    clip.z = 2.0 * clip.z - clip.w;
    gl_Position = clip;
    colour = in_color;
    uv = in_texcoord0;
}
)",
                                      false)},
        // Court, arena and props: a texture lit by one light from c48; c16
        // to c19 move the texture coordinates (the scoreboard's digits).
        {"shaders/model.vsh", Vertex(R"(
out vec2 uv;
out float light;
void main() {
    gl_Position = ModelToClip(in_position);
    vec4 t = in_texcoord0.x * c[16] + in_texcoord0.y * c[17] + c[19];
    uv = t.xy;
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
    gl_Position = ModelToClip(p);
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
        // The screen filter's passes: a full-screen quad given in clip space.
        {"shaders/filter.vsh", R"(pgl-shader vertex
out vec2 uv;
void main() {
    gl_Position = vec4(in_position.xy, 0.0, 1.0);
    uv = in_texcoord0;
}
)"},
        // The finished scene into half size: its bright parts only.
        {"shaders/filter_reduce.psh", R"(pgl-shader pixel
in vec2 uv;
void main() {
    vec3 c = texture(s[0], uv).rgb;
    out_color = vec4(max(c - vec3(0.6), vec3(0.0)) * 2.5, 1.0);
}
)"},
        {"shaders/filter_blur_h.psh", std::string("pgl-shader pixel\n") + kBlur + R"(
void main() { out_color = Blur(vec2(1.0, 0.0)); }
)"},
        {"shaders/filter_blur_v.psh", std::string("pgl-shader pixel\n") + kBlur + R"(
void main() { out_color = Blur(vec2(0.0, 1.0)); }
)"},
        // The scene (stage 1) with its glow (stage 0), tinted: c59 is the
        // tint, grey (0.5) for none.
        {"shaders/filter_compose.psh", R"(pgl-shader pixel
in vec2 uv;
void main() {
    vec3 scene = texture(s[1], uv).rgb;
    vec3 glow = texture(s[0], uv).rgb;
    vec3 tint = length(c[59].rgb) > 0.0 ? 2.0 * c[59].rgb : vec3(1.0);
    out_color = vec4((scene + 0.35 * glow) * tint, 1.0);
}
)"},
        {"shaders/filter_copy.psh", R"(pgl-shader pixel
in vec2 uv;
void main() { out_color = vec4(texture(s[0], uv).rgb, 1.0); }
)"},
    };
    return files;
}

}  // namespace

const std::vector<DemoDrawDescription>& DemoDrawDescriptions() {
    static const std::vector<DemoDrawDescription> descriptions = {
        {"fade", "PC", "shaders/colour.vsh", "shaders/colour.psh"},
        // The first of its format, so the draws that ask by format alone get
        // it; text drawn with the fonts' own description finds "text" by name.
        {"placed", "PCT", "shaders/placed.vsh", "shaders/textured.psh"},
        {"text", "PCT", "shaders/textured.vsh", "shaders/textured.psh"},
        {"particle", "PCTT", "shaders/sprite.vsh", "shaders/textured.psh"},
        {"model", "PNT", "shaders/model.vsh", "shaders/model.psh"},
        // The figures: body, shirt and number under the dressing format;
        // the parts dressed by compatibility under the body's own format.
        {"figure_skin", "PNT_TB_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        {"figure_cloth", "PNT_TB_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        {"figure_number", "PNT_TB_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        {"figure_plain", "PNT_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        // The shot clocks' two effects.
        {"clock_glow", "PNT_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        {"clock_face", "PNT_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        // The dressed scene models' skin, cloth, face and flat parts.
        {"skin_body", "PNT_TB_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        {"skin_cloth", "PNT_TB_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        {"skin_face", "PNT_TB_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        {"skin_flat", "PNT_TB_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        // The node effect rig's three: plain colour, textured with its extra
        // component, and skinned.
        {"rig_a", "PC", "shaders/colour.vsh", "shaders/colour.psh"},
        {"rig_b", "PCT_EXTRA", "shaders/textured.vsh", "shaders/textured.psh"},
        {"rig_c", "PNT_TB_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        {"figure_hair", "PNT_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        {"figure_shadow", "PNT_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        // Models bound by group: the shared name in each vertex kind a model
        // may have (the binding takes the one its first part's kind holds).
        {"lit_textured", "PT", "shaders/model.vsh", "shaders/model.psh"},
        {"lit_textured", "PNT", "shaders/model.vsh", "shaders/model.psh"},
        {"lit_textured", "PNT_SKIN", "shaders/figure.vsh", "shaders/figure.psh"},
        {"floor_gloss", "PNT", "shaders/model.vsh", "shaders/model.psh"},
        {"decal", "PNT", "shaders/model.vsh", "shaders/model.psh"},
        {"env_mapped", "PNT_TB", "shaders/model.vsh", "shaders/model.psh"},
        // The court floor object's.
        {"court", "PNT_TB", "shaders/model.vsh", "shaders/model.psh"},
        // The arena object's: its lit surfaces, its glass, and the class's own
        // description that replaces every material in the scaled view.
        {"arena_lit", "PNT", "shaders/model.vsh", "shaders/model.psh"},
        {"arena_glass", "PT", "shaders/model.vsh", "shaders/model.psh"},
        {"arena", "PT", "shaders/model.vsh", "shaders/model.psh"},
        // The screen filter's passes over its full-screen quad.
        {"filter_copy", "PNT", "shaders/filter.vsh", "shaders/filter_copy.psh"},
        {"filter_reduce", "PNT", "shaders/filter.vsh", "shaders/filter_reduce.psh"},
        {"filter_blur_h", "PNT", "shaders/filter.vsh", "shaders/filter_blur_h.psh"},
        {"filter_blur_v", "PNT", "shaders/filter.vsh", "shaders/filter_blur_v.psh"},
        {"filter_compose", "PNT", "shaders/filter.vsh", "shaders/filter_compose.psh"},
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
