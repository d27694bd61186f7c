#pragma once
// Where a mesh part of a posed model takes its matrices from: a skinned part
// reads a palette of up to 32 skinning matrices of the pose, any other part
// follows one bone (or the pose root) placed by the pose's root matrix.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr int32_t kSkinPaletteSize = 32;

struct SkinPalette {
    be<uint32_t> vtable;
    be<uint32_t> pose;
    be<uint32_t> matrices[kSkinPaletteSize];  // skinning matrices; 0 for an empty entry
};
static_assert(sizeof(SkinPalette) == 136);

struct BoneAttachment {
    be<uint32_t> vtable;
    be<uint32_t> pose;
    be<int32_t> bone;  // -1 for the pose root
    Matrix44 matrix;   // the last computed matrix
};
static_assert(sizeof(BoneAttachment) == 76);

using SkinPalettePtr = GuestPtr<SkinPalette>;
using BoneAttachmentPtr = GuestPtr<BoneAttachment>;

// 0 when the allocation fails.
SkinPalettePtr CreateSkinPalette(Guest& g, SkeletonPosePtr pose, GuestPtr<be<int16_t>> boneTable);
// Entries of -1, of bones outside the pose, or on a pose without skinning
// matrices are 0.
void ConstructSkinPalette(Guest& g, SkinPalettePtr palette, SkeletonPosePtr pose,
                          GuestPtr<be<int16_t>> boneTable);
// 0 when the allocation fails.
BoneAttachmentPtr CreateBoneAttachment(Guest& g, SkeletonPosePtr pose, int32_t bone);
// The bone's world matrix × the root matrix, or the root matrix for -1 (and
// for a bone outside the pose); gives the address of the cached matrix.
MatrixPtr ComputeBoneAttachmentMatrix(Guest& g, BoneAttachmentPtr attachment);
uint32_t GetSkinPaletteMatrices(Guest& g, SkinPalettePtr palette);
int32_t GetSkinPaletteSize(Guest& g, SkinPalettePtr palette);
// For either source: the root matrix of the pose it holds.
MatrixPtr GetOwnerPoseRootMatrix(Guest& g, uint32_t source);
// An attachment's skinning matrices: none (0 and 0).
uint32_t GetAttachmentMatrices(Guest& g, BoneAttachmentPtr attachment);
int32_t GetAttachmentMatrixCount(Guest& g, BoneAttachmentPtr attachment);

}  // namespace title
