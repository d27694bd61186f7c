#pragma once
// The lighting state a draw commits: the graphics device keeps the current one,
// a copy of the one last applied and that one's address.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct LightingState {
    uint8_t override_flag;
    uint8_t pad[3];
    be<float> ambient[4];    // element 0 resets to a title constant, 1..3 are x, y, z
    be<uint32_t> lights[5];  // SceneLight pointers; the first 0 ends the list
    be<float> slot_values[5];
};
static_assert(sizeof(LightingState) == 60);
static_assert(offsetof(LightingState, lights) == 20);
static_assert(offsetof(LightingState, slot_values) == 40);

// The graphics layer's name for the same record.
using DrawStateRecord = LightingState;

// Flag 0, ambient (title constant, 0, 0, 0), no lights, slot values 0.
void ResetLightingState(Guest& g, GuestPtr<LightingState> state);

}  // namespace title
