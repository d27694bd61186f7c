#pragma once
// Guest addresses of the image constants and texts the model draw path and the
// lighting uploads read; the values are listed with the code that reads them.

#include <cstdint>

namespace title::lighting_data {

// Shared floats of the image (listed with the core's constants).
inline constexpr uint32_t kZero = 0x82001324;
inline constexpr uint32_t kOne = 0x8200107c;

inline constexpr uint32_t kAmbientResetValue = 0x82010540;
// Global factor applied to a light's position (or reversed direction).
inline constexpr uint32_t kLightFactor = 0x82294aa8;
// Starting value of the first light count.
inline constexpr uint32_t kFirstCountValue = 0x8200ea48;
// Added to the last running count before it is truncated to the pass count
// (shared with the camera node's near distance).
inline constexpr uint32_t kPassCountBias = 0x820015a8;
// The text-table key that, when present, overrides the lighting state.
inline constexpr uint32_t kOverrideKey = 0x82015e00;
// Report format of a batch whose material index is outside the materials.
inline constexpr uint32_t kMaterialIndexFormat = 0x82015dc0;

}  // namespace title::lighting_data
