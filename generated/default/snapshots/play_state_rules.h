#pragma once
// The timed side of the play state, run once per fixed step: the lead-in, the
// game clock, the phase-6 transitions with their reports, the start of each
// period, the end of the match and the stoppages the rules impose.

#include <cstdint>

#include "generated/default/snapshots/play_state.h"

namespace title {

inline constexpr int32_t kNoStandout = -1;

void UpdatePlayStateRules(Guest& g, GuestPtr<PlayState> play_state);
void BeginNextPeriod(Guest& g, GuestPtr<PlayState> play_state);
void FinishMatch(Guest& g, GuestPtr<PlayState> play_state);
// The winning side's standout player index (0 to 19), or kNoStandout when
// no player of that side scored.
int32_t PickStandoutPlayer(Guest& g, GuestPtr<PlayState> play_state);

}  // namespace title
