#define GL_GLEXT_PROTOTYPES 1
#include "plugins/terngpu-xenos/gl_guest_draw_painter.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <cstring>
#include <string_view>
#include <vector>

#include "generated/default/sdk/gfx/pgl_shader_form.h"
#include "runtime/ui/guest_frame_compare.h"
#include "generated/default/sdk/gfx/pgl_types.h"
#include "runtime/ui/ui_log.h"

namespace tern::gpu {

namespace {

using title::pgl::RenderState;

constexpr const char* kIndicesPastVertices = "a draw whose indices point past its vertices is skipped";

// A texture no frame sampled for this many paints is let go.
constexpr uint64_t kImageKeepPaints = 120;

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

uint32_t GLGuestDrawPainter::ClearFlagsLeft(const std::vector<ui::GuestDrawStep>& steps, size_t i) {
    const ui::GuestDrawStep& step = steps[i];
    uint32_t flags = step.clear_flags;
    if (i + 1 >= steps.size()) return flags;
    const ui::GuestDrawStep& next = steps[i + 1];
    // A whole clear right after of the same surfaces paints over what this
    // one would, on every surface it clears too.
    if (next.kind != ui::GuestDrawStep::Kind::kClear || !step.clear_rects.empty() || !next.clear_rects.empty() ||
        next.color.surface != step.color.surface || next.depth.surface != step.depth.surface)
        return flags;
    return flags & ~next.clear_flags;
}

bool GLGuestDrawPainter::CanDrawTogether(const ui::GuestDrawStep& first, const ui::GuestDrawStep& next) {
    // Lists only: strips and fans do not join end to end.
    const bool list_kind = first.primitive == 1 || first.primitive == 2 ||
                           first.primitive == title::pgl::kPrimitiveTriangleList;
    return next.kind == ui::GuestDrawStep::Kind::kDraw && list_kind && first.stride != 0 &&
           first.indices.empty() == next.indices.empty() && ui::SameDrawState(first, next);
}

void GLGuestDrawPainter::WarnOnce(const std::string& what) {
    if (warned_.insert(what).second) TERN_CORE_LOG(warn, "GPU: {}", what);
}

bool GLGuestDrawPainter::EnsureObjects() {
    if (objects_made_) return samplers_[0] != 0;
    objects_made_ = true;
    glGenSamplers(16, samplers_);
    return samplers_[0] != 0;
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
    if (objects_made_) glDeleteSamplers(16, samplers_);
    std::fill(std::begin(samplers_), std::end(samplers_), 0u);
    geometry_.ReleaseGraphics();
    constants_.ReleaseGraphics();
    applied_ = {};
    bound_target_.reset();
    sampler_fetch_.fill({-1, -1, -1, -1, -1});
    objects_made_ = false;
    flips_offscreen_.reset();
    clip_upper_left_ = false;
    // Refusals stand: a refused blob is not looked at again in a new context.
    std::erase_if(shaders_, [](const auto& entry) { return entry.second != 0; });
    programs_.clear();
    depth_buffers_.clear();
    images_.clear();
}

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
            shader.vertex ? kVertexPreamble + source
                          : kPixelPreamble + source + (alpha_tested ? kAlphaTestedPixelEpilogue : kPlainPixelEpilogue);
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
    // Told once, whichever of its forms met the problem first.
    if (!problem.empty())
        WarnOnce(std::string(stage) + " shader " + std::to_string(shader.id) + " refused, " + problem +
                 "; its draws are skipped");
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
    if (const GLint samplers = glGetUniformLocation(p.name, "s"); samplers >= 0) {
        static constexpr GLint kUnits[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        glUseProgram(p.name);
        glUniform1iv(samplers, 16, kUnits);
        applied_.program = p.name;
    }
    return &p;
}

bool GLGuestDrawPainter::FlipsOffscreen() {
    if (flips_offscreen_) return *flips_offscreen_;
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    const auto has = [](std::string_view wanted) {
        GLint extensions = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
        for (GLint i = 0; i < extensions; ++i) {
            const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
            if (name && std::string_view(name) == wanted) return true;
        }
        return false;
    };
    const auto at_least = [&](GLint want_major, GLint want_minor) {
        return major > want_major || (major == want_major && minor >= want_minor);
    };
    // Copying a picture back (rare) takes a copy between textures as well.
    flips_offscreen_ = (at_least(4, 5) || has("GL_ARB_clip_control")) && (at_least(4, 3) || has("GL_ARB_copy_image"));
    return *flips_offscreen_;
}

uint32_t GLGuestDrawPainter::NewColourTexture(uint32_t width, uint32_t height) {
    uint32_t name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // Only the first level is read: no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return name;
}

GLGuestDrawPainter::Target& GLGuestDrawPainter::SurfaceTarget(const ui::GuestSurface& surface) {
    Target& t = surfaces_[surface.surface];
    const uint32_t width = std::max(surface.width, 1u), height = std::max(surface.height, 1u);
    if (t.framebuffer && t.width == width && t.height == height) return t;
    if (!t.framebuffer) glGenFramebuffers(1, &t.framebuffer);
    if (t.texture) glDeleteTextures(1, &t.texture);
    t.width = width;
    t.height = height;
    // A surface made again holds nothing of before.
    t.picture_in.reset();
    applied_ = {};
    t.texture = NewColourTexture(width, height);
    bound_target_.reset();
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    return t;
}

void GLGuestDrawPainter::TakeBackPicture(Target& surface, const ui::GuestDrawStep& step) {
    if (!surface.picture_in) return;
    const uint32_t resolved_id = *surface.picture_in;
    surface.picture_in.reset();
    // A whole colour clear paints over the picture anyway.
    if (step.kind == ui::GuestDrawStep::Kind::kClear && (step.clear_flags & 1) && step.clear_rects.empty())
        return;
    auto held = resolved_.find(resolved_id);
    if (held == resolved_.end() || !held->second.texture || held->second.width != surface.width ||
        held->second.height != surface.height)
        return;
    glCopyImageSubData(held->second.texture, GL_TEXTURE_2D, 0, 0, 0, 0, surface.texture, GL_TEXTURE_2D, 0, 0, 0, 0,
                       GLsizei(surface.width), GLsizei(surface.height), 1);
}

void GLGuestDrawPainter::TakeBackPicturesIn(uint32_t resolved_id) {
    static const ui::GuestDrawStep kDraw;
    for (auto& [id, surface] : surfaces_) {
        if (surface.picture_in == resolved_id) TakeBackPicture(surface, kDraw);
    }
}

void GLGuestDrawPainter::HandOver(const ui::GuestDrawStep& step) {
    // What waits in the resolved texture now is taken back before the texture changes hands.
    TakeBackPicturesIn(step.resolve_texture_id);
    Target& surface = SurfaceTarget(step.color);
    Target& resolved = resolved_[step.resolve_texture_id];
    resolved.last_used = paints_;
    uint32_t spare = resolved.texture;
    if (spare && (resolved.width != surface.width || resolved.height != surface.height)) {
        glDeleteTextures(1, &spare);
        spare = 0;
    }
    resolved.texture = surface.texture;
    resolved.width = surface.width;
    resolved.height = surface.height;
    surface.texture = spare ? spare : NewColourTexture(surface.width, surface.height);
    surface.picture_in = step.resolve_texture_id;
    bound_target_.reset();
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.texture, 0);
    applied_ = {};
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
    if (bound_target_ && bound_target_->color == step.color.surface && bound_target_->depth == step.depth.surface &&
        bound_target_->width == step.color.width && bound_target_->height == step.color.height)
        return bound_target_->bound;
    b.surface_height = step.color.height;
    if (step.color.surface == screen_surface) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        b.screen = true;
        b.height = height;
        b.scale_x = float(width) / float(step.color.width);
        b.scale_y = float(height) / float(step.color.height);
    } else {
        Target& t = SurfaceTarget(step.color);
        TakeBackPicture(t, step);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        const uint32_t depth = step.depth.surface ? DepthBuffer(step.depth) : 0;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            WarnOnce("an offscreen surface cannot be drawn into here; its draws are skipped");
            return b;
        }
        b.height = t.height;
        b.flipped = FlipsOffscreen();
    }
    b.ok = true;
    bound_target_ = BoundTarget{step.color.surface, step.depth.surface, step.color.width, step.color.height, b};
    return b;
}

void GLGuestDrawPainter::Clear(const ui::GuestDrawStep& step, uint32_t flags, const Bound& bound,
                               bool screen_drawn) {
    GLbitfield mask = 0;
    // The window already shows the frame's clear colour under the UI backdrop:
    // a colour clear of it before anything is drawn would hide the backdrop.
    if ((flags & 1) && (!bound.screen || screen_drawn)) {
        glClearColor(float((step.clear_color >> 16) & 0xFF) / 255.0f,
                     float((step.clear_color >> 8) & 0xFF) / 255.0f, float(step.clear_color & 0xFF) / 255.0f,
                     float(step.clear_color >> 24) / 255.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (step.depth.surface && (flags & title::pgl::kClearDepth)) {
        glClearDepth(step.clear_depth);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // No draw here tests the stencil: clearing it with the depth lets a
    // software rasteriser fill whole words rather than keep the stencil bits.
    if (step.depth.surface && (flags & (title::pgl::kClearStencil | title::pgl::kClearDepth))) {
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
        // Rows run from the top in a flipped surface, from the bottom in GL's own.
        const int64_t top = std::max<int64_t>(r[1], 0), bottom = std::min<int64_t>(r[3], bound.surface_height);
        const float y0 = std::floor(float(bound.flipped ? top : bound.surface_height - bottom) * bound.scale_y);
        const float y1 = std::floor(float(bound.flipped ? bottom : bound.surface_height - top) * bound.scale_y);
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
    // Bound for the upload on whatever unit is active.
    applied_ = {};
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
                                           Program& program) {
    // Only what differs from the draw before is set: on a software renderer
    // each change costs a validation of the whole pipeline.
    const ui::GuestDrawStep* last = applied_.step;
    const bool same_target = last && applied_.framebuffer_height == bound.height &&
                             applied_.scale_x == bound.scale_x && applied_.scale_y == bound.scale_y &&
                             applied_.surface_height == bound.surface_height && applied_.flipped == bound.flipped;
    if (!same_target || last->viewport_x != step.viewport_x || last->viewport_y != step.viewport_y ||
        last->viewport_width != step.viewport_width || last->viewport_height != step.viewport_height ||
        last->color.width != step.color.width || last->color.height != step.color.height ||
        last->min_z != step.min_z || last->max_z != step.max_z) {
        // Viewport: the recorded one, in surface pixels with y down; none set is the whole surface.
        uint32_t vx = step.viewport_x, vy = step.viewport_y, vw = step.viewport_width,
                 vh = step.viewport_height;
        if (vw == 0 || vh == 0) vx = 0, vy = 0, vw = step.color.width, vh = step.color.height;
        const float gl_y = bound.flipped ? float(vy) : float(int64_t(bound.surface_height) - vy - vh);
        if (clip_upper_left_ != bound.flipped) {
            glClipControl(bound.flipped ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
            clip_upper_left_ = bound.flipped;
        }
        glViewport(GLint(std::lround(float(vx) * bound.scale_x)), GLint(std::lround(gl_y * bound.scale_y)),
                   GLsizei(std::lround(float(vw) * bound.scale_x)),
                   GLsizei(std::lround(float(vh) * bound.scale_y)));
        glDepthRange(step.min_z, step.max_z);
    }
    if (!last) {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    auto changed = [&](std::initializer_list<RenderState> states) {
        if (!last) return true;
        for (RenderState r : states) {
            if (StateOf(step, r) != StateOf(*last, r)) return true;
        }
        return false;
    };

    if (changed({RenderState::kCullMode})) {
        const uint32_t cull = StateOf(step, RenderState::kCullMode);
        if (cull == 2 || cull == 6) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            // 2 culls what turns clockwise on the screen, 6 what turns the other way.
            glFrontFace(cull == 2 ? GL_CCW : GL_CW);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }

    if (changed({RenderState::kAlphaBlendEnable, RenderState::kSrcBlend, RenderState::kDestBlend,
                 RenderState::kSeparateAlphaBlendEnable, RenderState::kSrcBlendAlpha,
                 RenderState::kDestBlendAlpha})) {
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
    }

    // Depth: tested only with a depth surface bound.
    if (!last || (last->depth.surface != 0) != (step.depth.surface != 0) ||
        changed({RenderState::kZFunc, RenderState::kZWriteEnable})) {
        if (step.depth.surface) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(CompareOf(StateOf(step, RenderState::kZFunc)));
            glDepthMask(StateOf(step, RenderState::kZWriteEnable) ? GL_TRUE : GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
        }
    }

    // The alpha test's uniforms stay with the program between draws.
    const bool alpha_test = StateOf(step, RenderState::kAlphaTestEnable) != 0;
    const GLint alpha_func = alpha_test ? GLint(StateOf(step, RenderState::kAlphaFunc) & 7) : 7;
    const float alpha_ref = float(StateOf(step, RenderState::kAlphaRef) & 0xFF) / 255.0f;
    if (program.alpha_func >= 0 && alpha_func != program.alpha_func_value) {
        glUniform1i(program.alpha_func, alpha_func);
        program.alpha_func_value = alpha_func;
    }
    if (program.alpha_ref >= 0 && alpha_ref != program.alpha_ref_value) {
        glUniform1f(program.alpha_ref, alpha_ref);
        program.alpha_ref_value = alpha_ref;
    }

    for (uint32_t i = 0; i < 16; ++i) {
        const ui::GuestSampler& s = step.samplers[i];
        const uint32_t texture = TextureFor(s);
        if (texture != applied_.textures[i]) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, texture);
            applied_.textures[i] = texture;
        }
        if (!applied_.samplers_bound) glBindSampler(i, samplers_[i]);
        if (!s.texture) continue;
        // Filter codes: 0 point, 1 linear, 4 anisotropic (linear here).
        const std::array<int, 5> fetch = {WrapOf(s.fetch[0]), WrapOf(s.fetch[1]), WrapOf(s.fetch[2]),
                                            s.fetch[3] == 0 ? GL_NEAREST : GL_LINEAR,
                                            s.fetch[4] == 0 ? GL_NEAREST : GL_LINEAR};
        if (fetch == sampler_fetch_[i]) continue;
        sampler_fetch_[i] = fetch;
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, fetch[0]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, fetch[1]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_R, fetch[2]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, fetch[3]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, fetch[4]);
    }
    applied_.samplers_bound = true;
    applied_.step = &step;
    applied_.framebuffer_height = bound.height;
    applied_.scale_x = bound.scale_x, applied_.scale_y = bound.scale_y;
    applied_.surface_height = bound.surface_height;
    applied_.flipped = bound.flipped;
}

void GLGuestDrawPainter::DrawBatch(std::span<const ui::GuestDrawStep> batch, const Bound& bound) {
    const ui::GuestDrawStep& step = batch.front();
    GLenum mode = GL_TRIANGLES;
    if (!PrimitiveOf(step.primitive, mode)) {
        WarnOnce("draws of primitive kind " + std::to_string(step.primitive) + " are skipped");
        return;
    }
    // An alpha test that passes everything needs no test in the shader.
    const bool alpha_tested = StateOf(step, RenderState::kAlphaTestEnable) != 0 &&
                              (StateOf(step, RenderState::kAlphaFunc) & 7) != 7;
    Program* program = ProgramFor(step.vertex_shader, step.pixel_shader, alpha_tested);
    if (!program) return;
    const VertexLayout layout = LayoutOf(step);
    if (layout.stride == 0 || layout.uses.empty()) return;
    // The batch's vertices one draw after the other, and its indices moved to match.
    auto usable = [&](const ui::GuestDrawStep& s) {
        if (s.vertex_bytes.size() < s.stride) return false;
        if (!IndicesFit(s.indices, s.vertex_bytes.size() / s.stride)) {
            WarnOnce(kIndicesPastVertices);
            return false;
        }
        return true;
    };
    std::span<const uint8_t> vertex_bytes;
    std::span<const uint32_t> indices;
    if (batch.size() == 1) {
        // Its indices are checked once, as its geometry is first sent.
        if (step.vertex_bytes.size() < step.stride) return;
        vertex_bytes = std::span(step.vertex_bytes).first(step.vertex_bytes.size() / step.stride * step.stride);
        indices = step.indices;
    } else {
        batch_vertices_.clear();
        batch_indices_.clear();
        uint32_t base = 0;
        for (const ui::GuestDrawStep& s : batch) {
            if (!usable(s)) continue;
            CountDraw(s, mode);
            const size_t count = s.vertex_bytes.size() / s.stride;
            batch_vertices_.insert(batch_vertices_.end(), s.vertex_bytes.begin(),
                                   s.vertex_bytes.begin() + ptrdiff_t(count * s.stride));
            for (uint32_t index : s.indices) batch_indices_.push_back(base + index);
            base += uint32_t(count);
        }
        if (batch_vertices_.empty()) return;
        vertex_bytes = batch_vertices_;
        indices = batch_indices_;
    }
    if (applied_.program != program->name) {
        glUseProgram(program->name);
        applied_.program = program->name;
    }
    constants_.Bind(step);
    ApplyRenderStates(step, bound, *program);
    const GLGeometryCache::Geometry& geometry = geometry_.Bind(layout, vertex_bytes, indices);
    if (!geometry.indices_fit) {
        WarnOnce(kIndicesPastVertices);
        return;
    }
    if (batch.size() == 1) CountDraw(step, mode);
    if (geometry.index_count == 0) {
        glDrawArrays(mode, 0, GLsizei(geometry.vertex_count));
    } else {
        glDrawElements(mode, GLsizei(geometry.index_count), GL_UNSIGNED_INT, nullptr);
    }
}

void GLGuestDrawPainter::Resolve(const ui::GuestDrawStep& step, const Bound& bound, uint32_t screen_surface,
                                 uint32_t width, uint32_t height, uint32_t presented) {
    if (!step.resolve_texture || !step.color.surface) return;
    const bool from_screen = step.color.surface == screen_surface;
    // The window is what the presented texture shows: nothing to copy.
    if (from_screen && step.resolve_texture == presented) return;
    if (bound.flipped) {
        HandOver(step);
        return;
    }
    // A picture waiting in this texture is taken back before it is drawn over.
    TakeBackPicturesIn(step.resolve_texture_id);
    Target& t = resolved_[step.resolve_texture_id];
    t.last_used = paints_;
    const uint32_t w = std::max(step.color.width, 1u), h = std::max(step.color.height, 1u);
    if (!t.texture || t.width != w || t.height != h) {
        if (t.texture) glDeleteTextures(1, &t.texture);
        t.texture = NewColourTexture(w, h);
        t.width = w;
        t.height = h;
    }
    if (!t.framebuffer) glGenFramebuffers(1, &t.framebuffer);
    bound_target_.reset();
    // Attached each time: a hand-over may have given this texture number another texture.
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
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
    bound_target_.reset();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    glDepthRange(0.0, 1.0);
    if (clip_upper_left_) {
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        clip_upper_left_ = false;
    }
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
    glBindBufferBase(GL_UNIFORM_BUFFER, GLConstantBlocks::kVertexBinding, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, GLConstantBlocks::kPixelBinding, 0);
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
            TakeBackPicturesIn(it->first);
            if (it->second.framebuffer) glDeleteFramebuffers(1, &it->second.framebuffer);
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
    constants_.Send(list);
    applied_ = {};
    bound_target_.reset();
    bool screen_drawn = false;
    // The window's depth starts each frame at the far plane, cleared once a
    // step on the window reads or writes it: a frame that only composes
    // offscreen passes onto the window never touches it.
    bool window_depth_cleared = false;
    for (size_t i = 0; i < list.steps.size();) {
        const ui::GuestDrawStep& step = list.steps[i];
        // Draws in a row that differ only in their vertices become one draw.
        size_t end = i + 1;
        if (step.kind == ui::GuestDrawStep::Kind::kDraw) {
            while (end < list.steps.size() && CanDrawTogether(step, list.steps[end])) ++end;
        }
        const Bound bound = BindTarget(step, screen, width, height);
        if (!bound.ok) {
            i = end;
            continue;
        }
        if (bound.screen && step.depth.surface && !window_depth_cleared) {
            window_depth_cleared = true;
            glDisable(GL_SCISSOR_TEST);
            glDepthMask(GL_TRUE);
            glClearDepth(1.0);
            glStencilMask(0xFF);
            glClearStencil(0);
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            applied_ = {};
        }
        switch (step.kind) {
            case ui::GuestDrawStep::Kind::kClear:
                if (const uint32_t flags = ClearFlagsLeft(list.steps, i)) Clear(step, flags, bound, screen_drawn);
                applied_ = {};
                break;
            case ui::GuestDrawStep::Kind::kDraw:
                DrawBatch(std::span(list.steps).subspan(i, end - i), bound);
                screen_drawn = screen_drawn || bound.screen;
                break;
            case ui::GuestDrawStep::Kind::kResolve:
                Resolve(step, bound, screen, width, height, list.presented_texture);
                applied_ = {};
                break;
        }
        i = end;
    }
    RestoreState(width, height);
    geometry_.EndPaint();
    DropUnusedImages();
}

}  // namespace tern::gpu
