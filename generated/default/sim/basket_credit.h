#pragma once
// The routines that close a scoring action of the ball: the basket's credit
// and cues, the countdown release that credits two points and rests the ball
// at the rim, and the scorer cue the match fires.

#include <cstdint>

#include "generated/default/sim/ball_record.h"
#include "generated/default/title_function.h"

namespace title {

// With `quiet` set only the scorer cue fires.
void ScoreBasket(Guest& g, GuestPtr<Ball> ball, uint32_t quiet);
// Only in live play (phase 3 with the clock running). With `check` set a
// holder that is not in a kind 1-3 move leaves a ten-step dead ball.
void ReleaseBallOnCountdown(Guest& g, GuestPtr<Ball> ball, uint32_t check);
void FireShotCue(Guest& g, GuestPtr<Ball> ball);
void ScoreBasketWithCues(Guest& g, GuestPtr<Ball> ball);

}  // namespace title
