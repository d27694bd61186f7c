#pragma once
// The lighting registers: pixel c2 and vertex c21 the ambient colour, pixel c4
// and vertex c22 the light counts, and five registers per light slot k at
// pixel 5k + 5 and vertex 5k + 23.

#include <cstdint>

#include "generated/default/models/lighting_state.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kLightSlotRegisters = 5;
inline constexpr uint32_t kPixelLightBase = 5;
inline constexpr uint32_t kVertexLightBase = 23;

// Uploads one scene light's five registers as light slot `slot` to the
// register files the option bytes name; gives slot + 5.
uint32_t UploadModelShaderConstants(Guest& g, uint32_t light, uint32_t slot, uint8_t to_vertex,
                                    uint8_t to_pixel);
// The light's registers, or the empty-slot block without a light; gives slot + 5.
uint32_t UploadLightSlot(Guest& g, uint32_t slot, uint32_t light, uint8_t to_vertex, uint8_t to_pixel);
// Uploads the state's ambient colour, its lights of kind 1 and then those of
// kind 2 into consecutive slots, and the running light counts; answers the
// pass count.
int32_t UploadLightingState(Guest& g, GuestPtr<LightingState> state, uint8_t to_vertex, uint8_t to_pixel);
// The registers' values when no lighting state is pending.
void GfxCommitShaderConstants(Guest& g, uint8_t to_vertex, uint8_t to_pixel);

}  // namespace title
