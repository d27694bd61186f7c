#pragma once
// Shows frames in the window through OpenGL: the guest frame (its clear
// colour, the backdrop of its UI lists, what the title drew, then the lists), then the UI drawers
// (the host's ImGui overlay), then a buffer swap. A frame that repeats the
// one the window shows, with no UI drawer to draw over it, is not painted
// again: the window keeps showing it.

#include <SDL2/SDL_video.h>

#include "plugins/terngpu-xenos/gl_guest_draw_painter.h"
#include "plugins/terngpu-xenos/gl_output_stage.h"
#include "plugins/terngpu-xenos/gl_ui_list_painter.h"
#include "plugins/terngpu-xenos/painted_frame_tally.h"
#include "runtime/ui/presenter.h"

namespace tern::gpu {

class GLPresenter final : public ui::Presenter {
  public:
    GLPresenter() = default;
    ~GLPresenter() override;

    bool SetWindowFromUIThread(ui::Window* window) override;
    bool PaintFromUIThread() override;
    ui::Window* window() const { return window_; }

  protected:
    void RunWithGraphicsContext(const std::function<void()>& function) override;

  private:
    bool EnsureContext();
    void DestroyContext();
    // The guest's frame over the drawable, through the output stage.
    void PaintGuestFrame(const ui::GuestFrame& frame, uint32_t width, uint32_t height, PostEffect effect);
    // Whether the window still shows `frame` at this size as the last paint left it.
    bool WindowShows(const ui::GuestFrame& frame, uint32_t width, uint32_t height);

    ui::Window* window_ = nullptr;
    SDL_Window* gl_window_ = nullptr;
    SDL_GLContext gl_context_ = nullptr;
    bool context_failed_ = false;
    GLUiListPainter ui_lists_;
    GLGuestDrawPainter guest_draws_;
    GLOutputStage output_;
    // What start-up settled (the internal resolution), read as the first context is made.
    bool start_up_read_ = false;
    uint32_t resolution_scale_ = 1;
    // The frame the last paint drew, and the drawable's size then.
    std::shared_ptr<const ui::GuestFrame> shown_frame_;
    uint32_t shown_width_ = 0, shown_height_ = 0;
    bool shown_letterbox_ = true;
    int32_t shown_effect_ = 0;
    // The title's frames painted against those handed over; the frame last
    // counted (compared, never followed).
    PaintedFrameTally painted_tally_;
    const ui::GuestFrame* tallied_frame_ = nullptr;
    // When the window last came to paint: a window held a second or more says so (debug).
    std::chrono::steady_clock::time_point last_paint_call_{};
};

}  // namespace tern::gpu
