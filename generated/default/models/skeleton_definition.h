#pragma once
// Skeleton definitions of a model file: one record per bone with its name, its
// parent and its rest matrix (left in the file data), and the inverse-bind
// matrices computed when a skinned mesh group binds the skeleton.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/models/model_file_extent.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/title_function.h"

namespace title {

struct BoneDefinition {
    be<uint32_t> name;         // model string, 0 for none
    be<int32_t> parent;        // below the bone's own index; negative for a root
    be<uint32_t> rest;         // 16 floats in the file data
    be<uint32_t> matrixKind;   // always 4
    be<uint32_t> inverseBind;  // owned 64-byte matrix, 0 until prepared
};
static_assert(sizeof(BoneDefinition) == 20);

struct SkeletonDefinition {
    be<uint32_t> boneCount;
    be<uint32_t> bones;  // first BoneDefinition of a count-word array
    uint8_t prepared;
    uint8_t pad9[3];
};
static_assert(sizeof(SkeletonDefinition) == 12);

using BoneDefinitionPtr = GuestPtr<BoneDefinition>;
using SkeletonDefinitionPtr = GuestPtr<SkeletonDefinition>;

inline constexpr uint32_t kBoneRecordBytes = 72;
inline constexpr uint32_t kFullMatrixKind = 4;

// Reads the payload at `payload`. False when it runs past the file or its bone
// array cannot be allocated: the model must not load then.
bool LoadSkeletonPayload(Guest& g, SkeletonDefinitionPtr def, ModelResourcePtr model, uint32_t payload,
                         const ModelFileExtent& file);
// The registered entry: checks against the load in progress and fails it.
void LoadSkeletonDefinition(Guest& g, SkeletonDefinitionPtr def, ModelResourcePtr model, uint32_t payload);
void DestroySkeletonDefinition(Guest& g, SkeletonDefinitionPtr def);
// Once per definition: every bone's inverse-bind matrix, the inverse of its
// rest pose in skeleton space.
void ComputeInverseBindMatrices(Guest& g, SkeletonDefinitionPtr def);
void CopyBoneRestMatrix(Guest& g, BoneDefinitionPtr bone, MatrixPtr out);

// The bone at `index`; 0 after a report when the index is out of range.
BoneDefinitionPtr GetSkeletonBone(Guest& g, SkeletonDefinitionPtr def, int32_t index);
// The bone's inverse-bind matrix; 0 after a report when the index is out of range.
uint32_t GetBoneInverseBindMatrix(Guest& g, SkeletonDefinitionPtr def, int32_t index);
// Index of the first bone named `name`, or -1.
int32_t FindSkeletonBone(Guest& g, SkeletonDefinitionPtr def, GuestPtr<char> name);

}  // namespace title
