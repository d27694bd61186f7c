// Where the title's draws land: offscreen colour surfaces and their depth
// buffers, the window, clears of them, and resolves into textures.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "generated/default/sdk/gfx/pgl_types.h"
#include "plugins/terngpu-xenos/gl_extensions.h"
#include "plugins/terngpu-xenos/gl_guest_draw_painter.h"
#include "runtime/ui/ui_log.h"

namespace tern::gpu {

uint32_t GLGuestDrawPainter::ClearFlagsLeft(const std::vector<ui::GuestDrawStep>& steps, size_t i) {
    const ui::GuestDrawStep& step = steps[i];
    uint32_t flags = step.clear_flags;
    if (i + 1 >= steps.size()) return flags;
    const ui::GuestDrawStep& next = steps[i + 1];
    // A whole clear right after of the same surfaces paints over what this
    // one would, on every surface it clears too.
    if (next.kind != ui::GuestDrawStep::Kind::kClear || !step.clear_rects.empty() ||
        !next.clear_rects.empty() || next.color.surface != step.color.surface ||
        next.depth.surface != step.depth.surface)
        return flags;
    return flags & ~next.clear_flags;
}

bool GLGuestDrawPainter::FlipsOffscreen() {
    if (flips_offscreen_) return *flips_offscreen_;
    // Copying a picture back (rare) takes a copy between textures as well.
    flips_offscreen_ = (GLVersionAtLeast(4, 5) || HasExtension("GL_ARB_clip_control")) &&
                       (GLVersionAtLeast(4, 3) || HasExtension("GL_ARB_copy_image"));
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
    // Made at the internal resolution's multiple of the title's size.
    const uint32_t width = std::max(surface.width, 1u) * scale_,
                   height = std::max(surface.height, 1u) * scale_;
    const uint32_t samples = HostSamples(surface.multisample);
    if (t.framebuffer && t.width == width && t.height == height && t.samples == samples) return t;
    if (!t.framebuffer) glGenFramebuffers(1, &t.framebuffer);
    if (t.texture) glDeleteTextures(1, &t.texture);
    if (t.renderbuffer) glDeleteRenderbuffers(1, &t.renderbuffer);
    t.texture = t.renderbuffer = 0;
    t.width = width;
    t.height = height;
    t.samples = samples;
    // A surface made again holds nothing of before.
    t.picture_in.reset();
    applied_ = {};
    bound_target_.reset();
    if (samples > 1) {
        // Multisampled: drawn into a renderbuffer, whose resolves average its samples.
        glGenRenderbuffers(1, &t.renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, t.renderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(samples), GL_RGBA8, GLsizei(width),
                                         GLsizei(height));
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.renderbuffer);
        return t;
    }
    t.texture = NewColourTexture(width, height);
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
    glCopyImageSubData(held->second.texture, GL_TEXTURE_2D, 0, 0, 0, 0, surface.texture, GL_TEXTURE_2D, 0, 0,
                       0, 0, GLsizei(surface.width), GLsizei(surface.height), 1);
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

uint32_t GLGuestDrawPainter::HostSamples(uint32_t multisample) {
    if (!multisample_ || multisample == 0) return 1;
    // The setting is 2x MSAA: two samples, whatever the title's surface holds.
    constexpr int wanted = 2;
    int& chosen = host_samples_;
    if (chosen) return uint32_t(chosen);
    GLint counts = 0;
    glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_NUM_SAMPLE_COUNTS, 1, &counts);
    std::vector<GLint> offered(size_t(std::max(counts, 0)));
    if (counts > 0) glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_SAMPLES, counts, offered.data());
    // The nearest count offered (of two as near, the larger); one sample when none is.
    int best = 0;
    for (const GLint count : offered) {
        const int off = std::abs(count - wanted), best_off = std::abs(best - wanted);
        if (count > 1 && (best == 0 || off < best_off || (off == best_off && count > best))) best = count;
    }
    if (best == 0) best = 1;
    if (best != wanted)
        TERN_CORE_LOG(
            info, "GPU: the driver offers no {}-sample surfaces; the title's multisampled surfaces get {}",
            wanted, best);
    chosen = best;
    return uint32_t(best);
}

uint32_t GLGuestDrawPainter::DepthBuffer(const ui::GuestSurface& surface) {
    uint32_t& name = depth_buffers_[surface.surface];
    if (!name) {
        glGenRenderbuffers(1, &name);
        glBindRenderbuffer(GL_RENDERBUFFER, name);
        const uint32_t samples = HostSamples(surface.multisample);
        const GLsizei width = GLsizei(std::max(surface.width, 1u) * scale_),
                      height = GLsizei(std::max(surface.height, 1u) * scale_);
        // One sample asked of the multisampled call may still give several: only many ask it.
        if (samples > 1) {
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(samples), GL_DEPTH24_STENCIL8, width,
                                             height);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        }
    }
    return name;
}

GLGuestDrawPainter::Bound GLGuestDrawPainter::BindTarget(const ui::GuestDrawStep& step,
                                                         uint32_t screen_surface,
                                                         const OutputPicture& picture) {
    Bound b;
    if (!step.color.surface || !step.color.width || !step.color.height) return b;
    if (bound_target_ && bound_target_->color == step.color.surface &&
        bound_target_->depth == step.depth.surface && bound_target_->width == step.color.width &&
        bound_target_->height == step.color.height)
        return bound_target_->bound;
    b.surface_height = step.color.height;
    if (step.color.surface == screen_surface) {
        glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
        b.screen = true;
        b.height = picture.target_height;
        b.scale_x = float(picture.width) / float(step.color.width);
        b.scale_y = float(picture.height) / float(step.color.height);
        b.origin_x = picture.x, b.origin_y = picture.y;
        b.clip = !picture.Whole();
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
        b.scale_x = b.scale_y = float(scale_);
        b.flipped = FlipsOffscreen();
    }
    b.ok = true;
    bound_target_ =
        BoundTarget{step.color.surface, step.depth.surface, step.color.width, step.color.height, b};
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
    if (step.clear_rects.empty() && !bound.clip) {
        glDisable(GL_SCISSOR_TEST);
        glClear(mask);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    if (step.clear_rects.empty()) {
        glScissor(bound.origin_x, bound.origin_y,
                  GLsizei(std::lround(float(step.color.width) * bound.scale_x)),
                  GLsizei(std::lround(float(step.color.height) * bound.scale_y)));
        glClear(mask);
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    for (const auto& r : step.clear_rects) {
        const float x0 = std::floor(float(r[0]) * bound.scale_x),
                    x1 = std::floor(float(r[2]) * bound.scale_x);
        // Rows run from the top in a flipped surface, from the bottom in GL's own.
        const int64_t top = std::max<int64_t>(r[1], 0),
                      bottom = std::min<int64_t>(r[3], bound.surface_height);
        const float y0 =
            std::floor(float(bound.flipped ? top : bound.surface_height - bottom) * bound.scale_y);
        const float y1 =
            std::floor(float(bound.flipped ? bottom : bound.surface_height - top) * bound.scale_y);
        if (x1 <= x0 || y1 <= y0) continue;
        glScissor(bound.origin_x + GLint(x0), bound.origin_y + GLint(y0), GLsizei(x1 - x0), GLsizei(y1 - y0));
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
}

void GLGuestDrawPainter::Resolve(const ui::GuestDrawStep& step, const Bound& bound, uint32_t screen_surface,
                                 const OutputPicture& picture, uint32_t presented) {
    if (!step.resolve_texture || !step.color.surface) return;
    const bool from_screen = step.color.surface == screen_surface;
    // The window is what the presented texture shows: nothing to copy.
    if (from_screen && step.resolve_texture == presented) return;
    Target* source = from_screen ? nullptr : &SurfaceTarget(step.color);
    if (bound.flipped && !(source && source->samples > 1)) {
        HandOver(step);
        return;
    }
    // A picture waiting in this texture is taken back before it is drawn over.
    TakeBackPicturesIn(step.resolve_texture_id);
    Target& t = resolved_[step.resolve_texture_id];
    t.last_used = paints_;
    const uint32_t w = std::max(step.color.width, 1u) * scale_, h = std::max(step.color.height, 1u) * scale_;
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
    GLint src_x = 0, src_y = 0, src_w = GLint(w), src_h = GLint(h);
    if (from_screen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer);
        src_x = picture.x, src_y = picture.y;
        src_w = GLint(picture.width);
        src_h = GLint(picture.height);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source->framebuffer);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.framebuffer);
    glDisable(GL_SCISSOR_TEST);
    if (source && source->samples > 1) {
        // Samples are averaged only in a blit of the same rectangle: a surface
        // whose rows run top first goes straight in, any other by way of a
        // texture of its size, turned over as it is copied on.
        if (bound.flipped) {
            glBlitFramebuffer(0, 0, GLint(w), GLint(h), 0, 0, GLint(w), GLint(h), GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
            return;
        }
        if (!resolve_scratch_.framebuffer) glGenFramebuffers(1, &resolve_scratch_.framebuffer);
        if (resolve_scratch_.width != w || resolve_scratch_.height != h) {
            if (resolve_scratch_.texture) glDeleteTextures(1, &resolve_scratch_.texture);
            resolve_scratch_.texture = NewColourTexture(w, h);
            resolve_scratch_.width = w, resolve_scratch_.height = h;
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_scratch_.framebuffer);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   resolve_scratch_.texture, 0);
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_scratch_.framebuffer);
        glBlitFramebuffer(0, 0, GLint(w), GLint(h), 0, 0, GLint(w), GLint(h), GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_scratch_.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.framebuffer);
    }
    // Flipped: a texture's first row is the top of the picture.
    glBlitFramebuffer(src_x, src_y, src_x + src_w, src_y + src_h, 0, GLint(h), GLint(w), 0,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

}  // namespace tern::gpu
