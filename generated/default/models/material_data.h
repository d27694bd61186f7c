#pragma once
// Guest addresses of the image constants, texts and class tables that the
// materials and their parameter lists read. The values are listed in
// material_data.cpp; title code reads them from guest memory.

#include <cstdint>

namespace title::material_data {

// Parameter lists and their entries. The three tables hold one slot each (the
// deleting destructor) and lie one word apart.
inline constexpr uint32_t kMaterialParameterVtable = 0x8201ad9c;
inline constexpr uint32_t kMaterialParameterListVtable = 0x8201ada0;
inline constexpr uint32_t kFloatArrayParameterVtable = 0x8201ada4;
inline constexpr uint32_t kUnknownParameterKindFormat = 0x8201ada8;

// Material defaults: scalar settings 0 to 4 (setting 4 shares the ramped
// values' upper bound).
inline constexpr uint32_t kMaterialSetting0 = 0x8201a1f4;
inline constexpr uint32_t kMaterialSetting1 = 0x8201a1f0;
inline constexpr uint32_t kMaterialSetting2 = 0x8201a1ec;
inline constexpr uint32_t kMaterialSetting3 = 0x8201a1f8;
inline constexpr uint32_t kMaterialSetting4 = 0x82015398;
inline constexpr uint32_t kMaterialFloatOne = 0x8200107c;
inline constexpr uint32_t kMaterialFloatZero = 0x82001324;

// The five texture slot names a text parameter may carry, in compare order.
inline constexpr uint32_t kTextureSlotNames[5] = {0x8201a1fc, 0x8201a20c, 0x8201a220, 0x8201a234, 0x8201a248};

// The model file version from which material records carry parameters.
inline constexpr int32_t kParameterVersion = 110;

}  // namespace title::material_data
