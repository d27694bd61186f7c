#pragma once
// What paints a window: the graphics system's presenter shows the guest's
// frame (its picture, then the title UI lists it carries) and then the UI
// drawers (the ImGui drawer and the like) over it.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/ui/guest_draw_list.h"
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
    // Before a paint, on the UI thread: gets this paint's drawing ready, and
    // answers whether it needs the window painted. False only when it would
    // draw nothing, and drew nothing at its last Draw: a frame that repeats
    // the one the window shows then needs no paint for this drawer's sake.
    virtual bool PrepareDraw(UIDrawContext& context) {
        (void)context;
        return true;
    }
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
    // What the title drew between its last two Presents; null when nothing was recorded.
    std::shared_ptr<const GuestDrawList> draws;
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
    // lists come before those. A frame without draws keeps the last frame's.
    void SubmitGuestFrame(GuestFrame frame);
    // The latest frame, shared: the painting thread holds it while it paints,
    // and a frame submitted meanwhile replaces it without waiting and without
    // copying either (the lock guards only the pointer).
    std::shared_ptr<const GuestFrame> shared_guest_frame() const;
    // A copy of the latest frame.
    GuestFrame guest_frame() const;
    uint64_t guest_frame_count() const { return guest_frame_count_.load(); }
    // Frames shown in the window; of them, the ones painted anew (a still
    // screen stays shown without being painted again).
    uint64_t painted_frame_count() const { return painted_frame_count_.load(); }
    uint64_t rasterised_frame_count() const { return rasterised_frame_count_.load(); }
    // Time spent handing painted frames to the window (the buffer swap, with
    // whatever rasterising it waits for), in all: what the frame benchmark
    // tells apart from the paint itself.
    uint64_t swap_nanoseconds() const { return swap_nanoseconds_.load(); }
    // From the UI thread: the window lost what it showed (uncovered, resized,
    // restored), so the next paint paints even a frame that repeats.
    void InvalidateShownFrame() { shown_frame_lost_ = true; }

    // The post effect applied when the frame is shown (0 none, 1 FXAA, 2 FXAA
    // extreme): the one asked for and the one in use, written by the host.
    std::atomic<int32_t> swap_post_effect_requested{0};
    std::atomic<int32_t> swap_post_effect_in_use{0};

  protected:
    // Runs the function with the presenter's graphics context current, when it has one.
    virtual void RunWithGraphicsContext(const std::function<void()>& function) { function(); }
    void ReleaseUIDrawerGraphics();
    // Asks every UI drawer to get ready; true when any needs the window painted.
    bool PrepareUIDrawers(UIDrawContext& context);
    void DrawUIDrawers(UIDrawContext& context);
    // Whether the window lost what it showed since the last call.
    bool TakeShownFrameLost() { return shown_frame_lost_.exchange(false); }
    void CountPaintedFrame() { ++painted_frame_count_; }
    void CountRasterisedFrame() { ++rasterised_frame_count_; }
    void CountSwapTime(std::chrono::nanoseconds spent) { swap_nanoseconds_ += uint64_t(spent.count()); }

  private:
    std::vector<std::pair<size_t, UIDrawer*>> ui_drawers_;
    mutable std::mutex frame_mutex_;
    std::shared_ptr<const GuestFrame> guest_frame_ = std::make_shared<const GuestFrame>();
    std::vector<UiDrawList> pending_ui_lists_;
    std::atomic<uint64_t> guest_frame_count_{0};
    std::atomic<uint64_t> painted_frame_count_{0};
    std::atomic<uint64_t> rasterised_frame_count_{0};
    std::atomic<uint64_t> swap_nanoseconds_{0};
    std::atomic<bool> shown_frame_lost_{false};
};

}  // namespace tern::ui
