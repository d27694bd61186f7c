#pragma once
// Shows frames in the window through OpenGL: the guest frame's clear colour,
// then the UI drawers (the host's ImGui overlay), then a buffer swap.

#include <SDL2/SDL_video.h>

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

    ui::Window* window_ = nullptr;
    SDL_Window* gl_window_ = nullptr;
    SDL_GLContext gl_context_ = nullptr;
    bool context_failed_ = false;
};

}  // namespace tern::gpu
