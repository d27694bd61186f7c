#pragma once
// Cues chosen from match state rather than owned: the announcement of a play
// rule code (with its overlay panel), and the cues that follow the side
// levels, the period and the clock. All are gated by the feed guard.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Codes 1 to 13; 4 and 5 announce nothing, 12 is announced like 7.
void FireMatchCueFromTable(Guest& g, int32_t code);
// The level-state cue, then the high-level, late or early cue.
void FireLevelStateCue(Guest& g);
void FireLevelStateCueIfLive(Guest& g);
void FireLevelCue(Guest& g);
// Fires a change cue by `kind` with the chance `percent`, and schedules the
// delayed cue when the low byte of `schedule` is set. 1 when it fired.
int32_t FireLevelChangeCue(Guest& g, int32_t kind, int32_t percent, uint32_t schedule);

}  // namespace title
