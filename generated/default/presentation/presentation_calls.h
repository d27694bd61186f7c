#pragma once
// The presentation feed's calls into other subsystems that are reached through
// their guest entries, so a later body (or a test's fake) serves every caller.

#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/ui/hud_entry_points.h"

namespace title::presentation_calls {

inline constexpr uint32_t kGetTimedValue = 0x8220c818;

// The value field of a timed record; on the PlayState, the period clock.
inline float GetTimedValue(Guest& g, uint32_t record) { return CallGuest<float>(g, kGetTimedValue, record); }

inline void ShowHudPanelForCue(Guest& g, uint32_t manager, uint32_t panel) {
    CallGuest(g, GuestAddressOf<&::title::ShowHudPanelForCue>(), manager, panel);
}

}  // namespace title::presentation_calls
