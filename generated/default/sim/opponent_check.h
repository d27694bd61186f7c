#pragma once
// Where a computer player may really go this step, given the opponents around it.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

// Writes into `out` the point reached from `start` toward `wanted`: the wanted
// point, or held, slowed or pushed to unit distance by the first deciding
// opponent in slot order. `airborne`: the jump countdown runs. Returns `out`.
uint32_t ResolveMoveAgainstOpponents(Guest& g, GuestPtr<be<float>> out, GuestPtr<PlayerController> controller,
                                     GuestPtr<be<float>> start, GuestPtr<be<float>> wanted, uint32_t unused7,
                                     uint32_t airborne, float step_time);

}  // namespace title
