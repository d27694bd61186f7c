// The title's shaders, in the library's form, made into GL programs.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <string_view>

#include "generated/default/sdk/gfx/pgl_shader_form.h"
#include "plugins/terngpu-xenos/gl_guest_draw_painter.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/ui/ui_log.h"

namespace tern::gpu {

namespace {

// Each stage's constant file is `c` to the shader; in one program the two
// files need names of their own.
constexpr const char* kVertexPreamble = R"(#version 330 core
layout(std140) uniform pgl_vertex_constants { vec4 pgl_vertex_c[256]; };
#define c pgl_vertex_c
layout(location = 0) in vec4 in_position;
layout(location = 1) in vec3 in_normal;
layout(location = 2) in vec4 in_color;
layout(location = 3) in vec2 in_texcoord0;
layout(location = 4) in vec2 in_texcoord1;
layout(location = 5) in vec2 in_texcoord2;
layout(location = 6) in vec2 in_texcoord3;
layout(location = 7) in vec2 in_texcoord4;
layout(location = 8) in vec2 in_texcoord5;
layout(location = 9) in vec2 in_texcoord6;
layout(location = 10) in vec2 in_texcoord7;
layout(location = 11) in vec3 in_tangent;
layout(location = 12) in vec3 in_binormal;
layout(location = 13) in vec4 in_blend_indices;
layout(location = 14) in vec4 in_blend_weights;
#line 1
)";

// The title's main becomes pgl_main so that the alpha test runs after it.
constexpr const char* kPixelPreamble = R"(#version 330 core
layout(std140) uniform pgl_pixel_constants { vec4 pgl_pixel_c[128]; };
#define c pgl_pixel_c
uniform sampler2D s[16];
out vec4 out_color;
#define main pgl_main
#line 1
)";

// Without an alpha test the shader never discards, so that a software
// rasteriser may test and write depth before it shades.
constexpr const char* kPlainPixelEpilogue = R"(
#undef main
#undef c
void main() { pgl_main(); }
)";

constexpr const char* kAlphaTestedPixelEpilogue = R"(
#undef main
#undef c
uniform int pgl_alpha_func;
uniform float pgl_alpha_ref;
void main() {
    pgl_main();
    float a = out_color.a;
    bool pass = true;
    if (pgl_alpha_func == 0) pass = false;
    else if (pgl_alpha_func == 1) pass = a < pgl_alpha_ref;
    else if (pgl_alpha_func == 2) pass = a == pgl_alpha_ref;
    else if (pgl_alpha_func == 3) pass = a <= pgl_alpha_ref;
    else if (pgl_alpha_func == 4) pass = a > pgl_alpha_ref;
    else if (pgl_alpha_func == 5) pass = a != pgl_alpha_ref;
    else if (pgl_alpha_func == 6) pass = a >= pgl_alpha_ref;
    if (!pass) discard;
}
)";

// What is wrong with a blob for `vertex`, empty when it is in the form; the
// GLSL after the header goes to `source`.
std::string CheckForm(const std::string& blob, bool vertex, std::string& source) {
    const std::string_view header = vertex ? title::pgl::kVertexShaderHeader : title::pgl::kPixelShaderHeader;
    const std::string_view other = vertex ? title::pgl::kPixelShaderHeader : title::pgl::kVertexShaderHeader;
    const size_t end = blob.find('\n');
    std::string_view first(blob.data(), end == std::string::npos ? blob.size() : end);
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    if (first == other) return std::string("it is a ") + (vertex ? "pixel" : "vertex") + " shader";
    if (first != header)
        return "it is not in the library's shader form (no \"" + std::string(header) + "\" line)";
    if (blob.find('\0') != std::string::npos) return "it holds a zero byte";
    source = blob.substr(end + 1);
    return {};
}

// With the title drawn larger, a texture resolved from its targets is larger
// too: a shader that steps a texel at a time (by its textureSize) steps a
// smaller part of the picture. Its sizes are then answered at the title's
// resolution, so that its steps cover the picture they did.
constexpr const char* kTitleSizes = R"(
uniform int pgl_size_divisor[16];
ivec2 pgl_title_size(sampler2D t, int unit, int lod) { return textureSize(t, lod) / pgl_size_divisor[unit]; }
#line 1
)";

// Each `textureSize(s[N],` becomes `pgl_title_size(s[N], N,`.
std::string SizesAtTitleResolution(const std::string& source) {
    static constexpr std::string_view kCall = "textureSize(s[";
    std::string out = kTitleSizes;
    size_t from = 0;
    for (size_t at = source.find(kCall); at != std::string::npos; at = source.find(kCall, from)) {
        size_t end = at + kCall.size();
        while (end < source.size() && source[end] >= '0' && source[end] <= '9') ++end;
        const std::string unit = source.substr(at + kCall.size(), end - at - kCall.size());
        out.append(source, from, at - from);
        if (!unit.empty() && source.compare(end, 2, "],") == 0) {
            out += "pgl_title_size(s[" + unit + "], " + unit + ",";
            from = end + 2;
        } else {
            out.append(kCall);
            from = at + kCall.size();
        }
    }
    out.append(source, from, std::string::npos);
    return out;
}

std::string FirstLine(const std::string& text) {
    const size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

uint32_t GLGuestDrawPainter::ShaderFor(const ui::GuestShader& shader, bool alpha_tested) {
    const uint64_t key = uint64_t(shader.id) << 1 | uint64_t(alpha_tested && !shader.vertex);
    auto found = shaders_.find(key);
    if (found != shaders_.end()) return found->second;
    const char* stage = shader.vertex ? "vertex" : "pixel";
    std::string source;
    std::string problem =
        shader.blob ? CheckForm(*shader.blob, shader.vertex, source) : std::string("it has no blob");
    uint32_t name = 0;
    if (problem.empty()) {
        name = glCreateShader(shader.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        const std::string text =
            shader.vertex
                ? kVertexPreamble + source
                : kPixelPreamble + (scaled_texture_offsets_ ? SizesAtTitleResolution(source) : source) +
                      (alpha_tested ? kAlphaTestedPixelEpilogue : kPlainPixelEpilogue);
        const char* p = text.c_str();
        glShaderSource(name, 1, &p, nullptr);
        glCompileShader(name);
        GLint ok = 0;
        glGetShaderiv(name, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetShaderInfoLog(name, sizeof(log) - 1, nullptr, log);
            problem = "it does not compile: " + FirstLine(log);
            glDeleteShader(name);
            name = 0;
        }
    }
    // Told once, whichever of its forms met the problem first; a blob from a
    // game file is told once for that file, however often it was loaded.
    if (!problem.empty()) {
        const std::string what = std::string(stage) + " shader " + std::to_string(shader.id) + " refused, " +
                                 problem + "; its draws are skipped";
        if (shader.file.empty())
            WarnOnce(what);
        else if (tern::ClaimDamagedFile(shader.file))
            TERN_CORE_LOG(warn, "GPU: {}: {}", shader.file, what);
    }
    shaders_[key] = name;
    return name;
}

GLGuestDrawPainter::Program* GLGuestDrawPainter::ProgramFor(const ui::GuestShader& vertex,
                                                            const ui::GuestShader& pixel, bool alpha_tested) {
    if (vertex.id == 0 || pixel.id == 0) {
        WarnOnce("a draw without a vertex or a pixel shader is skipped");
        return nullptr;
    }
    const uint32_t vs = ShaderFor(vertex, false);
    const uint32_t ps = ShaderFor(pixel, alpha_tested);
    if (!vs || !ps) return nullptr;
    auto key = std::make_tuple(vertex.id, pixel.id, alpha_tested);
    auto found = programs_.find(key);
    if (found != programs_.end()) return found->second.name ? &found->second : nullptr;
    Program& p = programs_[key];
    p.name = glCreateProgram();
    glAttachShader(p.name, vs);
    glAttachShader(p.name, ps);
    glLinkProgram(p.name);
    GLint ok = 0;
    glGetProgramiv(p.name, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p.name, sizeof(log) - 1, nullptr, log);
        TERN_CORE_LOG(warn, "GPU: shaders {} and {} do not link together, {}; their draws are skipped",
                      vertex.id, pixel.id, FirstLine(log));
        glDeleteProgram(p.name);
        p.name = 0;
        return nullptr;
    }
    // What stays the same for every draw of the program is set once here.
    const GLuint vertex_block = glGetUniformBlockIndex(p.name, "pgl_vertex_constants");
    if (vertex_block != GL_INVALID_INDEX)
        glUniformBlockBinding(p.name, vertex_block, GLConstantBlocks::kVertexBinding);
    const GLuint pixel_block = glGetUniformBlockIndex(p.name, "pgl_pixel_constants");
    if (pixel_block != GL_INVALID_INDEX)
        glUniformBlockBinding(p.name, pixel_block, GLConstantBlocks::kPixelBinding);
    p.alpha_func = glGetUniformLocation(p.name, "pgl_alpha_func");
    p.alpha_ref = glGetUniformLocation(p.name, "pgl_alpha_ref");
    p.size_divisor = glGetUniformLocation(p.name, "pgl_size_divisor");
    if (const GLint samplers = glGetUniformLocation(p.name, "s"); samplers >= 0) {
        static constexpr GLint kUnits[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        glUseProgram(p.name);
        glUniform1iv(samplers, 16, kUnits);
        applied_.program = p.name;
    }
    return &p;
}

}  // namespace tern::gpu
