// The least the render objects need of model instances until the instance,
// pose and drawing code lands: an instance with a pose, parts, a draw order,
// a weight table and own material copies, all released without leaks; posing
// copies world matrices, while drawing and light uploads do nothing yet.

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/models/material.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/skeleton_definition.h"

namespace title {

namespace {

constexpr uint32_t kStandInFloatOne = 0x8200107c;  // the image's 1.0

uint32_t ZeroedBlock(Guest& g, uint32_t size) {
    if (size == 0) return 0;
    const uint32_t block = AllocTracked(g, size);
    if (block) std::memset(GuestToHost(block), 0, size);
    return block;
}

bool PartIndexValid(Guest& g, ModelInstancePtr instance, int32_t index) {
    const bool valid =
        instance && index >= 0 && index < int32_t(instance->partCount) && instance->parts != 0u;
    Assert(g, valid);
    return valid;
}

}  // namespace

ModelInstancePtr CreateSceneNode(Guest& g, uint32_t model) {
    ModelInstancePtr instance(ZeroedBlock(g, sizeof(ModelInstance)));
    if (!instance) return instance;
    ModelMeshGroupPtr group(model);
    instance->group = model;
    instance->materialCount = -1;
    SkeletonPosePtr pose(ZeroedBlock(g, sizeof(SkeletonPose)));
    if (pose) {
        MatrixInit(g, pose.At(&SkeletonPose::root), MatrixModeIdentity);
        GuestPtr<SkeletonDefinition> definition(group ? uint32_t(group->boundSkeleton) : 0u);
        if (definition) {
            const int32_t bones = int32_t(uint32_t(definition->boneCount));
            pose->definition = definition.address();
            if (bones > 0 && bones <= 0x03FFFFFF) {
                pose->worldMatrices = ZeroedBlock(g, uint32_t(bones) * sizeof(Matrix44));
                if (pose->worldMatrices != 0u) pose->boneCount = bones;
            }
        }
    }
    instance->pose = pose.address();
    const int32_t parts = group ? int32_t(uint32_t(group->partCount)) : 0;
    if (parts > 0 && parts < 0x0CCCCCCC) {
        InstancePartPtr first(ZeroedBlock(g, uint32_t(parts) * sizeof(InstancePart)));
        GuestPtr<be<int32_t>> order(ZeroedBlock(g, uint32_t(parts) * 4));
        if (first && order) {
            for (int32_t i = 0; i < parts; ++i) {
                first[i].visible = 1;
                order[i] = i;
            }
            instance->partCount = parts;
            instance->parts = first.address();
            instance->drawOrder = order.address();
        } else {
            FreeTracked(g, first.address());
            FreeTracked(g, order.address());
        }
    }
    return instance;
}
TITLE_FUNCTION(0x82121c68, CreateSceneNode);

void ReleaseModelInstance(Guest& g, ModelInstancePtr instance) {
    if (!instance) return;
    if (SkeletonPosePtr pose{instance->pose}) {
        FreeTracked(g, pose->worldMatrices);
        FreeTracked(g, pose.address());
    }
    if (WeightTablePtr table{instance->weightTable}) {
        FreeTracked(g, table->entries);
        FreeTracked(g, table.address());
    }
    FreeTracked(g, instance->materials);
    if (InstancePartPtr parts{instance->parts}) {
        for (int32_t i = 0; i < int32_t(instance->partCount); ++i) FreeTracked(g, parts[i].overrideMatrix);
        FreeTracked(g, parts.address());
    }
    FreeTracked(g, instance->drawOrder);
}
TITLE_FUNCTION(0x821226e8, ReleaseModelInstance);

void UpdateSkeletonPose(Guest&, SkeletonPosePtr, uint8_t) {}
TITLE_FUNCTION(0x8211e2d8, UpdateSkeletonPose);

void DrawModelInstance(Guest&, ModelInstancePtr) {}
TITLE_FUNCTION(0x821220d0, DrawModelInstance);

uint32_t UploadModelShaderConstants(Guest&, uint32_t, uint32_t slot, uint8_t, uint8_t) { return slot + 5; }
TITLE_FUNCTION(0x821231c0, UploadModelShaderConstants);

void SetPoseWorldMatrices(Guest& g, SkeletonPosePtr pose, MatrixPtr source, int32_t capacity) {
    if (!pose) return;
    const int32_t bones = pose->boneCount;
    Assert(g, capacity >= bones);
    const int32_t copied = bones < capacity ? bones : capacity;
    if (copied <= 0 || pose->worldMatrices == 0u || !source) return;
    std::memcpy(GuestToHost(pose->worldMatrices), GuestToHost(source.address()),
                uint32_t(copied) * sizeof(Matrix44));
}
TITLE_FUNCTION(0x8211da58, SetPoseWorldMatrices);

uint32_t GetPartEntry(Guest& g, ModelInstancePtr instance, int32_t index) {
    if (!PartIndexValid(g, instance, index)) return 0;
    return instance->parts + uint32_t(index) * sizeof(InstancePart);
}
TITLE_FUNCTION(0x821221b0, GetPartEntry);

void SetPartVisible(Guest& g, ModelInstancePtr instance, int32_t index, uint8_t visible) {
    if (!PartIndexValid(g, instance, index)) return;
    InstancePartPtr(instance->parts)[index].visible = visible;
}
TITLE_FUNCTION(0x82122218, SetPartVisible);

void SetNodeMatrix(Guest& g, InstancePartPtr part, MatrixPtr matrix) {
    if (!part || !matrix) return;
    if (part->overrideMatrix == 0u) part->overrideMatrix = AllocTracked(g, sizeof(Matrix44));
    if (part->overrideMatrix == 0u) return;
    std::memcpy(GuestToHost(part->overrideMatrix), GuestToHost(matrix.address()), sizeof(Matrix44));
}
TITLE_FUNCTION(0x821228b8, SetNodeMatrix);

void SetPartDrawOrder(Guest&, ModelInstancePtr instance, GuestPtr<be<int32_t>> order, int32_t count) {
    if (!instance || instance->drawOrder == 0u || !order) return;
    const int32_t n = count < int32_t(instance->partCount) ? count : int32_t(instance->partCount);
    GuestPtr<be<int32_t>> target(instance->drawOrder);
    for (int32_t i = 0; i < n; ++i) target[i] = int32_t(order[i]);
}
TITLE_FUNCTION(0x821222a8, SetPartDrawOrder);

void GetNodeRange(Guest&, ModelInstancePtr instance, GuestPtr<be<uint32_t>> array,
                  GuestPtr<be<int32_t>> count) {
    uint32_t materials = 0;
    int32_t n = 0;
    if (instance && instance->materials != 0u) {
        materials = instance->materials;
        n = instance->materialCount;
    } else if (ModelMeshGroupPtr group{instance ? uint32_t(instance->group) : 0u}) {
        materials = group->boundMaterials;
        n = group->boundMaterialCount;
    }
    if (array) *array = materials;
    if (count) *count = n;
}
TITLE_FUNCTION(0x82122270, GetNodeRange);

void CreateMaterialInstances(Guest& g, ModelInstancePtr instance) {
    if (!instance) return;
    FreeTracked(g, instance->materials);
    instance->materials = 0u;
    ModelMeshGroupPtr group(instance->group);
    const int32_t n = group ? int32_t(group->boundMaterialCount) : 0;
    instance->materialCount = n;
    if (n <= 0 || n >= 0x016C16C1 || group->boundMaterials == 0u) return;
    // Plain copies: the names and texture names stay the group's.
    const uint32_t bytes = uint32_t(n) * sizeof(Material);
    instance->materials = AllocTracked(g, bytes);
    if (instance->materials != 0u)
        std::memcpy(GuestToHost(instance->materials), GuestToHost(group->boundMaterials), bytes);
}
TITLE_FUNCTION(0x82122540, CreateMaterialInstances);

void CreateModelMaterials(Guest& g, ModelInstancePtr instance, int32_t index, int32_t slot,
                          uint32_t texture) {
    if (!instance) return;
    if (instance->materials == 0u) CreateMaterialInstances(g, instance);
    const bool valid = index >= 0 && index < int32_t(instance->materialCount) && instance->materials != 0u &&
                       slot >= 0 && slot < 8;
    Assert(g, valid);
    if (!valid) return;
    MaterialPtr own = MaterialPtr(instance->materials) + index;
    if (texture == 0) {
        ModelMeshGroupPtr group(instance->group);
        texture = (MaterialPtr(group->boundMaterials) + index)->samplerTextures[slot];
    }
    own->samplerTextures[slot] = texture;
}
TITLE_FUNCTION(0x82122650, CreateModelMaterials);

void BuildWeightTable(Guest& g, ModelInstancePtr instance) {
    if (!instance) return;
    Assert(g, instance->weightTable == 0u);
    if (instance->weightTable != 0u) return;
    ModelMeshGroupPtr group(instance->group);
    const int32_t n = group ? int32_t(group->boundMaterialCount) : 0;
    WeightTablePtr table(ZeroedBlock(g, sizeof(WeightTable)));
    if (!table) return;
    instance->weightTable = table.address();
    if (n <= 0 || n >= 0x20000000) return;
    GuestPtr<WeightTableEntry> entries(ZeroedBlock(g, uint32_t(n) * sizeof(WeightTableEntry)));
    if (!entries) return;
    table->count = n;
    table->entries = entries.address();
    MaterialPtr materials(group->boundMaterials);
    for (int32_t i = 0; i < n; ++i) {
        entries[i].weight = LoadF32(kStandInFloatOne);
        if (materials && uint32_t(materials[i].name.length) != 0)
            entries[i].value = materials[i].name.chars.address();
    }
}
TITLE_FUNCTION(0x82122020, BuildWeightTable);

void SetWeightTableWeight(Guest& g, WeightTablePtr table, int32_t index, float weight) {
    const bool valid = table && index >= 0 && index < int32_t(table->count) && table->entries != 0u;
    Assert(g, valid);
    if (valid) GuestPtr<WeightTableEntry>(table->entries)[index].weight = weight;
}
TITLE_FUNCTION(0x8211e418, SetWeightTableWeight);

}  // namespace title
