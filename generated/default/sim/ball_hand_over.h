#pragma once
// The holder hands the ball to a teammate (a chosen pass, a pass into the
// teammate's move, a throw toward the rim for a teammate in the air), and the
// stick turned into a direction test.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// Nothing happens while the passer is in the air.
void HandBallToReceiver(Guest& g, GuestPtr<Player> passer, GuestPtr<Player> receiver);
// 0 when the passer is in the air or no lead pass was launched; the passer
// then keeps the ball, its controller and its action.
uint32_t HandBallToTimedReceiver(Guest& g, GuestPtr<Player> passer, GuestPtr<Player> receiver);
// Throws toward the rim and leaves the passer as it is.
void HandBallToAirborneReceiver(Guest& g, GuestPtr<Player> passer, GuestPtr<Player> receiver);
// cos(angle - k) x b + sin(angle - k) x a.
float ProjectStickOnAngle(Guest& g, uint32_t player, float a, float b, float angle);
// 0 ahead of the line, 1 behind it; on it, by the side of the court the player stands on.
uint32_t ClassifyStickProjection(Guest& g, GuestPtr<Player> player, float projection);
void SetPlayerVector104(Guest& g, GuestPtr<Player> player, GuestPtr<be<uint32_t>> words);

}  // namespace title
