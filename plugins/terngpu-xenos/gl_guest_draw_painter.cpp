// Runs a frame's recorded steps on the GL context and keeps the objects made for them from frame
// to frame. Paint finds which surface stands for the window, sends the constants, then binds each
// step's target and clears, draws or resolves, merging runs of like draws. State already set is
// remembered in applied_ and bound_target_, and forgotten where other GL calls may have changed
// it. ReleaseGraphics drops the GL objects when the context goes, so that a later Paint makes what
// it needs anew.
#define GL_GLEXT_PROTOTYPES 1
#include "plugins/terngpu-xenos/gl_guest_draw_painter.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <vector>

#include "generated/default/sdk/gfx/pgl_types.h"
#include "runtime/ui/ui_log.h"

namespace tern::gpu {

void GLGuestDrawPainter::WarnOnce(const std::string& what) {
    // The whole text is the key, so the same message with another number in it is logged as well.
    if (warned_.insert(what).second) TERN_CORE_LOG(warn, "GPU: {}", what);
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
            if (t.renderbuffer) glDeleteRenderbuffers(1, &t.renderbuffer);
        }
        targets.clear();
    };
    drop(surfaces_);
    drop(resolved_);
    if (resolve_scratch_.framebuffer) glDeleteFramebuffers(1, &resolve_scratch_.framebuffer);
    if (resolve_scratch_.texture) glDeleteTextures(1, &resolve_scratch_.texture);
    resolve_scratch_ = {};
    host_samples_ = 0;
    for (auto& [id, name] : depth_buffers_) glDeleteRenderbuffers(1, &name);
    for (auto& [image, texture] : images_) glDeleteTextures(1, &texture.name);
    if (objects_made_) glDeleteSamplers(16, samplers_);
    std::fill(std::begin(samplers_), std::end(samplers_), 0u);
    geometry_.ReleaseGraphics();
    constants_.ReleaseGraphics();
    applied_ = {};
    bound_target_.reset();
    sampler_fetch_ = MakeUnknownFetch();
    max_anisotropy_ = 0;
    objects_made_ = false;
    flips_offscreen_.reset();
    clip_upper_left_ = false;
    // Refusals stand: a refused blob is not looked at again in a new context.
    std::erase_if(shaders_, [](const auto& entry) { return entry.second != 0; });
    // Pairs that failed to link are forgotten too, unlike refused shaders, so a new context tries
    // and logs them again.
    programs_.clear();
    depth_buffers_.clear();
    images_.clear();
}

void GLGuestDrawPainter::LogFrameCounts() {
    // Called as a frame begins: the counts so far are of whole frames.
    const auto now = std::chrono::steady_clock::now();
    if (counted_frames_ == 0) count_start_ = now;
    const auto elapsed = now - count_start_;
    // After 60 frames and 12000 draws in one second this logs 200 draws a frame and 60.0 frames a
    // second. Testing the frame count first keeps the divisions from dividing by zero.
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

void GLGuestDrawPainter::Paint(const ui::GuestFrame& frame, const OutputPicture& picture) {
    ++paints_;
    LogFrameCounts();
    // EnsureObjects is asked last, so a frame without steps makes no GL objects. Such a frame also
    // returns before EndPaint, so kept geometry does not age.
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
        // Each candidate is compared with the first step of the run. If steps 5 and 6 match step
        // 4, end becomes 7 and one draw covers 4 to 6; a target that cannot be bound skips the
        // whole run.
        if (step.kind == ui::GuestDrawStep::Kind::kDraw) {
            while (end < list.steps.size() && CanDrawTogether(step, list.steps[end])) ++end;
        }
        const Bound bound = BindTarget(step, screen, picture);
        if (!bound.ok) {
            i = end;
            continue;
        }
        // Runs after BindTarget, so it clears the window's framebuffer. glClear obeys the scissor
        // and the write masks, which an earlier draw may have left narrowed, so they are opened
        // first and applied_ is forgotten afterwards.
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
                if (const uint32_t flags = ClearFlagsLeft(list.steps, i))
                    Clear(step, flags, bound, screen_drawn);
                // Forgotten even when no flags were left to clear. Draws alone keep applied_,
                // which lets the next draw set just what differs.
                applied_ = {};
                break;
            case ui::GuestDrawStep::Kind::kDraw:
                DrawBatch(std::span(list.steps).subspan(i, end - i), bound);
                screen_drawn = screen_drawn || bound.screen;
                break;
            case ui::GuestDrawStep::Kind::kResolve:
                Resolve(step, bound, screen, picture, list.presented_texture);
                applied_ = {};
                break;
        }
        i = end;
    }
    // Follows the last step, since the loop leaves whatever target and state that step used.
    RestoreState(picture);
    geometry_.EndPaint();
    DropUnusedImages();
}

}  // namespace tern::gpu
