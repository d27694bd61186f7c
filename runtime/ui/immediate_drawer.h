#pragma once
// The graphics system's drawer of simple textured quads; the ImGui drawer
// and the framework dialogs are given one alongside the presenter.

namespace tern::ui {

class Presenter;

class ImmediateDrawer {
  public:
    virtual ~ImmediateDrawer() = default;
    Presenter* presenter() const { return presenter_; }
    virtual void SetPresenter(Presenter* presenter) { presenter_ = presenter; }

  private:
    Presenter* presenter_ = nullptr;
};

}  // namespace tern::ui
