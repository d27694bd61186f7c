/*
 * Builds, changes and tears down model instances, which share a group's descriptions and materials
 * until they are given copies of their own. CreateSceneNode allocates and clears an instance, then
 * InitModelInstance adds the pose, the parts and the draw order. Parts and own materials are
 * counted arrays: the stored address is that of the first element, and the word before it holds
 * the count that teardown walks. Own materials and the weight table come later, on request, and
 * need the group set by InitModelInstance. ReleaseModelInstance ends the instance's use of all of
 * these.
 */
#include "generated/default/models/model_instance.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/models/material.h"
#include "generated/default/models/matrix_source.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/pose_data.h"
#include "generated/default/models/render_description.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

// These limits keep the block sizes within 32 bits. For parts of 20 bytes, 0x0CCCCCCC * 20 + 4 is
// 0xFFFFFFF4; one part more would wrap round to a tiny block.
constexpr uint32_t kLargestPartCount = 0x0CCCCCCC;
constexpr uint32_t kLargestOrderCount = 0x3FFFFFFF;
constexpr uint32_t kLargestMaterialCount = 0x016C16C1;
constexpr uint32_t kWordsInInstance = sizeof(ModelInstance) / 4;

// A block of `count` elements behind a count word; gives the first element,
// or 0 (reported) when the allocation failed.
uint32_t AllocCounted(Guest& g, int32_t count, uint32_t element, uint32_t largest) {
    // A negative or too large count asks for 0xFFFFFFFF bytes, so it takes the same failure path
    // as a refused allocation. A count of 0 still gives a block with its count word, and so a
    // nonzero address.
    const bool fits = count >= 0 && uint32_t(count) <= largest;
    const uint32_t block = AllocTracked(g, fits ? 4 + uint32_t(count) * element : 0xFFFFFFFFu);
    if (!block) return 0;  // reported by the allocator
    Store32(block, uint32_t(count));
    return block + 4;
}

bool PartIndexInside(Guest& g, ModelInstancePtr instance, int32_t index) {
    const bool inside = index >= 0 && index < int32_t(instance->partCount) && instance->parts != 0u;
    Assert(g, inside);
    return inside;
}

// The number of elements comes from the word before the array, not from materialCount. Clearing
// the address lets CreateMaterialInstances start again without freeing the old block twice.
void DestroyOwnMaterials(Guest& g, ModelInstancePtr instance) {
    const uint32_t first = instance->materials;
    if (!first) return;
    const MaterialPtr materials(first);
    for (uint32_t i = Load32(first - 4); i > 0; --i) DestroyNamedEntry(g, materials + int32_t(i - 1));
    FreeTracked(g, first - 4);
    instance->materials = 0u;
}

}  // namespace

ModelInstancePtr CreateSceneNode(Guest& g, uint32_t model) {
    const ModelInstancePtr instance(AllocTracked(g, sizeof(ModelInstance)));
    if (!instance) return instance;
    // Needed before InitModelInstance, which leaves the weight table and the lights alone, and the
    // draw order too when there are no parts.
    ClearModelInstance(g, instance);
    InitModelInstance(g, instance, model);
    return instance;
}
TITLE_FUNCTION(0x82121c68, CreateSceneNode);

void ClearModelInstance(Guest&, ModelInstancePtr instance) {
    for (uint32_t i = 0; i < kWordsInInstance; ++i) Store32(instance.address() + 4 * i, 0);
}
TITLE_FUNCTION(0x82121fe0, ClearModelInstance);

void InitModelInstance(Guest& g, ModelInstancePtr instance, uint32_t model) {
    // A null model gives an instance without parts on a pose without bones.
    const ModelMeshGroupPtr group(model);
    const int32_t parts = group ? int32_t(uint32_t(group->partCount)) : 0;
    instance->group = model;
    instance->partCount = parts;

    const SkeletonPosePtr pose(AllocTracked(g, sizeof(SkeletonPose)));
    if (pose)
        ConstructSkeletonPose(g, pose, SkeletonDefinitionPtr(group ? uint32_t(group->boundSkeleton) : 0u));
    instance->pose = pose.address();
    // Without a pose this is 0. With more bones than a palette holds it is also 0, and skinned
    // parts then follow a single bone.
    const uint8_t palette_fits = pose && int32_t(pose->boneCount) <= kSkinPaletteSize;

    const InstancePartPtr first(AllocCounted(g, parts, sizeof(InstancePart), kLargestPartCount));
    instance->parts = first.address();
    if (!first) {
        // GetPartEntry, SetPartVisible and the drawing code bound their indices by partCount, so
        // it must not promise parts that were not allocated.
        instance->partCount = 0;  // no parts to walk
    } else {
        for (int32_t i = 0; i < parts; ++i) ConstructInstancePart(g, first + i);
        const RenderDescriptionPtr descriptions(group ? uint32_t(group->parts) : 0u);
        for (int32_t i = 0; i < parts; ++i) {
            Assert(g, i < int32_t(uint32_t(group->partCount)));
            // Without descriptions a part gets 0 here, and DrawMeshParts returns before drawing
            // any batch of it.
            InitInstancePart(g, first + i, descriptions ? (descriptions + i).address() : 0u, palette_fits,
                             pose);
        }
    }

    // The zero address is what marks an instance without own materials; GetNodeRange and
    // DrawModelInstance test it before they use the count.
    instance->materialCount = -1;
    instance->materials = 0u;

    // Read again because a failed part allocation has set it to 0; the draw order then stays 0 as
    // well.
    const int32_t count = instance->partCount;
    if (count != 0) {
        const GuestPtr<be<int32_t>> order(
            AllocTracked(g, uint32_t(count) > kLargestOrderCount ? 0xFFFFFFFFu : uint32_t(count) * 4));
        instance->drawOrder = order.address();
        // Part i is drawn i-th until SetPartDrawOrder changes it. After a failed allocation the
        // loop does not run, and DrawModelInstance draws no parts.
        for (int32_t i = 0; order && i < count; ++i) order[i] = i;
    }
}
TITLE_FUNCTION(0x821222e0, InitModelInstance);

// The fields keep their old addresses, so the instance must not be used or released again
// afterwards.
void ReleaseModelInstance(Guest& g, ModelInstancePtr instance) {
    if (const uint32_t pose = instance->pose) CallVirtual<uint32_t>(g, pose, 0, 1u);
    if (const WeightTablePtr table{uint32_t(instance->weightTable)}) {
        // The entries go first, because their address is stored in the table that the next line
        // frees.
        DeleteHeldObject(g, table);
        FreeTracked(g, table.address());
    }
    if (const uint32_t first = instance->materials) {
        const MaterialPtr materials(first);
        for (uint32_t i = Load32(first - 4); i > 0; --i) DestroyNamedEntry(g, materials + int32_t(i - 1));
        FreeTracked(g, first - 4);
    }
    if (const uint32_t parts = instance->parts) {
        // An array of no parts has no first element to hold a vtable, so its block is freed
        // directly.
        if (Load32(parts - 4) == 0) {
            FreeTracked(g, parts - 4);
        } else {
            // 3 sets both flag bits of DeleteInstanceParts: destroy the whole array, then free its
            // block with the count word.
            CallVirtual<uint32_t>(g, parts, 0, 3u);
        }
    }
    FreeTracked(g, instance->drawOrder);
}
TITLE_FUNCTION(0x821226e8, ReleaseModelInstance);

uint32_t GetPartEntry(Guest& g, ModelInstancePtr instance, int32_t index) {
    if (!PartIndexInside(g, instance, index)) return 0;
    return (InstancePartPtr(instance->parts) + index).address();
}
TITLE_FUNCTION(0x821221b0, GetPartEntry);

void SetPartVisible(Guest& g, ModelInstancePtr instance, int32_t index, uint8_t visible) {
    if (!PartIndexInside(g, instance, index)) return;
    InstancePartPtr(instance->parts)[uint32_t(index)].visible = visible;
}
TITLE_FUNCTION(0x82122218, SetPartVisible);

void SetNodeMatrix(Guest& g, InstancePartPtr part, MatrixPtr matrix) {
    if (part->overrideMatrix == 0u) {
        part->overrideMatrix = AllocTracked(g, sizeof(Matrix44));
        // After a failed allocation the part stays without an override matrix, and a later call
        // tries again.
        if (part->overrideMatrix == 0u) return;
    }
    std::memmove(GuestToHost(part->overrideMatrix), matrix.get(), sizeof(Matrix44));
}
TITLE_FUNCTION(0x821228b8, SetNodeMatrix);

void SetPartDrawOrder(Guest&, ModelInstancePtr instance, GuestPtr<be<int32_t>> order, int32_t count) {
    const int32_t parts = instance->partCount;
    // A short list replaces just the front: {3, 1} over 0, 1, 2, 3 gives 3, 1, 2, 3, which draws
    // part 3 twice and part 0 not at all. Indices are not checked here; DrawModelInstance skips
    // those outside the parts.
    const int32_t n = count < parts ? count : parts;
    const GuestPtr<be<int32_t>> target(instance->drawOrder);
    if (!target) return;
    for (int32_t i = 0; i < n; ++i) target[uint32_t(i)] = int32_t(order[uint32_t(i)]);
}
TITLE_FUNCTION(0x821222a8, SetPartDrawOrder);

// The caller gets the address of the live array, not a copy. An address of own materials goes
// stale when CreateMaterialInstances runs again or the instance is released.
void GetNodeRange(Guest&, ModelInstancePtr instance, GuestPtr<be<uint32_t>> array,
                  GuestPtr<be<int32_t>> count) {
    if (instance->materials != 0u) {
        *array = uint32_t(instance->materials);
        *count = int32_t(instance->materialCount);
        return;
    }
    const ModelMeshGroupPtr group(instance->group);
    *array = group ? uint32_t(group->boundMaterials) : 0u;
    *count = group ? int32_t(group->boundMaterialCount) : 0;
}
TITLE_FUNCTION(0x82122270, GetNodeRange);

void CreateMaterialInstances(Guest& g, ModelInstancePtr instance) {
    // Copies from an earlier call go first, and with them any texture set through
    // CreateModelMaterials.
    DestroyOwnMaterials(g, instance);
    const ModelMeshGroupPtr group(instance->group);
    const int32_t n = group ? int32_t(group->boundMaterialCount) : 0;
    instance->materialCount = n;
    const MaterialPtr own(AllocCounted(g, n, sizeof(Material), kLargestMaterialCount));
    instance->materials = own.address();
    if (!own) return;
    // Each element is constructed before CopyMaterial writes to it. Without bound materials in the
    // group the elements stay as constructed.
    for (int32_t i = 0; i < n; ++i) ConstructMaterial(g, own + i);
    const MaterialPtr bound(group ? uint32_t(group->boundMaterials) : 0u);
    for (int32_t i = 0; bound && i < n; ++i) CopyMaterial(g, own + i, bound + i);
}
TITLE_FUNCTION(0x82122540, CreateMaterialInstances);

void CreateModelMaterials(Guest& g, ModelInstancePtr instance, int32_t index, int32_t slot,
                          uint32_t texture) {
    // The copies are made on first use, so the texture change below stays with this instance and
    // leaves the group's materials untouched.
    if (instance->materials == 0u) CreateMaterialInstances(g, instance);
    const int32_t count = instance->materialCount;
    // The address is tested too, since after a failed allocation materialCount still holds the
    // group's count.
    const bool inside = index >= 0 && index < count && instance->materials != 0u;
    AssertMsg(g, inside, pose_data::kOwnMaterialIndexFormat, index, count);
    const bool slot_inside = slot >= 0 && slot < 8;
    Assert(g, slot_inside);
    if (!inside || !slot_inside) return;
    // The same index fits both arrays because the own materials were copied from the group's in
    // order.
    if (texture == 0) {
        const ModelMeshGroupPtr group(instance->group);
        const MaterialPtr bound(group ? uint32_t(group->boundMaterials) : 0u);
        texture = bound ? uint32_t((bound + index)->samplerTextures[slot]) : 0u;
    }
    (MaterialPtr(instance->materials) + index)->samplerTextures[slot] = texture;
}
TITLE_FUNCTION(0x82122650, CreateModelMaterials);

void BuildWeightTable(Guest& g, ModelInstancePtr instance) {
    Assert(g, instance->weightTable == 0u);
    // A second build would drop the weights already set; the first table stays.
    if (instance->weightTable != 0u) return;
    const WeightTablePtr table(AllocTracked(g, sizeof(WeightTable)));
    if (!table) return;
    const ModelMeshGroupPtr group(instance->group);
    ConstructWeightTable(g, table, group ? int32_t(group->boundMaterialCount) : 0);
    instance->weightTable = table.address();
    const MaterialPtr bound(group ? uint32_t(group->boundMaterials) : 0u);
    for (int32_t i = 0; bound && i < int32_t(table->count); ++i) {
        // An unnamed material stores 0 instead of the address of an empty text, which keeps it out
        // of name searches.
        const GameString& name = bound[uint32_t(i)].name;
        SetWeightTableValue(g, table, i, uint32_t(name.length) != 0 ? name.chars.address() : 0u);
    }
}
TITLE_FUNCTION(0x82122020, BuildWeightTable);

InstancePartPtr ConstructInstancePart(Guest&, InstancePartPtr part) {
    part->vtable = pose_data::kInstancePartVtable;
    return part;
}
TITLE_FUNCTION(0x821227c8, ConstructInstancePart);

void InitInstancePart(Guest& g, InstancePartPtr part, uint32_t description, uint8_t paletteFits,
                      SkeletonPosePtr pose) {
    part->description = description;
    // Set before the early return below, because DrawMeshParts and DestroyInstancePart read 0 as
    // no source.
    part->matrixSource = 0u;
    part->visible = 1;
    part->overrideMatrix = 0u;
    const RenderDescriptionPtr rd(description);
    // Without a pose there is nothing for a source to follow.
    if (!rd || !pose) return;
    // A skinned part gets a palette built from its bone table. A rigid part, or a skinned one
    // whose skeleton has too many bones, gets an attachment to the one bone named by boneIndex.
    if (rd->skinned && paletteFits) {
        part->matrixSource = CreateSkinPalette(g, pose, GuestPtr<be<int16_t>>(rd->boneTable)).address();
    } else {
        part->matrixSource = CreateBoneAttachment(g, pose, rd->boneIndex).address();
    }
}
TITLE_FUNCTION(0x82122840, InitInstancePart);

void DestroyInstancePart(Guest& g, InstancePartPtr part) {
    part->vtable = pose_data::kInstancePartVtable;
    if (const uint32_t source = part->matrixSource) CallVirtual<uint32_t>(g, source, 0, 1u);
    FreeTracked(g, part->overrideMatrix);
}
TITLE_FUNCTION(0x821227d8, DestroyInstancePart);

// With flags 3 and a count word of 3, parts 2, 1 and 0 are destroyed and the block is freed from
// four bytes before part 0, so `part` must be the first element. With flags 1 a lone part is
// destroyed and freed at its own address.
uint32_t DeleteInstanceParts(Guest& g, InstancePartPtr part, uint32_t flags) {
    if (flags & 2) {
        const uint32_t block = part.address() - 4;
        for (uint32_t i = Load32(block); i > 0; --i) DestroyInstancePart(g, part + int32_t(i - 1));
        if (flags & 1) FreeTracked(g, block);
        return block;
    }
    DestroyInstancePart(g, part);
    if (flags & 1) FreeTracked(g, part.address());
    return part.address();
}
TITLE_FUNCTION(0x821224a0, DeleteInstanceParts);

namespace {
using data_origin::C;
// Puts DeleteInstanceParts into the table that ConstructInstancePart stores in each part; the
// virtual call in ReleaseModelInstance arrives there.
const TitleDatum kModelInstanceData[] = {
    DatumU32("InstancePart vtable: delete", pose_data::kInstancePartVtable,
             GuestAddressOf<&DeleteInstanceParts>(), C),
    DatumText("model instance: own material index format", pose_data::kOwnMaterialIndexFormat,
              "Material %d of %d", C),
};
TITLE_DATA_TABLE(kModelInstanceData);
}  // namespace

}  // namespace title
