#pragma once
// A pass's two halves: the teammate a pass in a given direction goes to, and
// the pass itself with its fallback when nobody fits.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// The teammate nearest the aim segment, else the nearest one ahead along the
// attack; 0 when neither finds one.
uint32_t ChoosePassReceiver(Guest& g, GuestPtr<Player> passer, float aim_x, float aim_y);
// No direction (both 0) aims along the attack.
void PassBallToward(Guest& g, GuestPtr<Player> passer, float aim_x, float aim_y);

}  // namespace title
