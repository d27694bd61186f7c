#pragma once
// Small ball routines: the rebound and the loose ball sent toward a random
// player, the shot's success roll, the ballistic prediction of the ball, the
// low-ball test and the vector division.

#include <cstdint>

#include "generated/default/sim/ball_record.h"
#include "generated/default/title_function.h"

namespace title {

// Two draws: the speed factor, then the player.
void ReboundBallToRandomPlayer(Guest& g, GuestPtr<Ball> ball);
// One to twenty-one draws until a player far enough along x is found.
void SendBallToRandomPlayer(Guest& g, GuestPtr<Ball> ball);
void ApplyMatchPlayStateChange(Guest& g);
// One draw; stores whether the shot goes in and the chance.
void RollShotSuccess(Guest& g, GuestPtr<Ball> ball, float chance);
// Where the ball is after `time`: a held ball stays where it is.
uint32_t PredictBallPosition(Guest& g, GuestPtr<be<float>> out, GuestPtr<Ball> ball, float time);
uint32_t IsLooseBallLow(Guest& g, GuestPtr<Ball> ball);
// out = in x (unit / divisor); a zero divisor is reported and gives zeros.
// out and in may be the same record.
void DivideVector3(Guest& g, GuestPtr<be<float>> out, GuestPtr<be<float>> in, GuestPtr<be<float>> divisor);

}  // namespace title
