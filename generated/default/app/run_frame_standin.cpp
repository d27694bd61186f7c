/*
 * Serves a waiting UI-mode request, clearing its byte before InitUiManagerMode runs so that a
 * request posted during the set-up stays for the next call.
 */
#include "generated/default/app/run_frame_standin.h"

#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"

namespace title {

void RunFrame(Guest& g) {
    if (Load8(kTitleAppUiModeRequest) == 0) return;
    Store8(kTitleAppUiModeRequest, 0);
    GuestPtr<UiManager> manager = GetUiManager(g);
    // The request is already cleared, so without a manager it is dropped.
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
