#pragma once
// Guest addresses of the class tables and report formats of skeleton poses,
// mesh-part matrix sources and model instances.

#include <cstdint>

namespace title::pose_data {

// Slot 0 of both matrix-source tables: the base class's delete. Written as
// its entry because the tables are filled before other files register.
inline constexpr uint32_t kDeleteModelObjectEntry = 0x8211ded0;

inline constexpr uint32_t kSkinPaletteVtable = 0x820159cc;
inline constexpr uint32_t kBoneAttachmentVtable = 0x820159bc;
inline constexpr uint32_t kInstancePartVtable = 0x82015dbc;

inline constexpr uint32_t kBoneMatrixWeightFormat = 0x820159ec;
inline constexpr uint32_t kBoneNodeIndexFormat = 0x82015a20;
inline constexpr uint32_t kBoneParentOrderFormat = 0x82015a44;
inline constexpr uint32_t kOwnMaterialIndexFormat = 0x82015da4;

// The weight every new weight-table entry starts from.
inline constexpr uint32_t kWeightTableStart = 0x8200107c;

}  // namespace title::pose_data
