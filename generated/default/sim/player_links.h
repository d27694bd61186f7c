#pragma once
// What ties a player to the ball, to a game pad and to its roster records.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// The player takes the ball: its ball flag, a pad moved to it when the
// computer drives it on a side that pads play for, and the ball placed at it.
void MarkPlayerHasBall(Guest& g, GuestPtr<Player> player);
// Gives the player back to the computer, aimed at where it stands.
void ReleasePlayerPad(Guest& g, GuestPtr<Player> player);
void SetPassReceiverTarget(Guest& g, GuestPtr<Player> player, GuestPtr<be<float>> point, int32_t steps,
                           uint32_t flag);
// `record64` may be 0: then the controller is left alone.
void AttachRosterRecords(Guest& g, GuestPtr<Player> player, uint32_t record28, uint32_t record64,
                         int32_t roster_index);
void SetPlayerStepCounts(Guest& g, GuestPtr<Player> player, int32_t steps, int32_t countdown);

}  // namespace title
