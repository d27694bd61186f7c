#include "generated/default/ui/ui_tree_walks.h"

#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/ui_system.h"

namespace title {

namespace {

constexpr uint8_t kTreeUsers = 4;

bool TreeHoldsUser(uint8_t user) {
    for (uint32_t layer = 0; layer < kUiLayerCount; ++layer) {
        const uint32_t element = UiLayerEntry(layer);
        if (element && xui::UiContainsUserFocus(element, user)) return true;
    }
    return false;
}

}  // namespace

uint32_t WalkUiTreeA(Guest& g, uint8_t user) {
    ScopedFrontEndLock guard(g);
    if (!guard.held()) return 0;
    if (user != kEveryTreeUser) return user < kTreeUsers && TreeHoldsUser(user) ? 1 : 0;
    for (uint8_t u = 0; u < kTreeUsers; ++u) {
        if (TreeHoldsUser(u)) return 1;
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(WalkUiTreeA);

// What this walk does to the elements it passes is not known beyond its
// caller's use; it gives no result. Every caller either keeps the user's focus
// (a joining player goes on choosing with it) or sets it again at once, so the
// least form changes nothing.
void WalkUiTreeB(Guest&, uint8_t) {}
TITLE_FUNCTION_SYNTHETIC(WalkUiTreeB);

// Closes what belongs to the user in the tree. Besides its live focus (which
// every caller keeps or sets again at once), what a user has in the tree is the
// focus each scene keeps for it to give back on a return: those are closed, so
// a scene the user comes back to starts from its initial focus.
void WalkUiTreeC(Guest& g, uint8_t user) {
    ScopedFrontEndLock guard(g);
    if (!guard.held()) return;
    if (user >= kTreeUsers && user != kEveryTreeUser) return;
    for (uint32_t layer = 0; layer < kUiLayerCount; ++layer) {
        if (const uint32_t element = UiLayerEntry(layer)) xui::UiForgetKeptFocus(element, user);
    }
}
TITLE_FUNCTION_SYNTHETIC(WalkUiTreeC);

}  // namespace title
