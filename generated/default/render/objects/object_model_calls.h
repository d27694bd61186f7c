#pragma once
// The render objects' calls into the model side and the resource registry, each
// through its guest entry, so that whatever serves that entry (the model
// subsystem, a host hook, a test's fake) is what runs.

#include <cstdint>

#include "generated/default/core/system_services.h"
#include "generated/default/gfx/draw_description_library.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/model_resource.h"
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
// The model data instances are built from: the resource's first mesh group,
// or 0 (said once, naming the file) when it has none with parts.
inline uint32_t ResourceModel(Guest& g, uint32_t resource) {
    if (resource == 0) return 0;
    return DrawableMeshGroup(ModelResourcePtr(resource), render_services::ModelField288(g, resource));
}
// A new model instance of the model, or 0; none without a model, so that no
// object holds an instance over a missing group.
inline uint32_t CreateSceneNode(Guest& g, uint32_t model) {
    if (model == 0) return 0;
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

inline bool QuitRequested(Guest& g) { return CallGuest<uint8_t>(g, GuestAddressOf<&IsQuitRequested>()) != 0; }
// The model's first skeleton definition (its first word is the bone count).
inline uint32_t ResourceSkeleton(Guest& g, uint32_t resource) {
    return CallGuest<uint32_t>(g, GuestAddressOf<&GetModelField296>(), resource);
}
inline int32_t FindPartIndex(Guest& g, uint32_t model, uint32_t name) {
    return CallGuest<int32_t>(g, GuestAddressOf<&title::FindPartIndex>(), model, name);
}
inline int32_t FindMaterialIndex(Guest& g, uint32_t model, uint32_t name) {
    return CallGuest<int32_t>(g, GuestAddressOf<&title::FindMaterialIndex>(), model, name);
}
// The draw description of that name and format code, or 0.
inline uint32_t FindDrawDescription(Guest& g, uint32_t library, uint32_t name, uint32_t code) {
    return CallGuest<uint32_t>(g, GuestAddressOf<&title::FindDrawDescription>(), library, name, code);
}
inline void SetPoseWorldMatrices(Guest& g, uint32_t pose, uint32_t source, int32_t capacity) {
    CallGuest(g, GuestAddressOf<&title::SetPoseWorldMatrices>(), pose, source, capacity);
}
// The part entry of a valid index; 0 for -1 or any index outside the parts,
// which is never handed to the model side.
inline uint32_t PartEntry(Guest& g, ModelInstancePtr instance, int32_t index) {
    if (!instance || index < 0 || index >= int32_t(instance->partCount)) return 0;
    return CallGuest<uint32_t>(g, GuestAddressOf<&GetPartEntry>(), instance.address(), index);
}
inline void SetNodeMatrix(Guest& g, uint32_t part, uint32_t matrix) {
    CallGuest(g, GuestAddressOf<&title::SetNodeMatrix>(), part, matrix);
}
// Skipped for -1 or any index outside the parts.
inline void SetPartVisible(Guest& g, ModelInstancePtr instance, int32_t index, uint8_t visible) {
    if (!instance || index < 0 || index >= int32_t(instance->partCount)) return;
    CallGuest(g, GuestAddressOf<&title::SetPartVisible>(), instance.address(), index, visible);
}
inline void SetPartDrawOrder(Guest& g, uint32_t instance, uint32_t order, int32_t count) {
    CallGuest(g, GuestAddressOf<&title::SetPartDrawOrder>(), instance, order, count);
}
inline void BuildWeightTable(Guest& g, uint32_t instance) {
    CallGuest(g, GuestAddressOf<&title::BuildWeightTable>(), instance);
}
inline void SetWeightTableWeight(Guest& g, uint32_t table, int32_t index, float weight) {
    CallGuest(g, GuestAddressOf<&title::SetWeightTableWeight>(), table, index, weight);
}
inline void CreateMaterialInstances(Guest& g, uint32_t instance) {
    CallGuest(g, GuestAddressOf<&title::CreateMaterialInstances>(), instance);
}
inline void CreateModelMaterials(Guest& g, uint32_t instance) {
    CallGuest(g, GuestAddressOf<&title::CreateModelMaterials>(), instance, 0, 0, 0);
}
// The instance's material array and its count (0 and 0 without an instance).
struct MaterialRange {
    uint32_t array = 0;
    int32_t count = 0;
};
inline MaterialRange NodeRange(Guest& g, uint32_t instance) {
    MaterialRange range;
    if (instance == 0) return range;
    StackBuffer out(g, 8);
    CallGuest(g, GuestAddressOf<&GetNodeRange>(), instance, out.address(), out.address() + 4);
    range.array = Load32(out.address());
    range.count = int32_t(Load32(out.address() + 4));
    if (range.array == 0 || range.count < 0) range.count = 0;
    return range;
}

}  // namespace title::object_model_calls
