#include "plugins/terngpu-xenos/gl_presenter.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <chrono>

#include "plugins/terngpu-xenos/frame_memory.h"
#include "plugins/terngpu-xenos/frame_recording.h"
#include "runtime/cvar/cvar.h"
#include "runtime/ui/guest_frame_compare.h"
#include "runtime/ui/ui_log.h"
#include "runtime/ui/window.h"

namespace tern::gpu {

GLPresenter::~GLPresenter() { DestroyContext(); }

bool GLPresenter::SetWindowFromUIThread(ui::Window* window) {
    if (window_ == window) return true;
    DestroyContext();
    window_ = window;
    context_failed_ = false;
    return true;
}

bool GLPresenter::EnsureContext() {
    if (!window_ || !window_->native_handle()) return false;
    if (gl_context_ && gl_window_ == window_->native_handle()) return true;
    // The native window was made again (closed and reopened): start over on it.
    DestroyContext();
    if (context_failed_) return false;
    gl_window_ = window_->native_handle();
    gl_context_ = SDL_GL_CreateContext(gl_window_);
    if (!gl_context_) {
        TERN_CORE_LOG(err, "GPU: cannot create an OpenGL context: {}", SDL_GetError());
        context_failed_ = true;
        gl_window_ = nullptr;
        return false;
    }
    // Pacing belongs to the host's frame pacer, not to the swap.
    SDL_GL_SetSwapInterval(0);
    KeepFrameMemoryForReuse();
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    TERN_CORE_LOG(info, "GPU: OpenGL {} on {}", version ? version : "?", renderer ? renderer : "?");
    return true;
}

void GLPresenter::DestroyContext() {
    if (!gl_context_) return;
    if (gl_window_) SDL_GL_MakeCurrent(gl_window_, gl_context_);
    ReleaseUIDrawerGraphics();
    ui_lists_.ReleaseGraphics();
    guest_draws_.ReleaseGraphics();
    shown_frame_.reset();
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(gl_context_);
    gl_context_ = nullptr;
    gl_window_ = nullptr;
}

void GLPresenter::RunWithGraphicsContext(const std::function<void()>& function) {
    if (gl_context_ && gl_window_) SDL_GL_MakeCurrent(gl_window_, gl_context_);
    function();
}

void GLPresenter::PaintGuestFrame(const ui::GuestFrame& frame, uint32_t width, uint32_t height) {
    glDisable(GL_SCISSOR_TEST);
    glClearColor(frame.red, frame.green, frame.blue, frame.alpha);
    glClear(GL_COLOR_BUFFER_BIT);
    ui_lists_.PaintBackdrop(frame, width, height);
    // What the title drew itself comes between its backdrop and its UI lists.
    guest_draws_.Paint(frame, width, height);
    ui_lists_.PaintLists(frame, width, height);
}

bool GLPresenter::WindowShows(const ui::GuestFrame& frame, uint32_t width, uint32_t height) {
    // Taken first: a window uncovered or resized shows nothing to be kept.
    const bool lost = TakeShownFrameLost();
    return !lost && shown_frame_ && shown_width_ == width && shown_height_ == height &&
           swap_post_effect_in_use.load() == swap_post_effect_requested.load() &&
           ui::FrameRepeats(frame, *shown_frame_);
}

bool GLPresenter::PaintFromUIThread() {
    if (!EnsureContext()) return false;
    if (SDL_GL_MakeCurrent(gl_window_, gl_context_) != 0) return false;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(gl_window_, &width, &height);
    if (width <= 0 || height <= 0) return false;
    // Held, not copied: the title may submit its next frame meanwhile.
    const std::shared_ptr<const ui::GuestFrame> frame = shared_guest_frame();
    ui::UIDrawContext context{*this, uint32_t(width), uint32_t(height)};
    const bool drawers_paint = PrepareUIDrawers(context);
    // Read once: it is fixed at start-up.
    static const bool paint_title_draws = cvar::GetFlagByName("paint_title_draws") != "false";
    if (!paint_title_draws && !drawers_paint) {
        CountPaintedFrame();
        return true;
    }
    if (!WindowShows(*frame, uint32_t(width), uint32_t(height)) || drawers_paint) {
        glViewport(0, 0, width, height);
        PaintGuestFrame(*frame, uint32_t(width), uint32_t(height));
        CountRasterisedFrame();
        RecordFrameIfAsked(*frame);
        shown_frame_ = frame;
        shown_width_ = uint32_t(width), shown_height_ = uint32_t(height);
        // The post effect asked for takes effect with this frame.
        swap_post_effect_in_use.store(swap_post_effect_requested.load());
        DrawUIDrawers(context);
        const auto swap_start = std::chrono::steady_clock::now();
        SDL_GL_SwapWindow(gl_window_);
        CountSwapTime(std::chrono::steady_clock::now() - swap_start);
    }
    // Painted or not, the window shows the frame.
    CountPaintedFrame();
    return true;
}

}  // namespace tern::gpu
