#pragma once
// The two operations of the online manager that the front end's UI mode
// set-up calls: a stats session left over from the last set-up is left, and
// the user the mode scene was built for opens a new one.

#include <cstdint>

#include "generated/default/online/online_manager.h"
#include "generated/default/title_function.h"

namespace title {

// Called when the manager's state word is not 0: leaves a stats-only session
// (the manager's LeaveStatsSession operation; any other state is left alone).
void OnlineManagerUiModeHook(Guest& g, OnlineManagerPtr manager);
// Called once the mode scene is built, with the manager's user word u and the
// mask 1 << u: the manager's StartStatsSession operation.
void OnlineManagerUserMaskHook(Guest& g, OnlineManagerPtr manager, uint32_t user, uint32_t mask);

}  // namespace title
