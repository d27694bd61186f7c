#pragma once
// The player's teardown: what a player owns besides itself.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Deletes the player's action state (flags 1) and frees its controller; the
// player itself stays.
void ReleasePlayerParts(Guest& g, uint32_t player);

}  // namespace title
