#pragma once
// Two pairs of action-state methods. Wander: clear the counters, then send
// the owner to a random point of a court region once per countdown of 30 to
// 49 steps (and hand it to the ball handler's code once it holds the ball).
// Ball-side follow: keep the owner in a band ahead of or behind the ball in x
// and near a y target that trails the ball's y.

#include "generated/default/sim/player_action.h"
#include "generated/default/title_function.h"

namespace title {

void ClearWanderCounters(Guest& g, GuestPtr<PlayerActionState> state);
void StepWander(Guest& g, GuestPtr<PlayerActionState> state);
void InitBallSideFollow(Guest& g, GuestPtr<PlayerActionState> state);
void StepBallSideFollow(Guest& g, GuestPtr<PlayerActionState> state);

namespace wander {
// Candidate points StepWander draws before it gives up for this countdown.
inline constexpr int32_t kMaxCandidates = 64;
}  // namespace wander

}  // namespace title
