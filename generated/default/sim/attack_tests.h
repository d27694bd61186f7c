#pragma once
// Whether a player of the attacking side has an opening toward the basket its
// team attacks, the follow-up move that such an opening starts, and the
// late-game boost that widens a player's drive.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// Starts the controller's follow-up move when the player has an opening:
// 1 when a move was started.
uint32_t UpdatePlayerFollowUp(Guest& g, GuestPtr<Player> player);
uint32_t IsOpenDriveToBasket(Guest& g, GuestPtr<Player> player);
uint32_t IsClearPathToBasket(Guest& g, GuestPtr<Player> player);
uint32_t IsPlayerBoosted(Guest& g, GuestPtr<Player> player);
// One draw of the match's random sequence that nothing reads.
void DrawUnusedPlayerRandom(Guest& g, GuestPtr<Player> player);

}  // namespace title
