#pragma once
// The ball holder's methods: a per-step drive that waits, counts a planned
// shot down, passes to a free teammate who is in action code 15, and
// otherwise re-picks one of three drive lanes whenever its move timer runs
// out; and the reset of that move timer.

#include "generated/default/sim/player_action.h"
#include "generated/default/title_function.h"

namespace title {

void StepBallHolder(Guest& g, GuestPtr<PlayerActionState> state);
// Puts the move timer back to zero when it lies outside 0 to OPEN_TIMER.
void ResetBallHolderMoveTimer(Guest& g, GuestPtr<PlayerActionState> state);

}  // namespace title
