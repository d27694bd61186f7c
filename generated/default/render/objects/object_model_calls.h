#pragma once
// The render objects' calls into the model side and the resource registry, each
// through its guest entry, so that whatever serves that entry (the model
// subsystem, a host hook, a test's fake) is what runs.

#include <cstdint>

#include "generated/default/render/game_string.h"
#include "generated/default/render/render_services.h"
#include "generated/default/title_function.h"
#include "generated/default/users/resource_registry.h"

namespace title::object_model_calls {

inline constexpr uint32_t kGetSceneLightRegistryEntry = 0x82121340;
inline constexpr uint32_t kFindSceneLightEntry = 0x821215d8;
inline constexpr uint32_t kCreateSceneNodeEntry = 0x82121c68;
inline constexpr uint32_t kReleaseModelInstanceEntry = 0x821226e8;
inline constexpr uint32_t kUpdateSkeletonPoseEntry = 0x8211e2d8;
inline constexpr uint32_t kDrawModelInstanceEntry = 0x821220d0;
inline constexpr uint32_t kUploadModelShaderConstantsEntry = 0x821231c0;

// A texture (kind 1) or model resource (kind 7) by path, or 0.
inline uint32_t FindTexture(Guest& g, uint32_t path) {
    return CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind1>(), path);
}
inline uint32_t FindModelResource(Guest& g, uint32_t path) {
    return CallGuest<uint32_t>(g, GuestAddressOf<&FindResourceKind7>(), path);
}
// The model data instances are built from.
inline uint32_t ResourceModel(Guest& g, uint32_t resource) {
    return render_services::ModelField288(g, resource);
}
// A new model instance of the model, or 0.
inline uint32_t CreateSceneNode(Guest& g, uint32_t model) {
    return CallGuest<uint32_t>(g, kCreateSceneNodeEntry, model);
}
// Releases what the instance owns; the caller frees the instance.
inline void ReleaseModelInstance(Guest& g, uint32_t instance) {
    CallGuest(g, kReleaseModelInstanceEntry, instance);
}
inline void UpdateSkeletonPose(Guest& g, uint32_t pose, uint32_t skin) {
    CallGuest(g, kUpdateSkeletonPoseEntry, pose, skin);
}
inline void DrawModelInstance(Guest& g, uint32_t instance) {
    CallGuest(g, kDrawModelInstanceEntry, instance);
}
inline uint32_t UploadModelShaderConstants(Guest& g, uint32_t light, uint32_t slot, uint32_t to_vertex,
                                           uint32_t to_pixel) {
    return CallGuest<uint32_t>(g, kUploadModelShaderConstantsEntry, light, slot, to_vertex, to_pixel);
}
inline uint32_t SceneLightRegistry(Guest& g) { return CallGuest<uint32_t>(g, kGetSceneLightRegistryEntry); }
// The registered scene light whose name is `name` (a GameString), or 0.
inline uint32_t FindSceneLight(Guest& g, uint32_t registry, GuestPtr<GameString> name) {
    return CallGuest<uint32_t>(g, kFindSceneLightEntry, registry, name);
}

}  // namespace title::object_model_calls
