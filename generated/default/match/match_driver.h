#pragma once
// The fixed-step match driver: turns frame time into whole simulation steps,
// feeds each step its input frame (or a predicted one, corrected later by a
// rollback), takes the checkpoints and runs the self-check replay.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/title_function.h"

namespace title {

// Once per frame, with the frame time in seconds.
void StepMatchSimulation(Guest& g, GuestPtr<Match> match, float frame_time);
// One step's pass list over the 16-byte input frame at `frame`; `predicted` is
// nonzero for a predicted or replayed frame (the step is then not live).
void SimulateMatchStep(Guest& g, GuestPtr<Match> match, uint32_t frame, uint32_t predicted);
// The self-check replay: runs recorded frames at the step rate, verifying each.
void CatchUpMatchSteps(Guest& g, GuestPtr<Match> match, float frame_time);
void CheckpointMatchState(Guest& g, GuestPtr<Match> match);
// Puts a snapshot back: every registered block, the raw random state and each
// player's action object.
void RestoreRandomAndActions(Guest& g, GuestPtr<Match> match, uint32_t buffer);

}  // namespace title
