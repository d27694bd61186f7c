#pragma once
// Ball events turned into presentation: a scoring play and a counted recovery
// update the players' statistics and fire their cues, and the ball-event
// chooser fires an event's cues, plays its clip, may spawn an overlay and
// keeps the holder's team counters. Awards go to the ball holder's side.
// All are gated by the feed guard.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// `assister` -1 for none; `points` 1, 2 or 3 fires that cue, any other none.
void RecordScoreAndFireCue(Guest& g, int32_t scorer, int32_t assister, int32_t points);
void RecordReboundAndFireCue(Guest& g, uint8_t count, int32_t player);
// Events 0 to 6; any other only runs the counter checks.
void ChooseAndFireMatchCue(Guest& g, int32_t event);

}  // namespace title
