/*
 * Tells, under the front-end lock, whether focus lies below a UI layer, whichever user is asked
 * about, and gives 0 when the lock is not held; the two other walks do nothing.
 */
#include "generated/default/ui/ui_tree_walks_standin.h"

#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/ui_system.h"

namespace title {

uint32_t WalkUiTreeA(Guest& g, uint8_t) {
    ScopedFrontEndLock guard(g);
    if (!guard.held()) return 0;
    for (uint32_t layer = 0; layer < kUiLayerCount; ++layer) {
        if (const uint32_t element = UiLayerEntry(layer); element && xui::UiContainsFocus(element)) return 1;
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(WalkUiTreeA);

void WalkUiTreeB(Guest&, uint8_t) {}
TITLE_FUNCTION_SYNTHETIC(WalkUiTreeB);

void WalkUiTreeC(Guest&, uint8_t) {}
TITLE_FUNCTION_SYNTHETIC(WalkUiTreeC);

}  // namespace title
