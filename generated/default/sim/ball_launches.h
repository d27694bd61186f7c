#pragma once
// Launches put the ball in flight: passes toward a receiving player (plain,
// low-arc, high-arc, the pass to a player and the lead pass into its move,
// with the choice among the first three), the throw at the rim and the shot.
// They only set the Ball's velocity, receiver, flags and count-downs; the ball
// update moves it.

#include <cstdint>

#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

void LaunchPassPlainArc(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> receiver);
void LaunchPassLowArc(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> receiver);
void LaunchPassHighArc(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> receiver);
void LaunchPassToPlayer(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> receiver);
// 0 when the receiver's controller runs no timed move and nothing was launched.
uint32_t LaunchLeadPass(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> receiver, uint32_t follow_up);
// Plain, low-arc or high-arc by the opponents near the lane and the receiver.
void ChoosePassLaunch(Guest& g, GuestPtr<Ball> ball, GuestPtr<Player> receiver, uint32_t follow_up);

// The receiver argument is not read.
void LaunchBallAtRim(Guest& g, GuestPtr<Ball> ball, uint32_t receiver, uint32_t follow_up);
void LaunchShot(Guest& g, GuestPtr<Ball> ball);

}  // namespace title
