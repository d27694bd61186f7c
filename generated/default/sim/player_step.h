#pragma once
// The once-per-step update of a player and the bookkeeping passes it runs
// while play is on: its countdown, its rule clocks and sprint meter, the
// loose-ball pickup, the contest of a ball in flight and the foul roll. Also
// the lane exit a play routine asks for.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// `frame` is the guest address of the step's 16-byte input frame.
void UpdatePlayerStep(Guest& g, GuestPtr<Player> player, uint32_t frame);
// Runs the player's step countdown (+100); at its expiry a holder's action
// ends and the ball is credited at the rim.
void UpdatePlayerCountdown(Guest& g, GuestPtr<Player> player);
// Up to two draws: the lead roll (only for a side ahead), then the outcome.
void ContestBallInFlight(Guest& g, GuestPtr<Player> player);
// 1 for a foul; draws once, and only while the foul option is on.
uint32_t RollFoulChance(Guest& g, uint32_t unused, GuestPtr<Player> player, GuestPtr<Player> other);

void UpdatePlayerTimers(Guest& g, GuestPtr<Player> player);
void TryPickUpLooseBall(Guest& g, GuestPtr<Player> player);

// Where the player steps to leave the lane by the shortest clear way, into
// `out`; his own position when he is outside the lanes or every way is shut.
uint32_t FindLaneExitPoint(Guest& g, GuestPtr<be<float>> out, GuestPtr<Player> player);

}  // namespace title
