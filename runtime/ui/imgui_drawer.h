#pragma once
// Dear ImGui over a window: the drawer feeds the window's events to ImGui and,
// as one of the presenter's UI drawers, runs one ImGui frame per paint in
// which every shown dialog draws; the result is rendered through OpenGL into
// the presenter's frame.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/ui/presenter.h"

namespace tern::ui {

class ImGuiDialog;
class ImmediateDrawer;
class Window;

// The runtime's look of its own dialogs, handed to the style hook.
struct Style {
    float font_size = 13.0f;
    float scale = 1.0f;
};

class ImGuiDrawer final : public UIDrawer {
  public:
    using FontHook = std::function<void(ImFontAtlas&)>;
    using StyleHook = std::function<void(ImGuiStyle&, const Style&)>;

    // order: where the drawer draws among the presenter's UI drawers.
    ImGuiDrawer(Window* window, size_t order, FontHook font_hook = {}, StyleHook style_hook = {});
    ~ImGuiDrawer() override;
    ImGuiDrawer(const ImGuiDrawer&) = delete;
    ImGuiDrawer& operator=(const ImGuiDrawer&) = delete;

    Window* window() const { return window_; }
    ImGuiContext* context() const { return context_; }
    // The drawer's input state (WantCaptureMouse and the like); readable from any thread.
    ImGuiIO& GetIO();

    Presenter* presenter() const { return presenter_; }
    void SetPresenter(Presenter* presenter);
    ImmediateDrawer* immediate_drawer() const { return immediate_drawer_; }
    void SetImmediateDrawer(ImmediateDrawer* drawer) { immediate_drawer_ = drawer; }

    // Shown dialogs draw in the order they were added.
    void AddDialog(ImGuiDialog* dialog);
    void RemoveDialog(ImGuiDialog* dialog);
    bool HasDialog(const ImGuiDialog* dialog) const;
    size_t dialog_count() const { return dialogs_.size(); }
    uint64_t frame_count() const { return frame_count_; }

    bool PrepareDraw(UIDrawContext& context) override;
    void Draw(UIDrawContext& context) override;
    void ReleaseGraphics() override;

  private:
    Window* window_;
    size_t order_;
    ImGuiContext* context_ = nullptr;
    Presenter* presenter_ = nullptr;
    ImmediateDrawer* immediate_drawer_ = nullptr;
    uint64_t native_handler_id_ = 0;
    bool platform_ready_ = false;
    bool renderer_ready_ = false;
    uint64_t frame_count_ = 0;
    // An ImGui frame made ready for the coming Draw; whether it draws
    // nothing, and whether the last Draw drew nothing.
    bool prepared_ = false;
    bool prepared_empty_ = false;
    bool drew_nothing_ = false;
    std::vector<ImGuiDialog*> dialogs_;
};

class ImGuiDialog {
  public:
    explicit ImGuiDialog(ImGuiDrawer* drawer) : imgui_drawer_(drawer) {}
    virtual ~ImGuiDialog();
    ImGuiDialog(const ImGuiDialog&) = delete;
    ImGuiDialog& operator=(const ImGuiDialog&) = delete;

    ImGuiDrawer* imgui_drawer() const { return imgui_drawer_; }
    void Draw(ImGuiIO& io) { OnDraw(io); }

  protected:
    friend class ImGuiDrawer;
    // When the drawer starts and stops showing the dialog.
    virtual void OnShow() {}
    virtual void OnClose() {}
    virtual void OnDraw(ImGuiIO& io) { (void)io; }

  private:
    ImGuiDrawer* imgui_drawer_;
};

}  // namespace tern::ui
