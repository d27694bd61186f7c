#pragma once
// One bit per vertex component of a mesh. An interleaved vertex format is named
// by the sum of its components' bits; a stream mesh records the streams it has.

#include <cstdint>

namespace title {

enum MeshComponentMask : uint32_t {
    kMeshPosition = 0x0001,   // 3 floats
    kMeshNormal = 0x0002,     // 3 floats
    kMeshColour = 0x0004,     // one word
    kMeshTexCoord0 = 0x0008,  // 2 floats; sets 1 to 7 take the next seven bits
    kMeshTangent = 0x0800,
    kMeshBinormal = 0x1000,
    kMeshBlendIndices = 0x2000,  // 4 bytes
    kMeshBlendWeights = 0x4000,  // 4 floats
};

inline constexpr uint32_t kTexCoordSets = 8;

// The interleaved formats' codes.
inline constexpr uint32_t kInterleavedCode20 = kMeshPosition | kMeshTexCoord0;                // 9
inline constexpr uint32_t kInterleavedCode32 = kMeshPosition | kMeshNormal | kMeshTexCoord0;  // 11
inline constexpr uint32_t kRecordInterleavedCode =
    kMeshPosition | kMeshColour | kMeshTexCoord0 | (kMeshTexCoord0 << 1);  // 29
inline constexpr uint32_t kInterleavedCode52 =
    kMeshPosition | kMeshNormal | kMeshTexCoord0 | kMeshBlendIndices | kMeshBlendWeights;  // 0x600B

static_assert(kInterleavedCode20 == 9 && kInterleavedCode32 == 11 && kRecordInterleavedCode == 29 &&
              kInterleavedCode52 == 0x600B);

}  // namespace title
