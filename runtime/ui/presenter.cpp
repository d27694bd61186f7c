#include "runtime/ui/presenter.h"

#include <algorithm>
#include <utility>

namespace tern::ui {

void Presenter::AddUIDrawerFromUIThread(UIDrawer* drawer, size_t order) {
    if (!drawer) return;
    RemoveUIDrawerFromUIThread(drawer);
    auto at = std::upper_bound(ui_drawers_.begin(), ui_drawers_.end(), order,
                               [](size_t value, const auto& entry) { return value < entry.first; });
    ui_drawers_.insert(at, {order, drawer});
}

void Presenter::RemoveUIDrawerFromUIThread(UIDrawer* drawer) {
    bool present = std::any_of(ui_drawers_.begin(), ui_drawers_.end(),
                               [drawer](const auto& e) { return e.second == drawer; });
    if (present) RunWithGraphicsContext([drawer] { drawer->ReleaseGraphics(); });
    std::erase_if(ui_drawers_, [drawer](const auto& entry) { return entry.second == drawer; });
}

void Presenter::SubmitUiList(UiDrawList list) {
    std::lock_guard lock(frame_mutex_);
    // A title that draws its UI and never presents must not pile lists up.
    if (pending_ui_lists_.size() >= kMaxUiListsPerFrame) pending_ui_lists_.erase(pending_ui_lists_.begin());
    pending_ui_lists_.push_back(std::move(list));
}

void Presenter::SubmitGuestFrame(GuestFrame frame) {
    std::vector<UiDrawList> lists;
    {
        std::lock_guard lock(frame_mutex_);
        lists.swap(pending_ui_lists_);
        // A frame that recorded nothing (a Present with nothing resolved, while
        // the title waits for a loader) shows the front buffer as the last
        // frame left it: that frame's draws again.
        if (!frame.draws) frame.draws = guest_frame_->draws;
    }
    for (UiDrawList& list : lists) frame.ui_lists.push_back(std::move(list));
    auto shared = std::make_shared<const GuestFrame>(std::move(frame));
    std::shared_ptr<const GuestFrame> replaced;
    {
        std::lock_guard lock(frame_mutex_);
        replaced = std::exchange(guest_frame_, std::move(shared));
    }
    // The frame replaced is freed here, outside the lock, unless a paint still holds it.
    replaced.reset();
    ++guest_frame_count_;
}

std::shared_ptr<const GuestFrame> Presenter::shared_guest_frame() const {
    std::lock_guard lock(frame_mutex_);
    return guest_frame_;
}

GuestFrame Presenter::guest_frame() const { return *shared_guest_frame(); }

void Presenter::ReleaseUIDrawerGraphics() {
    for (const auto& [order, drawer] : ui_drawers_) drawer->ReleaseGraphics();
}

bool Presenter::PrepareUIDrawers(UIDrawContext& context) {
    bool paint = false;
    // Every drawer gets ready, whatever the ones before answered.
    for (const auto& [order, drawer] : ui_drawers_) paint = drawer->PrepareDraw(context) || paint;
    return paint;
}

void Presenter::DrawUIDrawers(UIDrawContext& context) {
    // A drawer may remove itself or another while drawing.
    auto drawers = ui_drawers_;
    for (const auto& [order, drawer] : drawers) {
        if (std::any_of(ui_drawers_.begin(), ui_drawers_.end(),
                        [d = drawer](const auto& e) { return e.second == d; })) {
            drawer->Draw(context);
        }
    }
}

}  // namespace tern::ui
