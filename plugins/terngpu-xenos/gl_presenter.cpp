/*
 * Paints the title's latest frame into an SDL window through OpenGL. Each paint makes sure of a
 * context, takes the shared frame, and redraws and swaps only if the window does not already show
 * the same thing or a UI drawer has something to paint. What was last shown is kept in the shown_
 * fields for that comparison. A redraw goes through the output stage, which surrounds the
 * backdrop, the title's own draws and its UI lists, and the UI drawers then paint over the result.
 * The context is made on the first paint that needs it and dropped when the window changes.
 */
#include "plugins/terngpu-xenos/gl_presenter.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "plugins/terngpu-xenos/frame_memory.h"
#include "plugins/terngpu-xenos/frame_recording.h"
#include "runtime/cvar/cvar.h"
#include "runtime/ui/guest_frame_compare.h"
#include "runtime/ui/ui_log.h"
#include "runtime/ui/window.h"

// The letterbox setting is read at each paint and so can change live. The others are read once,
// when the first context is made.
TERN_DECLARE_int32(resolution_scale);
TERN_DECLARE_bool(native_2x_msaa);
TERN_DECLARE_bool(draw_resolution_scaled_texture_offsets);
TERN_DECLARE_bool(present_letterbox);
TERN_DECLARE_string(swap_post_effect);

namespace tern::gpu {

namespace {

// Any number that is not a known effect means none, where a plain cast would let it through and
// the output stage would treat it as an effect.
PostEffect PostEffectOf(int32_t value) {
    if (value == int32_t(PostEffect::kFxaa)) return PostEffect::kFxaa;
    if (value == int32_t(PostEffect::kFxaaExtreme)) return PostEffect::kFxaaExtreme;
    return PostEffect::kNone;
}

}  // namespace

GLPresenter::~GLPresenter() { DestroyContext(); }

// Only drops the old context; the new one is made by the next paint. Another window also clears an
// earlier failure, so creation is tried again.
bool GLPresenter::SetWindowFromUIThread(ui::Window* window) {
    if (window_ == window) return true;
    DestroyContext();
    window_ = window;
    context_failed_ = false;
    return true;
}

// Leaves a context that matches the present native window, or returns false. An existing one is
// not made current here; the caller does that.
bool GLPresenter::EnsureContext() {
    if (!window_ || !window_->native_handle()) return false;
    if (gl_context_ && gl_window_ == window_->native_handle()) return true;
    // The native window was made again (closed and reopened): start over on it.
    DestroyContext();
    // One failure is remembered, so that later paints do not retry and log it each time.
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
    // This flag outlives the context, so a window made again keeps the scale and multisampling of
    // the first one.
    if (!start_up_read_) {
        // Settled at start-up: a change waits for the next run.
        start_up_read_ = true;
        resolution_scale_ = uint32_t(std::clamp(FLAGS_resolution_scale_storage_().load(), 1, 3));
        guest_draws_.SetResolutionScale(resolution_scale_);
        const bool multisample = FLAGS_native_2x_msaa_storage_().load();
        guest_draws_.SetMultisample(multisample);
        // At scale 1 there is nothing to scale, so the setting counts only above it.
        guest_draws_.SetScaledTextureOffsets(resolution_scale_ > 1 &&
                                             FLAGS_draw_resolution_scaled_texture_offsets_storage_().load());
        TERN_CORE_LOG(info, "GPU: the title's targets at {}x their size, its multisampled surfaces {}",
                      resolution_scale_, multisample ? "multisampled" : "single-sampled");
        // The post effect the settings asked for before there was a window; a
        // live change writes the presenter's value itself.
        const std::string& effect = FLAGS_swap_post_effect_storage_();
        const int32_t value = effect == "fxaa" ? 1 : effect == "fxaa_extreme" ? 2 : 0;
        // A non-zero value already requested wins over the setting. Texts other than the two known
        // ones give 0 and store nothing.
        if (swap_post_effect_requested.load() == 0 && value != 0) swap_post_effect_requested.store(value);
    }
    // glGetString can return null, which is why the log line has a fallback for both.
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    TERN_CORE_LOG(info, "GPU: OpenGL {} on {}", version ? version : "?", renderer ? renderer : "?");
    guest_draws_.ReadFilteringLimits();
    return true;
}

// GL names mean something only in their own context, so it is made current and everything is
// released before it is deleted. Does nothing without a context, which lets the destructor and
// EnsureContext call it freely.
void GLPresenter::DestroyContext() {
    if (!gl_context_) return;
    if (gl_window_) SDL_GL_MakeCurrent(gl_window_, gl_context_);
    ReleaseUIDrawerGraphics();
    ui_lists_.ReleaseGraphics();
    guest_draws_.ReleaseGraphics();
    output_.ReleaseGraphics();
    // With no frame remembered, WindowShows returns false and the next context gets a full paint.
    shown_frame_.reset();
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(gl_context_);
    gl_context_ = nullptr;
    gl_window_ = nullptr;
}

// The function runs even when there is no context; it must not count on one being current.
void GLPresenter::RunWithGraphicsContext(const std::function<void()>& function) {
    if (gl_context_ && gl_window_) SDL_GL_MakeCurrent(gl_window_, gl_context_);
    function();
}

// Everything between Begin and End is painted into the rectangle Begin returns, which may lie in
// an offscreen surface larger than the window.
void GLPresenter::PaintGuestFrame(const ui::GuestFrame& frame, uint32_t width, uint32_t height,
                                  PostEffect effect) {
    OutputSettings settings;
    settings.letterbox = FLAGS_present_letterbox_storage_().load();
    settings.effect = effect;
    settings.scale = resolution_scale_;
    const OutputPicture picture = output_.Begin(width, height, frame.width, frame.height, settings);
    glClearColor(frame.red, frame.green, frame.blue, frame.alpha);
    if (picture.Whole()) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        // glClear ignores the viewport, so without the scissor the frame's background colour would
        // also fill the black bars.
        glEnable(GL_SCISSOR_TEST);
        glScissor(picture.x, picture.y, GLsizei(picture.width), GLsizei(picture.height));
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ui_lists_.PaintBackdrop(frame, picture);
    // What the title drew itself comes between its backdrop and its UI lists.
    guest_draws_.Paint(frame, picture);
    ui_lists_.PaintLists(frame, picture);
    output_.End();
}

// True when a repaint would give the same image: same size, effect and letterboxing, and a frame
// that repeats the last one. The null check on shown_frame_ has to come before it is dereferenced
// at the end.
bool GLPresenter::WindowShows(const ui::GuestFrame& frame, uint32_t width, uint32_t height) {
    // Taken first: a window uncovered or resized shows nothing to be kept.
    const bool lost = TakeShownFrameLost();
    return !lost && shown_frame_ && shown_width_ == width && shown_height_ == height &&
           shown_effect_ == swap_post_effect_requested.load() &&
           shown_letterbox_ == FLAGS_present_letterbox_storage_().load() &&
           ui::FrameRepeats(frame, *shown_frame_);
}

// Returns false when nothing could be shown, as with no context or an empty window, and true both
// after a redraw and when the shown frame was kept.
bool GLPresenter::PaintFromUIThread() {
    const auto now = std::chrono::steady_clock::now();
    // A default time point marks the first call, which has no earlier one to measure from.
    if (last_paint_call_ != std::chrono::steady_clock::time_point{} &&
        now - last_paint_call_ >= std::chrono::seconds(1))
        TERN_CORE_LOG(debug, "GPU: the window stood still for {:.1f} s",
                      std::chrono::duration<double>(now - last_paint_call_).count());
    last_paint_call_ = now;
    if (!EnsureContext()) return false;
    if (SDL_GL_MakeCurrent(gl_window_, gl_context_) != 0) return false;
    int width = 0, height = 0;
    // The size in pixels, which on a high-density display can differ from the window's size in
    // screen units.
    SDL_GL_GetDrawableSize(gl_window_, &width, &height);
    if (width <= 0 || height <= 0) return false;
    // Held, not copied: the title may submit its next frame meanwhile.
    const uint64_t title_frames = guest_frame_count();
    const std::shared_ptr<const ui::GuestFrame> frame = shared_guest_frame();
    ui::UIDrawContext context{*this, uint32_t(width), uint32_t(height)};
    const bool drawers_paint = PrepareUIDrawers(context);
    // WindowShows stands first so that it runs on every paint and takes the lost mark; behind
    // drawers_paint it would be skipped whenever a drawer paints.
    if (!WindowShows(*frame, uint32_t(width), uint32_t(height)) || drawers_paint) {
        glViewport(0, 0, width, height);
        // The post effect asked for takes effect with this frame.
        const int32_t effect = swap_post_effect_requested.load();
        swap_post_effect_in_use.store(effect);
        shown_effect_ = effect;
        PaintGuestFrame(*frame, uint32_t(width), uint32_t(height), PostEffectOf(effect));
        CountRasterisedFrame();
        RecordFrameIfAsked(*frame);
        // Sharing ownership keeps this frame alive for the next comparison after the title has
        // moved on to another.
        shown_frame_ = frame;
        shown_width_ = uint32_t(width), shown_height_ = uint32_t(height);
        shown_letterbox_ = FLAGS_present_letterbox_storage_().load();
        // Drawn after output_.End(), which left the window bound with its whole area as the
        // viewport, so the drawers are not touched by the post effect or limited to the picture.
        DrawUIDrawers(context);
        const auto swap_start = std::chrono::steady_clock::now();
        // The back buffer's content is undefined after a swap, so a redraw always starts from the
        // whole frame.
        SDL_GL_SwapWindow(gl_window_);
        CountSwapTime(std::chrono::steady_clock::now() - swap_start);
    }
    // Painted or not, the window shows the frame.
    CountPaintedFrame();
    // Compared by address, so a newly submitted frame counts as new even if it repeats the last
    // one and nothing was redrawn.
    const bool painted_new = frame.get() != tallied_frame_;
    tallied_frame_ = frame.get();
    if (auto line = painted_tally_.Note(std::chrono::steady_clock::now(), title_frames, painted_new))
        TERN_CORE_LOG(info, "{}", *line);
    return true;
}

}  // namespace tern::gpu
