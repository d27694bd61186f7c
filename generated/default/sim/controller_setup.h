#pragma once
// A controller's set-up for the player of one slot, and its target sequences.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

void InitController(Guest& g, GuestPtr<PlayerController> controller, GuestPtr<PlayerSlot> slot);
// Approach box, zone box (minimum and maximum corners, copied unordered),
// the exit direction sector (stored as given, -1 for none) and the speed flag
// (its low byte counts).
void StartControllerSequence(Guest& g, GuestPtr<PlayerController> controller,
                             GuestPtr<be<float>> approach_min, GuestPtr<be<float>> approach_max,
                             GuestPtr<be<float>> zone_min, GuestPtr<be<float>> zone_max, int32_t exit_sector,
                             uint32_t speed_flag);
uint32_t GetControllerByte366(Guest& g, GuestPtr<PlayerController> controller);

}  // namespace title
