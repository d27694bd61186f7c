#pragma once
// What paints a window: the graphics system's presenter shows the guest's
// frame (its picture, then the title UI lists it carries) and then the UI
// drawers (the ImGui drawer and the like) over it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "runtime/ui/ui_draw_list.h"

namespace tern::ui {

class Presenter;
class Window;

struct UIDrawContext {
    Presenter& presenter;
    uint32_t width;
    uint32_t height;
};

class UIDrawer {
  public:
    virtual ~UIDrawer() = default;
    // Draws into the frame being painted, on the UI thread.
    virtual void Draw(UIDrawContext& context) = 0;
    // The presenter's graphics context is about to go away (or the drawer
    // leaves it): free what was made in it. Runs with that context current.
    virtual void ReleaseGraphics() {}
};

// The picture the guest asked for in its last Present.
struct GuestFrame {
    // Clear colour, components 0..1.
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;
    uint32_t width = 0;
    uint32_t height = 0;
    // The title UI lists handed over since the Present before, in the order
    // they were drawn; each is drawn over the ones before it.
    std::vector<UiDrawList> ui_lists;
};

class Presenter {
  public:
    virtual ~Presenter() = default;

    // The window this presenter paints, null to detach; called by Window::SetPresenter.
    virtual bool SetWindowFromUIThread(Window* window) = 0;
    // Paints and shows one frame of the window; false when nothing could be shown.
    virtual bool PaintFromUIThread() = 0;

    // UI drawers draw in ascending order value, after the guest frame.
    void AddUIDrawerFromUIThread(UIDrawer* drawer, size_t order);
    void RemoveUIDrawerFromUIThread(UIDrawer* drawer);

    // Lists one frame keeps at most; past it the oldest are let go.
    static constexpr size_t kMaxUiListsPerFrame = 64;

    // From any thread: a title UI list drawn for the frame being made. It
    // joins that frame when the frame is submitted.
    void SubmitUiList(UiDrawList list);
    // From any thread: the guest's latest frame, shown at the next paint. It
    // takes the UI lists submitted since the previous frame; the frame's own
    // lists come before those.
    void SubmitGuestFrame(GuestFrame frame);
    GuestFrame guest_frame() const;
    uint64_t guest_frame_count() const { return guest_frame_count_.load(); }
    uint64_t painted_frame_count() const { return painted_frame_count_.load(); }

    // The post effect applied when the frame is shown (0 none, 1 FXAA, 2 FXAA
    // extreme): the one asked for and the one in use, written by the host.
    std::atomic<int32_t> swap_post_effect_requested{0};
    std::atomic<int32_t> swap_post_effect_in_use{0};

  protected:
    // Runs the function with the presenter's graphics context current, when it has one.
    virtual void RunWithGraphicsContext(const std::function<void()>& function) { function(); }
    void ReleaseUIDrawerGraphics();
    void DrawUIDrawers(UIDrawContext& context);
    void CountPaintedFrame() { ++painted_frame_count_; }

  private:
    std::vector<std::pair<size_t, UIDrawer*>> ui_drawers_;
    mutable std::mutex frame_mutex_;
    GuestFrame guest_frame_;
    std::vector<UiDrawList> pending_ui_lists_;
    std::atomic<uint64_t> guest_frame_count_{0};
    std::atomic<uint64_t> painted_frame_count_{0};
};

}  // namespace tern::ui
