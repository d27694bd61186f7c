/*
 * Connects the application's mode state to the UI manager: one function stores the mode, one
 * resets the front end, and RunFrame serves a deferred set-up request.
 */
#include "generated/default/app/ui_mode_standins.h"

#include "generated/default/ui/side_rosters.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"

namespace title {

void RefreshUserSlotsFromUi(Guest&, uint32_t app, uint32_t mode) {
    // Subtracting kTitleApp turns the absolute address into the offset 0x9c, so the store follows
    // whichever `app` was passed.
    Store32(app + (kTitleAppModeWord - kTitleApp), mode);
}
TITLE_FUNCTION_SYNTHETIC(RefreshUserSlotsFromUi);

void ResetAppFrontEnd(Guest& g, uint32_t) {
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (!manager) return;
    manager->pending_roster[0] = 0;
    manager->pending_roster[1] = 0;
    ReleaseFrontEndEntries(g, manager);
    if (manager->versus_flag != 0 && manager->entry_pending != 0) SelectFrontEndEntry(g, manager);
}
TITLE_FUNCTION_SYNTHETIC(ResetAppFrontEnd);

void RunFrame(Guest& g) {
    if (Load8(kTitleAppUiModeRequest) == 0) return;
    // Cleared before the set-up runs, so a request raised during it survives for a later call;
    // without a manager the request is dropped.
    Store8(kTitleAppUiModeRequest, 0);
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (!manager) return;
    const uint32_t init = GuestAddressOf<&InitUiManagerMode>();
    if (manager->mode_flag == 0) {
        CallGuest(g, init, manager.address(), 0u, uint32_t(kNoController), 0u);
    } else {
        CallGuest(g, init, manager.address(), uint32_t(manager->mode_flag), int32_t(manager->mode_value), 0u);
    }
}
TITLE_FUNCTION(0x820d08c0, RunFrame);

}  // namespace title
