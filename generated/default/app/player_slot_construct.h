#pragma once

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kPlayerSlotVtable = 0x8200c828;

// Builds one of the application's ten player slots with its state record and
// player; a failed allocation leaves that part 0.
void ConstructPlayerSlot(Guest& g, GuestPtr<PlayerSlot> slot, int32_t index);

}  // namespace title
