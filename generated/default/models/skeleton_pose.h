#pragma once
// The animated state of one skeleton for one user: a node per animated bone
// (its local transform as scale, rotation and translation), a world matrix
// per bone, skinning matrices when the skeleton was prepared for skinning,
// and a root matrix that places the skeleton as a whole.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/title_function.h"

namespace title {

struct SkeletonPose {
    be<uint32_t> vtable;
    be<uint32_t> definition;  // SkeletonDefinition, may be 0
    be<int32_t> boneCount;
    be<uint32_t> boneNodes;  // boneCount BoneNode pointers, 0 until created
    Matrix44 root;           // identity at construction
    be<uint32_t> worldMatrices;
    be<uint32_t> skinningMatrices;  // 0 unless the skeleton was prepared
    be<uint32_t> skinningPointers;  // entry i points at skinning matrix i
};
static_assert(sizeof(SkeletonPose) == 92);
static_assert(offsetof(SkeletonPose, root) == 16);
static_assert(offsetof(SkeletonPose, worldMatrices) == 80);

struct BoneNode {
    uint8_t dirty;  // a component changed since the local matrix was built
    uint8_t pad1[3];
    be<float> scale[3];
    be<float> rotation[4];  // w, x, y, z
    be<float> translation[3];
    Matrix44 local;
    be<uint32_t> bone;  // BoneDefinition
    uint8_t scaleMode;  // 1: scale in the bone's x-y plane only
    uint8_t pad113[3];
};
static_assert(sizeof(BoneNode) == 116);
static_assert(offsetof(BoneNode, local) == 44);
static_assert(offsetof(BoneNode, bone) == 108);

using SkeletonPosePtr = GuestPtr<SkeletonPose>;
using BoneNodePtr = GuestPtr<BoneNode>;

inline constexpr uint32_t kSkeletonPoseVtable = 0x820159dc;
inline constexpr uint32_t kPlanarScaleMode = 1;

SkeletonPosePtr ConstructSkeletonPose(Guest& g, SkeletonPosePtr pose, SkeletonDefinitionPtr def);
void DestroySkeletonPose(Guest& g, SkeletonPosePtr pose);
// Slot 0 of the pose's table; flags bit 0 frees the pose.
SkeletonPosePtr DeleteSkeletonPose(Guest& g, SkeletonPosePtr pose, uint32_t flags);
MatrixPtr GetPoseRootMatrix(Guest& g, SkeletonPosePtr pose);
// The pose's skinning matrix pointers and their count (0 and 0 before the
// skeleton was prepared for skinning).
uint32_t GetPoseSkinningPointers(Guest& g, SkeletonPosePtr pose);
int32_t GetPoseSkinningCount(Guest& g, SkeletonPosePtr pose);
int32_t FindBoneIndex(Guest& g, SkeletonPosePtr pose, GuestPtr<char> name);
// A bone outside the pose is reported and gets no node.
void GetOrCreateBoneNode(Guest& g, SkeletonPosePtr pose, int32_t bone);
// Reported and ignored for a bone outside the pose or one without a node.
void SetBoneNodeScaleMode(Guest& g, SkeletonPosePtr pose, int32_t bone);
BoneNodePtr ConstructBoneNode(Guest& g, BoneNodePtr node, BoneDefinitionPtr bone);
void BlendNodeScale(Guest& g, BoneNodePtr node, FloatPtr value, float weight);
void BlendNodeRotation(Guest& g, BoneNodePtr node, FloatPtr value, float weight);
void BlendNodeTranslation(Guest& g, BoneNodePtr node, FloatPtr value, float weight);
// Replaces the local matrix; a weight other than 1 is reported.
void SetBoneNodeMatrix(Guest& g, BoneNodePtr node, MatrixPtr m, float weight);
// The local matrix, rebuilt from the components when one changed.
void GetBoneNodeMatrix(Guest& g, BoneNodePtr node, MatrixPtr out);
// World matrices down the hierarchy; skin also computes skinning matrices.
void UpdateSkeletonPose(Guest& g, SkeletonPosePtr pose, uint8_t skin);
// Copies the pose's bone count of world matrices from `source` (reported when
// the pose has more bones than `capacity`; never more than `capacity` copied)
// and recomputes the skinning matrices.
void SetPoseWorldMatrices(Guest& g, SkeletonPosePtr pose, MatrixPtr source, int32_t capacity);

}  // namespace title
