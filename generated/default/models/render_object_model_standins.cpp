// The least the render objects need of model instances until the instance,
// pose and drawing code lands: an instance with a pose to place, released
// without leaks; posing, drawing and light uploads do nothing yet.

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/models/model_instance.h"

namespace title {

ModelInstancePtr CreateSceneNode(Guest& g, uint32_t model) {
    ModelInstancePtr instance(AllocTracked(g, sizeof(ModelInstance)));
    if (!instance) return instance;
    std::memset(GuestToHost(instance.address()), 0, sizeof(ModelInstance));
    instance->group = model;
    instance->materialCount = -1;
    SkeletonPosePtr pose(AllocTracked(g, sizeof(SkeletonPose)));
    if (pose) {
        std::memset(GuestToHost(pose.address()), 0, sizeof(SkeletonPose));
        MatrixInit(g, pose.At(&SkeletonPose::root), MatrixModeIdentity);
    }
    instance->pose = pose.address();
    return instance;
}
TITLE_FUNCTION(0x82121c68, CreateSceneNode);

void ReleaseModelInstance(Guest& g, ModelInstancePtr instance) {
    if (!instance) return;
    FreeTracked(g, instance->pose);
}
TITLE_FUNCTION(0x821226e8, ReleaseModelInstance);

void UpdateSkeletonPose(Guest&, SkeletonPosePtr, uint8_t) {}
TITLE_FUNCTION(0x8211e2d8, UpdateSkeletonPose);

void DrawModelInstance(Guest&, ModelInstancePtr) {}
TITLE_FUNCTION(0x821220d0, DrawModelInstance);

uint32_t UploadModelShaderConstants(Guest&, uint32_t, uint32_t slot, uint8_t, uint8_t) { return slot + 5; }
TITLE_FUNCTION(0x821231c0, UploadModelShaderConstants);

}  // namespace title
