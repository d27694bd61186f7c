/*
 * Forwards each front-end hook to the online manager through a virtual slot; with a null manager
 * both hooks do nothing, so no session is touched.
 */
#include "generated/default/online/online_ui_hooks.h"

namespace title {

void OnlineManagerUiModeHook(Guest& g, OnlineManagerPtr manager) {
    if (manager) CallVirtual(g, manager.address(), kLeaveStatsSessionSlot);
}
TITLE_FUNCTION_SYNTHETIC(OnlineManagerUiModeHook);

void OnlineManagerUserMaskHook(Guest& g, OnlineManagerPtr manager, uint32_t user, uint32_t mask) {
    if (manager) CallVirtual(g, manager.address(), kStartStatsSessionSlot, user, mask);
}
TITLE_FUNCTION_SYNTHETIC(OnlineManagerUserMaskHook);

}  // namespace title
