#pragma once
// The loaded form of a model file and the element of its mesh-group array: the
// records the render-description builder reads and fills.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct ModelResource {
    be<uint32_t> vtable;
    be<uint32_t> reserved4;
    be<uint32_t> reserved8;
    char name[256];  // the normalised path
    be<uint32_t> creatorWord;
    be<int32_t> formatVersion;
    be<int32_t> stringCount;
    be<uint32_t> strings;  // stringCount pointers into the file data
    be<int32_t> meshGroupCount;
    be<uint32_t> meshGroups;  // first ModelMeshGroup of a count-word array
    be<int32_t> skeletonCount;
    be<uint32_t> skeletons;
    be<int32_t> materialCount;
    be<uint32_t> materials;
    be<int32_t> clipCount;
    be<uint32_t> clips;
};
static_assert(sizeof(ModelResource) == 316);
static_assert(offsetof(ModelResource, stringCount) == 276);
static_assert(offsetof(ModelResource, strings) == 280);
static_assert(offsetof(ModelResource, materialCount) == 300);

struct ModelMeshGroup {
    be<uint32_t> vtable;
    be<uint32_t> partCount;
    be<uint32_t> parts;  // first RenderDescription of a count-word array
    uint8_t skinned;
    uint8_t pad13[3];
    be<int32_t> materialSlots;  // largest material index of the parts' batches, plus 1
    be<uint32_t> boundMaterials;
    be<int32_t> boundMaterialCount;
    be<uint32_t> boundSkeleton;
};
static_assert(sizeof(ModelMeshGroup) == 32);
static_assert(offsetof(ModelMeshGroup, materialSlots) == 16);

using ModelResourcePtr = GuestPtr<ModelResource>;
using ModelMeshGroupPtr = GuestPtr<ModelMeshGroup>;

ModelResourcePtr ConstructModelResource(Guest& g, ModelResourcePtr model);
// Slot 2: 1 when the file loaded, 0 when it did not (the creator then deletes
// the model). Nothing is read outside [data, data + size).
uint32_t LoadModelResource(Guest& g, ModelResourcePtr model, GuestPtr<char> path, uint32_t data,
                           uint32_t size);
// Slot 1.
uint32_t DeleteModelResource(Guest& g, ModelResourcePtr model, uint32_t flags);
void DestroyModelResource(Guest& g, ModelResourcePtr model);
ModelResourcePtr LoadModelStrings(Guest& g, ModelResourcePtr model, uint32_t table);
uint32_t GetModelField288(Guest& g, ModelResourcePtr model);
uint32_t GetModelField296(Guest& g, ModelResourcePtr model);
uint32_t GetModelField304(Guest& g, ModelResourcePtr model);
uint32_t GetModelField312(Guest& g, ModelResourcePtr model);

// `group` (the model's first mesh group, as its accessor gave it) when the
// model has one and its parts are there; 0 otherwise, said once per file at
// warning level. What is built over a model's group is built only over one
// this gives.
uint32_t DrawableMeshGroup(ModelResourcePtr model, uint32_t group);

// Slot 0 of a mesh group: flags bit 1 destroys the whole count-word array the
// group belongs to, last to first; bit 0 frees it (or the group alone).
uint32_t DeleteModelMeshGroups(Guest& g, ModelMeshGroupPtr group, uint32_t flags);
void DestroyModelMeshGroup(Guest& g, ModelMeshGroupPtr group);
void SetNodeRange(Guest& g, ModelMeshGroupPtr group, uint32_t materials, int32_t count);
// Binds the skeleton, preparing it for skinning when the group is skinned.
void EnableNodeOverride(Guest& g, ModelMeshGroupPtr group, uint32_t skeleton);
int32_t FindPartIndex(Guest& g, ModelMeshGroupPtr group, GuestPtr<char> name);
int32_t FindMaterialIndex(Guest& g, ModelMeshGroupPtr group, GuestPtr<char> name);

}  // namespace title
