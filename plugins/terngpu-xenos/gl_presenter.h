#pragma once
// Shows frames in the window through OpenGL: the guest frame (its clear
// colour, the backdrop of its UI lists, what the title drew, then the lists), then the UI drawers
// (the host's ImGui overlay), then a buffer swap. A frame that repeats the
// one the window shows, with no UI drawer to draw over it, is not painted
// again: the window keeps showing it.

#include <SDL2/SDL_video.h>

#include "plugins/terngpu-xenos/gl_guest_draw_painter.h"
#include "plugins/terngpu-xenos/gl_ui_list_painter.h"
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
    // The guest's frame over the whole drawable.
    void PaintGuestFrame(const ui::GuestFrame& frame, uint32_t width, uint32_t height);
    // Whether the window still shows `frame` at this size as the last paint left it.
    bool WindowShows(const ui::GuestFrame& frame, uint32_t width, uint32_t height);

    ui::Window* window_ = nullptr;
    SDL_Window* gl_window_ = nullptr;
    SDL_GLContext gl_context_ = nullptr;
    bool context_failed_ = false;
    GLUiListPainter ui_lists_;
    GLGuestDrawPainter guest_draws_;
    // The frame the last paint drew, and the drawable's size then.
    std::shared_ptr<const ui::GuestFrame> shown_frame_;
    uint32_t shown_width_ = 0, shown_height_ = 0;
};

}  // namespace tern::gpu
