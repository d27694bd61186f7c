#define GL_GLEXT_PROTOTYPES 1
#include "plugins/terngpu-xenos/gl_guest_draw_painter.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "generated/default/sdk/gfx/pgl_shader_form.h"
#include "generated/default/sdk/gfx/pgl_types.h"
#include "runtime/ui/ui_log.h"

namespace tern::gpu {

namespace {

using title::pgl::RenderState;

// A texture no frame sampled for this many paints is let go.
constexpr uint64_t kImageKeepPaints = 120;

// Attribute locations, in the order the shader form's preamble declares them.
enum Location : int {
    kPosition,
    kNormal,
    kColor,
    kTexCoord0,
    kTangent = kTexCoord0 + 8,
    kBinormal,
    kBlendIndices,
    kBlendWeights,
    kLocations
};

// Each stage's constant file is `c` to the shader; in one program the two
// files need names of their own.
constexpr const char* kVertexPreamble = R"(#version 330 core
uniform vec4 pgl_vertex_c[256];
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
uniform vec4 pgl_pixel_c[128];
#define c pgl_pixel_c
uniform sampler2D s[16];
out vec4 out_color;
#define main pgl_main
#line 1
)";

constexpr const char* kPixelEpilogue = R"(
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

// Comparison codes 0..7: never, less, equal, less or equal, greater, not
// equal, greater or equal, always.
GLenum CompareOf(uint32_t code) {
    static constexpr GLenum kCompare[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                          GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return code < 8 ? kCompare[code] : GL_ALWAYS;
}

// Blend factor codes; an unknown code reads as one.
GLenum BlendOf(uint32_t code) {
    switch (code) {
        case 0:
            return GL_ZERO;
        case 1:
            return GL_ONE;
        case 4:
            return GL_SRC_COLOR;
        case 5:
            return GL_ONE_MINUS_SRC_COLOR;
        case 6:
            return GL_SRC_ALPHA;
        case 7:
            return GL_ONE_MINUS_SRC_ALPHA;
        case 8:
            return GL_DST_COLOR;
        case 9:
            return GL_ONE_MINUS_DST_COLOR;
        case 10:
            return GL_DST_ALPHA;
        case 11:
            return GL_ONE_MINUS_DST_ALPHA;
        case 12:
            return GL_CONSTANT_COLOR;
        case 13:
            return GL_ONE_MINUS_CONSTANT_COLOR;
        case 14:
            return GL_CONSTANT_ALPHA;
        case 15:
            return GL_ONE_MINUS_CONSTANT_ALPHA;
        case 16:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

// Primitive codes: point list, line list, line strip, then the three triangle kinds.
bool PrimitiveOf(uint32_t code, GLenum& mode) {
    switch (code) {
        case 1:
            mode = GL_POINTS;
            return true;
        case 2:
            mode = GL_LINES;
            return true;
        case 3:
            mode = GL_LINE_STRIP;
            return true;
        case title::pgl::kPrimitiveTriangleList:
            mode = GL_TRIANGLES;
            return true;
        case title::pgl::kPrimitiveTriangleFan:
            mode = GL_TRIANGLE_FAN;
            return true;
        case title::pgl::kPrimitiveTriangleStrip:
            mode = GL_TRIANGLE_STRIP;
            return true;
        default:
            return false;
    }
}

GLint WrapOf(uint32_t code) {
    switch (code) {
        case 0:
            return GL_REPEAT;
        case 1:
            return GL_MIRRORED_REPEAT;
        default:
            return GL_CLAMP_TO_EDGE;
    }
}

// A state never set reads as the device's reset value.
uint32_t StateOf(const ui::GuestDrawStep& step, RenderState state) {
    static constexpr uint32_t kResetValues[title::pgl::kRenderStateCount] = {
        0,  // cull none
        0, 1, 0, 0, 1, 0,
        1,  // depth writes on
        3,  // less or equal
        0, 0, 0,
        7,  // alpha test: always
    };
    const auto i = uint32_t(state);
    return step.render_state_set[i] ? step.render_states[i] : kResetValues[i];
}

// Element usage and index -> attribute location, or -1 for one no shader reads.
int LocationOf(const ui::GuestVertexElement& e) {
    switch (e.usage) {
        case title::pgl::kUsagePosition:
            return e.usage_index == 0 ? kPosition : -1;
        case title::pgl::kUsageNormal:
            return e.usage_index == 0 ? kNormal : -1;
        case title::pgl::kUsageColor:
            return e.usage_index == 0 ? kColor : -1;
        case title::pgl::kUsageTexCoord:
            return e.usage_index < 8 ? int(kTexCoord0 + e.usage_index) : -1;
        case title::pgl::kUsageTangent:
            return e.usage_index == 0 ? kTangent : -1;
        case title::pgl::kUsageBinormal:
            return e.usage_index == 0 ? kBinormal : -1;
        case title::pgl::kUsageBlendIndices:
            return e.usage_index == 0 ? kBlendIndices : -1;
        case title::pgl::kUsageBlendWeight:
            return e.usage_index == 0 ? kBlendWeights : -1;
        default:
            return -1;
    }
}

uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

float BigEndianFloat(const uint8_t* p) {
    const uint32_t bits = BigEndian32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Bytes of an element type, 0 for one with no reading here.
uint32_t ElementSize(uint32_t type) {
    switch (type) {
        case title::pgl::kTypeFloat2:
            return 8;
        case title::pgl::kTypeFloat3:
            return 12;
        case title::pgl::kTypeFloat4:
            return 16;
        case title::pgl::kTypeColor:
        case title::pgl::kTypeUByte4:
            return 4;
        default:
            return 0;
    }
}

// One element of one vertex as four floats; false for a type with no reading.
bool DecodeElement(uint32_t type, const uint8_t* p, float out[4]) {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    switch (type) {
        case title::pgl::kTypeFloat2:
            for (int i = 0; i < 2; ++i) out[i] = BigEndianFloat(p + 4 * i);
            return true;
        case title::pgl::kTypeFloat3:
            for (int i = 0; i < 3; ++i) out[i] = BigEndianFloat(p + 4 * i);
            return true;
        case title::pgl::kTypeFloat4:
            for (int i = 0; i < 4; ++i) out[i] = BigEndianFloat(p + 4 * i);
            return true;
        case title::pgl::kTypeColor: {
            const uint32_t argb = BigEndian32(p);
            out[0] = float((argb >> 16) & 0xFF) / 255.0f;
            out[1] = float((argb >> 8) & 0xFF) / 255.0f;
            out[2] = float(argb & 0xFF) / 255.0f;
            out[3] = float(argb >> 24) / 255.0f;
            return true;
        }
        case title::pgl::kTypeUByte4:
            for (int i = 0; i < 4; ++i) out[i] = float(p[i]);
            return true;
        default:
            return false;
    }
}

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

std::string FirstLine(const std::string& text) {
    const size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

void GLGuestDrawPainter::WarnOnce(const std::string& what) {
    if (warned_.insert(what).second) TERN_CORE_LOG(warn, "GPU: {}", what);
}

bool GLGuestDrawPainter::EnsureObjects() {
    if (objects_made_) return vertex_array_ != 0;
    objects_made_ = true;
    glGenVertexArrays(1, &vertex_array_);
    glGenBuffers(1, &vertex_buffer_);
    glGenBuffers(1, &index_buffer_);
    glGenSamplers(16, samplers_);
    return vertex_array_ != 0;
}

void GLGuestDrawPainter::ReleaseGraphics() {
    for (auto& [id, name] : shaders_) {
        if (name) glDeleteShader(name);
    }
    for (auto& [key, program] : programs_) {
        if (program.name) glDeleteProgram(program.name);
    }
    auto drop = [](std::map<uint32_t, Target>& targets) {
        for (auto& [id, t] : targets) {
            glDeleteFramebuffers(1, &t.framebuffer);
            glDeleteTextures(1, &t.texture);
        }
        targets.clear();
    };
    drop(surfaces_);
    drop(resolved_);
    for (auto& [id, name] : depth_buffers_) glDeleteRenderbuffers(1, &name);
    for (auto& [image, texture] : images_) glDeleteTextures(1, &texture.name);
    if (objects_made_) {
        glDeleteVertexArrays(1, &vertex_array_);
        glDeleteBuffers(1, &vertex_buffer_);
        glDeleteBuffers(1, &index_buffer_);
        glDeleteSamplers(16, samplers_);
    }
    vertex_array_ = vertex_buffer_ = index_buffer_ = 0;
    std::fill(std::begin(samplers_), std::end(samplers_), 0u);
    objects_made_ = false;
    // Refusals stand: a refused blob is not looked at again in a new context.
    std::erase_if(shaders_, [](const auto& entry) { return entry.second != 0; });
    programs_.clear();
    depth_buffers_.clear();
    images_.clear();
}

uint32_t GLGuestDrawPainter::ShaderFor(const ui::GuestShader& shader) {
    auto found = shaders_.find(shader.id);
    if (found != shaders_.end()) return found->second;
    const char* stage = shader.vertex ? "vertex" : "pixel";
    std::string source;
    std::string problem =
        shader.blob ? CheckForm(*shader.blob, shader.vertex, source) : std::string("it has no blob");
    uint32_t name = 0;
    if (problem.empty()) {
        name = glCreateShader(shader.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        const std::string text =
            shader.vertex ? kVertexPreamble + source : kPixelPreamble + source + kPixelEpilogue;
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
    if (!problem.empty()) {
        TERN_CORE_LOG(warn, "GPU: {} shader {} refused, {}; its draws are skipped", stage, shader.id,
                      problem);
    }
    shaders_[shader.id] = name;
    return name;
}

const GLGuestDrawPainter::Program* GLGuestDrawPainter::ProgramFor(const ui::GuestShader& vertex,
                                                                  const ui::GuestShader& pixel) {
    if (vertex.id == 0 || pixel.id == 0) {
        WarnOnce("a draw without a vertex or a pixel shader is skipped");
        return nullptr;
    }
    const uint32_t vs = ShaderFor(vertex);
    const uint32_t ps = ShaderFor(pixel);
    if (!vs || !ps) return nullptr;
    auto key = std::make_pair(vertex.id, pixel.id);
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
    p.vertex_constants = glGetUniformLocation(p.name, "pgl_vertex_c");
    p.pixel_constants = glGetUniformLocation(p.name, "pgl_pixel_c");
    p.samplers = glGetUniformLocation(p.name, "s");
    p.alpha_func = glGetUniformLocation(p.name, "pgl_alpha_func");
    p.alpha_ref = glGetUniformLocation(p.name, "pgl_alpha_ref");
    return &p;
}

GLGuestDrawPainter::Target& GLGuestDrawPainter::SurfaceTarget(const ui::GuestSurface& surface) {
    Target& t = surfaces_[surface.surface];
    if (t.framebuffer && t.width == surface.width && t.height == surface.height) return t;
    if (!t.framebuffer) {
        glGenFramebuffers(1, &t.framebuffer);
        glGenTextures(1, &t.texture);
    }
    t.width = std::max(surface.width, 1u);
    t.height = std::max(surface.height, 1u);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(t.width), GLsizei(t.height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    return t;
}

uint32_t GLGuestDrawPainter::DepthBuffer(const ui::GuestSurface& surface) {
    uint32_t& name = depth_buffers_[surface.surface];
    if (!name) {
        glGenRenderbuffers(1, &name);
        glBindRenderbuffer(GL_RENDERBUFFER, name);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(std::max(surface.width, 1u)),
                              GLsizei(std::max(surface.height, 1u)));
    }
    return name;
}

GLGuestDrawPainter::Bound GLGuestDrawPainter::BindTarget(const ui::GuestDrawStep& step,
                                                         uint32_t screen_surface, uint32_t width,
                                                         uint32_t height) {
    Bound b;
    if (!step.color.surface || !step.color.width || !step.color.height) return b;
    b.surface_height = step.color.height;
    if (step.color.surface == screen_surface) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        b.screen = true;
        b.height = height;
        b.scale_x = float(width) / float(step.color.width);
        b.scale_y = float(height) / float(step.color.height);
    } else {
        Target& t = SurfaceTarget(step.color);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        const uint32_t depth = step.depth.surface ? DepthBuffer(step.depth) : 0;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            WarnOnce("an offscreen surface cannot be drawn into here; its draws are skipped");
            return b;
        }
        b.height = t.height;
    }
    b.ok = true;
    return b;
}

void GLGuestDrawPainter::Clear(const ui::GuestDrawStep& step, const Bound& bound, bool screen_drawn) {
    GLbitfield mask = 0;
    // The window already shows the frame's clear colour under the UI backdrop:
    // a colour clear of it before anything is drawn would hide the backdrop.
    if ((step.clear_flags & 1) && (!bound.screen || screen_drawn)) {
        glClearColor(float((step.clear_color >> 16) & 0xFF) / 255.0f,
                     float((step.clear_color >> 8) & 0xFF) / 255.0f, float(step.clear_color & 0xFF) / 255.0f,
                     float(step.clear_color >> 24) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (step.depth.surface && (step.clear_flags & title::pgl::kClearDepth)) {
        glClearDepth(step.clear_depth);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (step.depth.surface && (step.clear_flags & title::pgl::kClearStencil)) {
        glClearStencil(GLint(step.clear_stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (!mask) return;
    if (step.clear_rects.empty()) {
        glDisable(GL_SCISSOR_TEST);
        glClear(mask);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    for (const auto& r : step.clear_rects) {
        const float x0 = std::floor(float(r[0]) * bound.scale_x),
                    x1 = std::floor(float(r[2]) * bound.scale_x);
        const float y0 = std::floor(
            float(bound.surface_height - std::min<int64_t>(r[3], bound.surface_height)) * bound.scale_y);
        const float y1 = std::floor(float(bound.surface_height - std::max<int64_t>(r[1], 0)) * bound.scale_y);
        if (x1 <= x0 || y1 <= y0) continue;
        glScissor(GLint(x0), GLint(y0), GLsizei(x1 - x0), GLsizei(y1 - y0));
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
}

uint32_t GLGuestDrawPainter::TextureFor(const ui::GuestSampler& sampler) {
    if (!sampler.texture) return 0;
    auto resolved = resolved_.find(sampler.texture_id);
    if (resolved != resolved_.end()) {
        resolved->second.last_used = paints_;
        return resolved->second.texture;
    }
    if (!sampler.image || !sampler.image->width || !sampler.image->height) return 0;
    Image& image = images_[sampler.image];
    image.last_used = paints_;
    if (image.name) return image.name;
    glGenTextures(1, &image.name);
    glBindTexture(GL_TEXTURE_2D, image.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(sampler.image->width), GLsizei(sampler.image->height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, sampler.image->rgba.data());
    // Only the first level is read: no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return image.name;
}

void GLGuestDrawPainter::ApplyRenderStates(const ui::GuestDrawStep& step, const Bound& bound,
                                           const Program& program) {
    // Viewport: the recorded one, in surface pixels with y down; none set is the whole surface.
    uint32_t vx = step.viewport_x, vy = step.viewport_y, vw = step.viewport_width, vh = step.viewport_height;
    if (vw == 0 || vh == 0) vx = 0, vy = 0, vw = step.color.width, vh = step.color.height;
    const float gl_y = float(int64_t(bound.surface_height) - vy - vh);
    glViewport(GLint(std::lround(float(vx) * bound.scale_x)), GLint(std::lround(gl_y * bound.scale_y)),
               GLsizei(std::lround(float(vw) * bound.scale_x)),
               GLsizei(std::lround(float(vh) * bound.scale_y)));
    glDepthRange(step.min_z, step.max_z);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    const uint32_t cull = StateOf(step, RenderState::kCullMode);
    if (cull == 2 || cull == 6) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // 2 culls what turns clockwise on the screen, 6 what turns the other way.
        glFrontFace(cull == 2 ? GL_CCW : GL_CW);
    } else {
        glDisable(GL_CULL_FACE);
    }

    if (StateOf(step, RenderState::kAlphaBlendEnable)) {
        glEnable(GL_BLEND);
        const GLenum src = BlendOf(StateOf(step, RenderState::kSrcBlend));
        const GLenum dst = BlendOf(StateOf(step, RenderState::kDestBlend));
        if (StateOf(step, RenderState::kSeparateAlphaBlendEnable)) {
            glBlendFuncSeparate(src, dst, BlendOf(StateOf(step, RenderState::kSrcBlendAlpha)),
                                BlendOf(StateOf(step, RenderState::kDestBlendAlpha)));
        } else {
            glBlendFunc(src, dst);
        }
        glBlendEquation(GL_FUNC_ADD);
    } else {
        glDisable(GL_BLEND);
    }

    // Depth: tested only with a depth surface bound.
    if (step.depth.surface) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(CompareOf(StateOf(step, RenderState::kZFunc)));
        glDepthMask(StateOf(step, RenderState::kZWriteEnable) ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }

    const bool alpha_test = StateOf(step, RenderState::kAlphaTestEnable) != 0;
    glUniform1i(program.alpha_func, alpha_test ? GLint(StateOf(step, RenderState::kAlphaFunc) & 7) : 7);
    glUniform1f(program.alpha_ref, float(StateOf(step, RenderState::kAlphaRef) & 0xFF) / 255.0f);

    for (uint32_t i = 0; i < 16; ++i) {
        const ui::GuestSampler& s = step.samplers[i];
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, TextureFor(s));
        glBindSampler(i, samplers_[i]);
        if (!s.texture) continue;
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, WrapOf(s.fetch[0]));
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, WrapOf(s.fetch[1]));
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_R, WrapOf(s.fetch[2]));
        // Filter codes: 0 point, 1 linear, 4 anisotropic (linear here).
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, s.fetch[3] == 0 ? GL_NEAREST : GL_LINEAR);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, s.fetch[4] == 0 ? GL_NEAREST : GL_LINEAR);
    }
}

bool GLGuestDrawPainter::UploadVertices(const ui::GuestDrawStep& step) {
    if (step.stride == 0 || step.vertex_bytes.empty()) return false;
    const size_t count = step.vertex_bytes.size() / step.stride;
    struct Use {
        int location;
        uint32_t type, offset;
    };
    std::vector<Use> uses;
    for (const ui::GuestVertexElement& e : step.elements) {
        const int location = LocationOf(e);
        const uint32_t size = ElementSize(e.type);
        if (location < 0 || e.stream != 0 || size == 0 || uint64_t(e.offset) + size > step.stride) continue;
        uses.push_back({location, e.type, e.offset});
    }
    if (uses.empty()) return false;
    for (uint32_t index : step.indices) {
        if (index >= count) {
            WarnOnce("a draw whose indices point past its vertices is skipped");
            return false;
        }
    }
    // Four floats per element used, vertex after vertex.
    std::vector<float> host(count * uses.size() * 4);
    float* out = host.data();
    for (size_t v = 0; v < count; ++v) {
        const uint8_t* vertex = step.vertex_bytes.data() + v * step.stride;
        for (const Use& u : uses) {
            DecodeElement(u.type, vertex + u.offset, out);
            out += 4;
        }
    }
    glBindVertexArray(vertex_array_);
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(host.size() * sizeof(float)), host.data(), GL_STREAM_DRAW);
    for (int l = 0; l < kLocations; ++l) glDisableVertexAttribArray(GLuint(l));
    const GLsizei stride = GLsizei(uses.size() * 4 * sizeof(float));
    for (size_t i = 0; i < uses.size(); ++i) {
        glEnableVertexAttribArray(GLuint(uses[i].location));
        glVertexAttribPointer(GLuint(uses[i].location), 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(i * 4 * sizeof(float)));
    }
    if (!step.indices.empty()) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(step.indices.size() * 4), step.indices.data(),
                     GL_STREAM_DRAW);
    }
    return true;
}

void GLGuestDrawPainter::Draw(const ui::GuestDrawStep& step, const Bound& bound) {
    GLenum mode = GL_TRIANGLES;
    if (!PrimitiveOf(step.primitive, mode)) {
        WarnOnce("draws of primitive kind " + std::to_string(step.primitive) + " are skipped");
        return;
    }
    const Program* program = ProgramFor(step.vertex_shader, step.pixel_shader);
    if (!program) return;
    glUseProgram(program->name);
    if (!UploadVertices(step)) return;
    if (program->vertex_constants >= 0 && step.vertex_constants) {
        glUniform4fv(program->vertex_constants, GLsizei(step.vertex_constants->size()),
                     step.vertex_constants->front().data());
    }
    if (program->pixel_constants >= 0 && step.pixel_constants) {
        glUniform4fv(program->pixel_constants, GLsizei(step.pixel_constants->size()),
                     step.pixel_constants->front().data());
    }
    if (program->samplers >= 0) {
        static constexpr GLint kUnits[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        glUniform1iv(program->samplers, 16, kUnits);
    }
    ApplyRenderStates(step, bound, *program);
    const size_t vertices = step.vertex_bytes.size() / step.stride;
    CountDraw(step, mode);
    if (step.indices.empty()) {
        glDrawArrays(mode, 0, GLsizei(vertices));
    } else {
        glDrawElements(mode, GLsizei(step.indices.size()), GL_UNSIGNED_INT, nullptr);
    }
}

void GLGuestDrawPainter::Resolve(const ui::GuestDrawStep& step, const Bound& bound, uint32_t screen_surface,
                                 uint32_t width, uint32_t height, uint32_t presented) {
    if (!step.resolve_texture || !step.color.surface) return;
    const bool from_screen = step.color.surface == screen_surface;
    // The window is what the presented texture shows: nothing to copy.
    if (from_screen && step.resolve_texture == presented) return;
    Target& t = resolved_[step.resolve_texture_id];
    t.last_used = paints_;
    const uint32_t w = std::max(step.color.width, 1u), h = std::max(step.color.height, 1u);
    if (!t.framebuffer || t.width != w || t.height != h) {
        if (!t.framebuffer) {
            glGenFramebuffers(1, &t.framebuffer);
            glGenTextures(1, &t.texture);
        }
        t.width = w;
        t.height = h;
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    }
    (void)bound;
    GLint src_w = GLint(w), src_h = GLint(h);
    if (from_screen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        src_w = GLint(width);
        src_h = GLint(height);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, SurfaceTarget(step.color).framebuffer);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.framebuffer);
    glDisable(GL_SCISSOR_TEST);
    // Flipped: a texture's first row is the top of the picture.
    glBlitFramebuffer(0, 0, src_w, src_h, 0, GLint(h), GLint(w), 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

void GLGuestDrawPainter::RestoreState(uint32_t width, uint32_t height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    glDepthRange(0.0, 1.0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (uint32_t i = 0; i < 16; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindSampler(i, 0);
    }
    glActiveTexture(GL_TEXTURE0);
}

void GLGuestDrawPainter::DropUnusedImages() {
    for (auto it = images_.begin(); it != images_.end();) {
        if (paints_ - it->second.last_used > kImageKeepPaints) {
            glDeleteTextures(1, &it->second.name);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = resolved_.begin(); it != resolved_.end();) {
        if (paints_ - it->second.last_used > kImageKeepPaints) {
            glDeleteFramebuffers(1, &it->second.framebuffer);
            glDeleteTextures(1, &it->second.texture);
            it = resolved_.erase(it);
        } else {
            ++it;
        }
    }
}

void GLGuestDrawPainter::CountDraw(const ui::GuestDrawStep& step, uint32_t mode) {
    const size_t n = step.indices.empty() ? step.vertex_bytes.size() / step.stride : step.indices.size();
    ++counted_draws_;
    if (mode == GL_TRIANGLES) counted_triangles_ += n / 3;
    else if ((mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN) && n >= 3) counted_triangles_ += n - 2;
}

void GLGuestDrawPainter::LogFrameCounts() {
    // Called as a frame begins: the counts so far are of whole frames.
    const auto now = std::chrono::steady_clock::now();
    if (counted_frames_ == 0) count_start_ = now;
    const auto elapsed = now - count_start_;
    if (counted_frames_ > 0 && elapsed >= std::chrono::seconds(1)) {
        const double seconds = std::chrono::duration<double>(elapsed).count();
        TERN_CORE_LOG(debug, "GPU: {} draws and {} triangles a frame, {:.1f} frames a second",
                      counted_draws_ / counted_frames_, counted_triangles_ / counted_frames_,
                      double(counted_frames_) / seconds);
        count_start_ = now;
        counted_frames_ = 0;
        counted_draws_ = 0;
        counted_triangles_ = 0;
    }
    ++counted_frames_;
}

void GLGuestDrawPainter::Paint(const ui::GuestFrame& frame, uint32_t width, uint32_t height) {
    ++paints_;
    LogFrameCounts();
    if (!frame.draws || frame.draws->steps.empty() || !EnsureObjects()) return;
    const ui::GuestDrawList& list = *frame.draws;
    // The window is the surface last resolved into the presented texture, or
    // the device's own colour surface.
    uint32_t screen = list.steps.front().default_color;
    for (const ui::GuestDrawStep& s : list.steps) {
        if (s.kind == ui::GuestDrawStep::Kind::kResolve && list.presented_texture &&
            s.resolve_texture == list.presented_texture)
            screen = s.color.surface;
    }
    // The window's depth starts each frame at the far plane.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    bool screen_drawn = false;
    for (const ui::GuestDrawStep& step : list.steps) {
        const Bound bound = BindTarget(step, screen, width, height);
        if (!bound.ok) continue;
        switch (step.kind) {
            case ui::GuestDrawStep::Kind::kClear:
                Clear(step, bound, screen_drawn);
                break;
            case ui::GuestDrawStep::Kind::kDraw:
                Draw(step, bound);
                screen_drawn = screen_drawn || bound.screen;
                break;
            case ui::GuestDrawStep::Kind::kResolve:
                Resolve(step, bound, screen, width, height, list.presented_texture);
                break;
        }
    }
    RestoreState(width, height);
    DropUnusedImages();
}

}  // namespace tern::gpu
