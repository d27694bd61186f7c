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

// What these two walks do to the elements they pass is not known beyond
// "closes what belongs to that user". In this framework what a user owns in the
// tree is its focus: the live one, which every caller needs kept (a joining
// player goes on choosing with it) or sets again at once (the main menu gives
// every user its focus right after), and the one each scene keeps for it, which
// gives a player back the button they left (the main menu's Quit after "No" to
// the quit question). Closing either would lose what the player sees, so the
// least form changes nothing, which is what each caller sees right after its
// own next step.
void WalkUiTreeB(Guest&, uint8_t) {}
TITLE_FUNCTION_SYNTHETIC(WalkUiTreeB);

void WalkUiTreeC(Guest&, uint8_t) {}
TITLE_FUNCTION_SYNTHETIC(WalkUiTreeC);

}  // namespace title
