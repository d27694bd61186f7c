#pragma once
// The pieces of the computer player's step (UpdatePlayerController): the
// timed actions and the movement toward the target, each proposing the point
// the body should reach this step.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// Advances the first running timed action and writes its point into `wanted`;
// false (nothing written) when none runs. `working`: the position of the step;
// `holds_ball`: the ball byte as the step read it before any action ran.
bool RunControllerTimedAction(Guest& g, GuestPtr<PlayerController> controller, GuestPtr<be<float>> working,
                              GuestPtr<be<float>> wanted, uint8_t holds_ball);

// Walks toward the target (after a running target sequence has rewritten it)
// and writes the point of this step into `wanted`. `working` may be advanced
// by the diagonal part; `start` is the position at the start of the step.
void MoveControllerTowardTarget(Guest& g, GuestPtr<PlayerController> controller, GuestPtr<be<float>> working,
                                GuestPtr<be<float>> start, GuestPtr<be<float>> wanted);

namespace controller_step {

// Takes one step off a countdown; true when this leaves it at or below the origin.
bool CountDown(be<float>& countdown);
// The state becomes `state` unless it already is.
inline void EnterStateOnce(GuestPtr<PlayerController> c, int32_t state) {
    if (c->state_word != state) c->state_word = state;
}

}  // namespace controller_step

}  // namespace title
