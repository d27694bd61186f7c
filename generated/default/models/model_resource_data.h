#pragma once
// Guest addresses of the class tables and report formats of model resources,
// mesh groups and skeleton definitions. The values are listed in
// model_resource_data.cpp; title code reads them from guest memory.

#include <cstdint>

namespace title::model_resource_data {

// Class tables.
inline constexpr uint32_t kModelResourceVtable = 0x82015950;
inline constexpr uint32_t kModelMeshGroupVtable = 0x8201594c;

// Report formats.
inline constexpr uint32_t kUnknownChunkFormat = 0x82015970;
inline constexpr uint32_t kNotModelFileFormat = 0x8201598c;
inline constexpr uint32_t kUnpreparedSkeletonFormat = 0x82016078;
inline constexpr uint32_t kBoneIndexFormat = 0x8201609c;
inline constexpr uint32_t kMatrixKindFormat = 0x820124de;  // shared with the cue definitions

}  // namespace title::model_resource_data
