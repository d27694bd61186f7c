#pragma once
// The flat copy of the play state the presentation draws, rewritten at the end
// of every step.

#include "generated/default/snapshots/play_state.h"
#include "generated/default/title_function.h"

namespace title {

void UpdatePlayStateSummary(Guest& g, GuestPtr<PlayState> play_state);

}  // namespace title
