#pragma once
// Draws the title UI framework's latest draw list over the guest frame, as one
// of the presenter's UI drawers: a Dear ImGui draw list of its own, rendered
// through OpenGL before the host's overlay. The list may be handed over from
// any thread; drawing happens on the UI thread at the next paint.

#include <cstddef>
#include <memory>
#include <mutex>

#include "runtime/ui/presenter.h"
#include "runtime/ui/ui_draw_list.h"

namespace tern::ui {

class UiListDrawer final : public UIDrawer {
  public:
    // Drawn before the host's ImGui overlay (which draws at 64 and later).
    static constexpr size_t kOrder = 16;

    UiListDrawer();
    ~UiListDrawer() override;
    UiListDrawer(const UiListDrawer&) = delete;
    UiListDrawer& operator=(const UiListDrawer&) = delete;

    // From any thread: the list shown from the next paint on.
    void Submit(UiDrawList list);
    uint64_t submitted_count() const;
    uint64_t drawn_count() const;

    void Draw(UIDrawContext& context) override;
    void ReleaseGraphics() override;

  private:
    struct Backend;
    std::unique_ptr<Backend> backend_;
    mutable std::mutex mutex_;
    UiDrawList list_;
    uint64_t submitted_ = 0;
    uint64_t drawn_ = 0;
};

}  // namespace tern::ui
