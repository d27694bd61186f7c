// Decides where a frame's picture is painted and carries it to the window afterwards. Begin works
// out the window rectangle and binds either the window or an offscreen surface; the caller paints,
// then End runs the passes that an offscreen picture needs. Begin and End must come in pairs, as
// End relies on the settings, rectangle and offscreen choice that Begin stored. Programs and
// surfaces are made on first need and kept between frames, until a size changes or ReleaseGraphics
// is called. All of it needs the same current GL context.
#define GL_GLEXT_PROTOTYPES 1
#include "plugins/terngpu-xenos/gl_output_stage.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "plugins/terngpu-xenos/gl_output_shaders.h"

namespace tern::gpu {

// Compares the two aspect ratios and shrinks the side on which the window has room to spare. A
// 1280x720 picture in a 1920x1200 window gets 1920x1080 at y = 60; in a 2560x1080 window it gets
// 1920x1080 at x = 320.
OutputPicture PictureRect(uint32_t window_width, uint32_t window_height, uint32_t picture_width,
                          uint32_t picture_height, bool letterbox) {
    OutputPicture rect;
    rect.target_width = window_width, rect.target_height = window_height;
    rect.width = window_width, rect.height = window_height;
    // A window with a zero side leaves here, before its height is used as a divisor.
    if (!letterbox || !window_width || !window_height) return rect;
    // A picture of no size yet is taken as the title's 16:9.
    const double aspect =
        picture_width && picture_height ? double(picture_width) / double(picture_height) : 16.0 / 9.0;
    const double window_aspect = double(window_width) / double(window_height);
    if (window_aspect > aspect) {
        // At least one pixel wide, so that a very small window still gives a usable rectangle. The
        // rounded width cannot pass the window's, so the unsigned subtraction below does not wrap;
        // an odd remainder leaves the extra pixel on the right.
        rect.width = std::max<uint32_t>(1, uint32_t(std::lround(double(window_height) * aspect)));
        rect.x = int32_t((window_width - rect.width) / 2);
    } else if (window_aspect < aspect) {
        rect.height = std::max<uint32_t>(1, uint32_t(std::lround(double(window_width) / aspect)));
        rect.y = int32_t((window_height - rect.height) / 2);
    }
    return rect;
}

// Builds both programs once per context and remembers the outcome. After a failure it returns
// false without compiling or logging again, until ReleaseGraphics resets the flags.
bool GLOutputStage::EnsurePasses() {
    if (passes_made_) return !passes_failed_;
    passes_made_ = true;
    average_.program = CompileOutputProgram(kWholeViewportVertexShader, kAveragePixelShader, "averaging");
    fxaa_.program = CompileOutputProgram(kWholeViewportVertexShader, kFxaaPixelShader, "FXAA");
    passes_failed_ = !average_.program || !fxaa_.program;
    if (passes_failed_) return false;
    for (Pass* pass : {&average_, &fxaa_}) {
        glUseProgram(pass->program);
        // Both shaders read their picture from texture unit 0, where Run binds it. The value stays
        // with the program, so setting it once is enough.
        glUniform1i(glGetUniformLocation(pass->program, "picture"), 0);
        // A name that a program does not use gives -1, which Run takes as the sign to skip it: the
        // averaging program has factor and origin, the FXAA one texel, steps and the thresholds.
        pass->texel = glGetUniformLocation(pass->program, "texel");
        pass->factor = glGetUniformLocation(pass->program, "factor");
        pass->origin = glGetUniformLocation(pass->program, "origin");
        pass->steps = glGetUniformLocation(pass->program, "steps");
        pass->threshold = glGetUniformLocation(pass->program, "threshold");
        pass->threshold_min = glGetUniformLocation(pass->program, "threshold_min");
        pass->subpixel = glGetUniformLocation(pass->program, "subpixel");
    }
    glUseProgram(0);
    // Holds no attributes, since the vertex shader works from gl_VertexID alone, but a core
    // profile refuses to draw without a vertex array bound.
    glGenVertexArrays(1, &vertex_array_);
    return true;
}

// Remakes the surface only when its size changes. The depth choice is not compared, so a surface
// must be asked for with the same with_depth each time. The framebuffer binding afterwards depends
// on whether it was remade, so callers bind the one they want themselves.
void GLOutputStage::Resize(Surface& surface, uint32_t width, uint32_t height, bool with_depth) {
    if (surface.framebuffer && surface.width == width && surface.height == height) return;
    Free(surface);
    surface.width = width, surface.height = height;
    glGenTextures(1, &surface.texture);
    glBindTexture(GL_TEXTURE_2D, surface.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Linear filtering matters to FXAA, which samples between pixels to blend across an edge;
    // clamping makes its samples beyond the border repeat the outermost pixels.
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
    // Zeroed names and sizes make the next Resize build the surface anew, and make a second Free
    // harmless.
    surface = {};
}

OutputPicture GLOutputStage::Begin(uint32_t window_width, uint32_t window_height, uint32_t picture_width,
                                   uint32_t picture_height, const OutputSettings& settings) {
    settings_ = settings;
    // The multiple is held to 1..3, so a 0 cannot give an empty surface or a division by zero in
    // the averaging shader.
    settings_.scale = std::clamp<uint32_t>(settings.scale, 1, 3);
    window_rect_ =
        PictureRect(window_width, window_height, picture_width, picture_height, settings.letterbox);
    // The passes are compiled only once an effect or a larger scale asks for them. If they cannot
    // be built, the picture is painted straight into the window, without effect or enlargement.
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
    // A 1920x1080 rectangle at scale 2 gets a 3840x2160 surface. The bars are not part of it; they
    // were cleared in the window above.
    Resize(picture_, window_rect_.width * settings_.scale, window_rect_.height * settings_.scale, true);
    glBindFramebuffer(GL_FRAMEBUFFER, picture_.framebuffer);
    glViewport(0, 0, GLsizei(picture_.width), GLsizei(picture_.height));
    OutputPicture picture;
    picture.framebuffer = picture_.framebuffer;
    // The target equals the picture, so Whole() holds and the caller may clear without a scissor.
    picture.width = picture.target_width = picture_.width;
    picture.height = picture.target_height = picture_.height;
    return picture;
}

// The caller binds the framebuffer and viewport first. x and y are the viewport's corner, needed
// because gl_FragCoord counts from the framebuffer's corner.
void GLOutputStage::Run(const Pass& pass, const Surface& source, int32_t x, int32_t y, uint32_t factor) {
    glUseProgram(pass.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source.texture);
    // A sampler object left on unit 0 would override the texture's own filtering and clamping.
    glBindSampler(0, 0);
    if (pass.factor >= 0) glUniform1i(pass.factor, GLint(factor));
    if (pass.origin >= 0) glUniform2i(pass.origin, x, y);
    if (pass.texel >= 0) glUniform2f(pass.texel, 1.0f / float(source.width), 1.0f / float(source.height));
    if (pass.steps >= 0) {
        // The extreme one looks further along an edge and acts on fainter ones.
        const bool extreme = settings_.effect == PostEffect::kFxaaExtreme;
        // With the shader's strides, 5 steps reach 6 pixels each way and 12 reach 25.5. For a
        // brightest luma of 0.8 the contrast needed is 0.1 normally, and about 0.05 for the
        // extreme effect.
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
        // Painting the frame may have left any of these on, and each could cut, blend or drop the
        // pass's triangle.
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
            // Reached only with a scale above 1, since offscreen painting without an effect needs
            // one. At scale 2 and origin y = 60, window row 60 averages picture rows 0 and 1.
            Run(average_, *source, window_rect_.x, window_rect_.y, settings_.scale);
        }
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, GLsizei(window_rect_.target_width), GLsizei(window_rect_.target_height));
}

// Must run while the context that made these objects is current. Either program may exist alone
// after a failed build, so each is checked; clearing the flags lets a new context compile again.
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
