#define GL_GLEXT_PROTOTYPES 1
#include "plugins/terngpu-xenos/gl_output_stage.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/ui/ui_log.h"

namespace tern::gpu {

namespace {

// One triangle over the whole viewport, its texture coordinates 0..1 across it.
constexpr const char* kWholeViewportVertexShader = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each window pixel the mean of the factor x factor picture pixels it covers.
constexpr const char* kAveragePixelShader = R"(#version 330 core
uniform sampler2D picture;
uniform int factor;
uniform ivec2 origin;
in vec2 uv;
out vec4 out_color;
void main() {
    ivec2 base = (ivec2(gl_FragCoord.xy) - origin) * factor;
    vec4 sum = vec4(0.0);
    for (int y = 0; y < factor; ++y)
        for (int x = 0; x < factor; ++x) sum += texelFetch(picture, base + ivec2(x, y), 0);
    out_color = sum / float(factor * factor);
}
)";

// Fast approximate anti-aliasing: where the local contrast of luma is high,
// finds which way the edge runs, walks along it both ways to its ends, and
// moves the pixel's sample across the edge by how near it is to the nearer
// end (a long flat edge blends least at its middle); thin features get a
// share of their neighbours' mean as well. A flat area is left as it is.
constexpr const char* kFxaaPixelShader = R"(#version 330 core
uniform sampler2D picture;
uniform vec2 texel;
uniform int steps;
uniform float threshold;
uniform float threshold_min;
uniform float subpixel;
in vec2 uv;
out vec4 out_color;

float LumaOf(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float LumaAt(vec2 p) { return LumaOf(textureLod(picture, p, 0.0).rgb); }

void main() {
    vec4 centre = textureLod(picture, uv, 0.0);
    float m = LumaOf(centre.rgb);
    float n = LumaAt(uv + vec2(0.0, texel.y)), s = LumaAt(uv - vec2(0.0, texel.y));
    float e = LumaAt(uv + vec2(texel.x, 0.0)), w = LumaAt(uv - vec2(texel.x, 0.0));
    float highest = max(m, max(max(n, s), max(e, w)));
    float lowest = min(m, min(min(n, s), min(e, w)));
    float contrast = highest - lowest;
    if (contrast < max(threshold_min, highest * threshold)) {
        out_color = centre;
        return;
    }
    float ne = LumaAt(uv + texel), sw = LumaAt(uv - texel);
    float nw = LumaAt(uv + vec2(-texel.x, texel.y)), se = LumaAt(uv + vec2(texel.x, -texel.y));

    // Second differences across rows and across columns: the larger says the
    // edge runs along the rows (horizontal) or the columns.
    float across_rows = abs(nw + sw - 2.0 * w) + 2.0 * abs(n + s - 2.0 * m) + abs(ne + se - 2.0 * e);
    float across_columns = abs(nw + ne - 2.0 * n) + 2.0 * abs(w + e - 2.0 * m) + abs(sw + se - 2.0 * s);
    bool horizontal = across_rows >= across_columns;

    float neighbours = (2.0 * (n + s + e + w) + (ne + nw + se + sw)) / 12.0;
    float thin = smoothstep(0.0, 1.0, clamp(abs(neighbours - m) / contrast, 0.0, 1.0));
    float thin_blend = thin * thin * subpixel;

    // The side of the edge is the neighbour with the steeper step from here.
    float before = horizontal ? s : w, after = horizontal ? n : e;
    float step_before = abs(before - m), step_after = abs(after - m);
    float across = horizontal ? texel.y : texel.x;
    float edge_luma, edge_step;
    if (step_before >= step_after) {
        across = -across;
        edge_luma = 0.5 * (before + m);
        edge_step = step_before;
    } else {
        edge_luma = 0.5 * (after + m);
        edge_step = step_after;
    }
    vec2 along = horizontal ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
    vec2 on_edge = uv + (horizontal ? vec2(0.0, 0.5 * across) : vec2(0.5 * across, 0.0));
    float limit = 0.25 * edge_step;

    // Walks both ways until the luma along the edge leaves its middle value.
    vec2 back = on_edge - along, ahead = on_edge + along;
    float back_delta = LumaAt(back) - edge_luma, ahead_delta = LumaAt(ahead) - edge_luma;
    bool back_done = abs(back_delta) >= limit, ahead_done = abs(ahead_delta) >= limit;
    for (int i = 1; i < steps && !(back_done && ahead_done); ++i) {
        float stride = i < 3 ? 1.0 : (i < 6 ? 1.5 : (i < 9 ? 2.0 : 4.0));
        if (!back_done) {
            back -= along * stride;
            back_delta = LumaAt(back) - edge_luma;
            back_done = abs(back_delta) >= limit;
        }
        if (!ahead_done) {
            ahead += along * stride;
            ahead_delta = LumaAt(ahead) - edge_luma;
            ahead_done = abs(ahead_delta) >= limit;
        }
    }
    float to_back = horizontal ? uv.x - back.x : uv.y - back.y;
    float to_ahead = horizontal ? ahead.x - uv.x : ahead.y - uv.y;
    bool back_nearer = to_back < to_ahead;
    float nearest = min(to_back, to_ahead);
    float length = to_back + to_ahead;
    // Blended only at the end where the edge steps toward this pixel's side.
    bool centre_below = m < edge_luma;
    bool blends = ((back_nearer ? back_delta : ahead_delta) < 0.0) != centre_below;
    float edge_blend = blends ? 0.5 - nearest / length : 0.0;
    float offset = max(edge_blend, thin_blend);
    vec2 moved = uv + (horizontal ? vec2(0.0, offset * across) : vec2(offset * across, 0.0));
    out_color = vec4(textureLod(picture, moved, 0.0).rgb, centre.a);
}
)";

uint32_t CompileProgram(const char* vertex_source, const char* pixel_source, const char* what) {
    auto compile = [&](GLenum kind, const char* source) -> GLuint {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
            TERN_CORE_LOG(err, "GPU: the output's {} pass does not compile: {}", what, log);
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    };
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex_source);
    const GLuint ps = compile(GL_FRAGMENT_SHADER, pixel_source);
    GLuint program = 0;
    if (vs && ps) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, ps);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            TERN_CORE_LOG(err, "GPU: the output's {} pass does not link", what);
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (ps) glDeleteShader(ps);
    return program;
}

}  // namespace

OutputPicture PictureRect(uint32_t window_width, uint32_t window_height, uint32_t picture_width,
                          uint32_t picture_height, bool letterbox) {
    OutputPicture rect;
    rect.target_width = window_width, rect.target_height = window_height;
    rect.width = window_width, rect.height = window_height;
    if (!letterbox || !window_width || !window_height) return rect;
    // A picture of no size yet is taken as the title's 16:9.
    const double aspect =
        picture_width && picture_height ? double(picture_width) / double(picture_height) : 16.0 / 9.0;
    const double window_aspect = double(window_width) / double(window_height);
    if (window_aspect > aspect) {
        rect.width = std::max<uint32_t>(1, uint32_t(std::lround(double(window_height) * aspect)));
        rect.x = int32_t((window_width - rect.width) / 2);
    } else if (window_aspect < aspect) {
        rect.height = std::max<uint32_t>(1, uint32_t(std::lround(double(window_width) / aspect)));
        rect.y = int32_t((window_height - rect.height) / 2);
    }
    return rect;
}

bool GLOutputStage::EnsurePasses() {
    if (passes_made_) return !passes_failed_;
    passes_made_ = true;
    average_.program = CompileProgram(kWholeViewportVertexShader, kAveragePixelShader, "averaging");
    fxaa_.program = CompileProgram(kWholeViewportVertexShader, kFxaaPixelShader, "FXAA");
    passes_failed_ = !average_.program || !fxaa_.program;
    if (passes_failed_) return false;
    for (Pass* pass : {&average_, &fxaa_}) {
        glUseProgram(pass->program);
        glUniform1i(glGetUniformLocation(pass->program, "picture"), 0);
        pass->texel = glGetUniformLocation(pass->program, "texel");
        pass->factor = glGetUniformLocation(pass->program, "factor");
        pass->origin = glGetUniformLocation(pass->program, "origin");
        pass->steps = glGetUniformLocation(pass->program, "steps");
        pass->threshold = glGetUniformLocation(pass->program, "threshold");
        pass->threshold_min = glGetUniformLocation(pass->program, "threshold_min");
        pass->subpixel = glGetUniformLocation(pass->program, "subpixel");
    }
    glUseProgram(0);
    glGenVertexArrays(1, &vertex_array_);
    return true;
}

void GLOutputStage::Resize(Surface& surface, uint32_t width, uint32_t height, bool with_depth) {
    if (surface.framebuffer && surface.width == width && surface.height == height) return;
    Free(surface);
    surface.width = width, surface.height = height;
    glGenTextures(1, &surface.texture);
    glBindTexture(GL_TEXTURE_2D, surface.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &surface.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.texture, 0);
    if (with_depth) {
        // The window's own depth and stencil, for draws onto the screen surface.
        glGenRenderbuffers(1, &surface.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, surface.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  surface.depth);
    }
}

void GLOutputStage::Free(Surface& surface) {
    if (surface.framebuffer) glDeleteFramebuffers(1, &surface.framebuffer);
    if (surface.texture) glDeleteTextures(1, &surface.texture);
    if (surface.depth) glDeleteRenderbuffers(1, &surface.depth);
    surface = {};
}

OutputPicture GLOutputStage::Begin(uint32_t window_width, uint32_t window_height, uint32_t picture_width,
                                   uint32_t picture_height, const OutputSettings& settings) {
    settings_ = settings;
    settings_.scale = std::clamp<uint32_t>(settings.scale, 1, 3);
    window_rect_ =
        PictureRect(window_width, window_height, picture_width, picture_height, settings.letterbox);
    offscreen_ = (settings_.effect != PostEffect::kNone || settings_.scale > 1) && EnsurePasses();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!window_rect_.Whole()) {
        // The bars.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!offscreen_) {
        glViewport(window_rect_.x, window_rect_.y, GLsizei(window_rect_.width), GLsizei(window_rect_.height));
        return window_rect_;
    }
    Resize(picture_, window_rect_.width * settings_.scale, window_rect_.height * settings_.scale, true);
    glBindFramebuffer(GL_FRAMEBUFFER, picture_.framebuffer);
    glViewport(0, 0, GLsizei(picture_.width), GLsizei(picture_.height));
    OutputPicture picture;
    picture.framebuffer = picture_.framebuffer;
    picture.width = picture.target_width = picture_.width;
    picture.height = picture.target_height = picture_.height;
    return picture;
}

void GLOutputStage::Run(const Pass& pass, const Surface& source, int32_t x, int32_t y, uint32_t factor) {
    glUseProgram(pass.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source.texture);
    glBindSampler(0, 0);
    if (pass.factor >= 0) glUniform1i(pass.factor, GLint(factor));
    if (pass.origin >= 0) glUniform2i(pass.origin, x, y);
    if (pass.texel >= 0) glUniform2f(pass.texel, 1.0f / float(source.width), 1.0f / float(source.height));
    if (pass.steps >= 0) {
        // The extreme one looks further along an edge and acts on fainter ones.
        const bool extreme = settings_.effect == PostEffect::kFxaaExtreme;
        glUniform1i(pass.steps, extreme ? 12 : 5);
        glUniform1f(pass.threshold, extreme ? 0.063f : 0.125f);
        glUniform1f(pass.threshold_min, extreme ? 0.0312f : 0.0625f);
        glUniform1f(pass.subpixel, extreme ? 1.0f : 0.75f);
    }
    glBindVertexArray(vertex_array_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GLOutputStage::End() {
    if (offscreen_) {
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const Surface* source = &picture_;
        if (settings_.scale > 1 && settings_.effect != PostEffect::kNone) {
            // Brought to the window's size first, so that FXAA sees the pixels it writes.
            Resize(averaged_, window_rect_.width, window_rect_.height, false);
            glBindFramebuffer(GL_FRAMEBUFFER, averaged_.framebuffer);
            glViewport(0, 0, GLsizei(averaged_.width), GLsizei(averaged_.height));
            Run(average_, picture_, 0, 0, settings_.scale);
            source = &averaged_;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(window_rect_.x, window_rect_.y, GLsizei(window_rect_.width), GLsizei(window_rect_.height));
        if (settings_.effect != PostEffect::kNone) {
            Run(fxaa_, *source, 0, 0, 1);
        } else {
            Run(average_, *source, window_rect_.x, window_rect_.y, settings_.scale);
        }
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GLsizei(window_rect_.target_width), GLsizei(window_rect_.target_height));
}

void GLOutputStage::ReleaseGraphics() {
    Free(picture_);
    Free(averaged_);
    if (average_.program) glDeleteProgram(average_.program);
    if (fxaa_.program) glDeleteProgram(fxaa_.program);
    if (vertex_array_) glDeleteVertexArrays(1, &vertex_array_);
    average_ = {}, fxaa_ = {};
    vertex_array_ = 0;
    passes_made_ = passes_failed_ = false;
}

}  // namespace tern::gpu
