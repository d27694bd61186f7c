#pragma once
// Where a controller's player will be a number of steps ahead.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// The body position advanced `steps` steps along the flight velocity, at the
// prediction height, led a little further along the motion when the player
// moves; written to `out`, which is returned.
uint32_t PredictControllerPoint(Guest& g, GuestPtr<be<float>> out, GuestPtr<PlayerController> controller,
                                int32_t steps);

}  // namespace title
