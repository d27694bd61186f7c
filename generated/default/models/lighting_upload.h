#pragma once
// The lighting registers the draw-state commit uploads: pixel c2 and c4,
// vertex c21 and c22.

#include <cstdint>

#include "generated/default/models/lighting_state.h"
#include "generated/default/title_function.h"

namespace title {

// Uploads the state's ambient colour and its light counts to the registers the
// option bytes name; answers the pass count.
int32_t UploadLightingState(Guest& g, GuestPtr<LightingState> state, uint8_t to_vertex, uint8_t to_pixel);
// The registers' values when no lighting state is pending.
void GfxCommitShaderConstants(Guest& g, uint8_t to_vertex, uint8_t to_pixel);

}  // namespace title
