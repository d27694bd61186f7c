#pragma once
// A model instance and its skeleton pose as the render objects use them: the
// instance owns its pose, and the pose's root matrix is where a render object
// places the instance before drawing it.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/title_function.h"

namespace title {

struct SkeletonPose {
    be<uint32_t> vtable;
    be<uint32_t> definition;  // SkeletonDefinition, may be 0
    be<int32_t> boneCount;
    be<uint32_t> boneNodes;
    Matrix44 root;  // identity at construction
    be<uint32_t> worldMatrices;
    be<uint32_t> skinningMatrices;
    be<uint32_t> skinningPointers;
};
static_assert(sizeof(SkeletonPose) == 92);
static_assert(offsetof(SkeletonPose, root) == 16);
static_assert(offsetof(SkeletonPose, worldMatrices) == 80);

struct ModelInstance {
    be<uint32_t> group;  // ModelMeshGroup
    be<uint32_t> pose;   // owned SkeletonPose
    be<uint32_t> weightTable;
    be<int32_t> partCount;
    be<uint32_t> parts;
    be<uint32_t> drawOrder;
    be<int32_t> materialCount;
    be<uint32_t> materials;
    be<int32_t> lightCount;
    be<uint32_t> lights[5];
};
static_assert(sizeof(ModelInstance) == 56);
static_assert(offsetof(ModelInstance, lightCount) == 32);

using ModelInstancePtr = GuestPtr<ModelInstance>;
using SkeletonPosePtr = GuestPtr<SkeletonPose>;

// A new instance of the model with its own pose, or 0.
ModelInstancePtr CreateSceneNode(Guest& g, uint32_t model);
// Releases what the instance owns; the caller frees the instance.
void ReleaseModelInstance(Guest& g, ModelInstancePtr instance);
void UpdateSkeletonPose(Guest& g, SkeletonPosePtr pose, uint8_t skin);
void DrawModelInstance(Guest& g, ModelInstancePtr instance);
// Uploads one scene light's constants as light slot `slot`; gives slot + 5.
uint32_t UploadModelShaderConstants(Guest& g, uint32_t light, uint32_t slot, uint8_t to_vertex,
                                    uint8_t to_pixel);

}  // namespace title
