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

}  // namespace title
