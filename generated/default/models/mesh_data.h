#pragma once
// Guest addresses of the class tables and assertion formats of the mesh
// objects and the render-description builder. The values are listed in
// mesh_data.cpp; title code reads them from guest memory.

#include <cstdint>

namespace title::mesh_data {

// Class tables.
inline constexpr uint32_t kModelObjectVtable = 0x820159ac;
inline constexpr uint32_t kMeshResourceVtable = 0x82015e10;
inline constexpr uint32_t kStreamMeshVtable = 0x82015e34;
inline constexpr uint32_t kRenderDescriptionVtable = 0x8201a4b8;

// Mesh objects: assertion formats.
inline constexpr uint32_t kNoVerticesFormat = 0x82015e20;
inline constexpr uint32_t kStreamCountFormat = 0x82015e44;
inline constexpr uint32_t kTexCoordSetTwiceFormat = 0x82015e74;

// Render descriptions: assertion formats.
inline constexpr uint32_t kStringIndexFormat = 0x8201595c;
inline constexpr uint32_t kInterleavedTypeFormat = 0x8201a4bc;
inline constexpr uint32_t kExtraTexCoordSetFormat = 0x8201a4e0;
inline constexpr uint32_t kPositionsOrInterleavedFormat = 0x8201a504;
inline constexpr uint32_t kUnknownItemFormat = 0x8201a540;
inline constexpr uint32_t kInterleavedTwiceFormat = 0x8201a554;
inline constexpr uint32_t kColourItemFormat = 0x8201a578;
inline constexpr uint32_t kColoursTwiceFormat = 0x8201a5bc;
inline constexpr uint32_t kNormalsTwiceFormat = 0x8201a5dc;
inline constexpr uint32_t kTooManyTexCoordSetsFormat = 0x8201a5fc;
inline constexpr uint32_t kTangentsTwiceFormat = 0x8201a61c;
inline constexpr uint32_t kBinormalsTwiceFormat = 0x8201a63c;
inline constexpr uint32_t kBlendIndicesTwiceFormat = 0x8201a660;
inline constexpr uint32_t kBlendWeightsTwiceFormat = 0x8201a684;
inline constexpr uint32_t kPositionsTwiceFormat = 0x8201a6ac;
inline constexpr uint32_t kIndicesTwiceFormat = 0x8201a6cc;
inline constexpr uint32_t kItemCountFormat = 0x820124de;  // shared with the cue definitions

}  // namespace title::mesh_data
