/*
 * Owns a model chosen by mode and draws it from records kept in a render slot.
 * LoadSceneModelByMode builds the model instance and settles which slot supplies the records;
 * RenderWeightedModel locks that slot, moves its root matrix, bone matrices and weights into the
 * instance, and draws with the flags of the mode. Until a load has produced an instance there is
 * no pose, and the draw does nothing. The ownsSlot flag is shared by loading and destruction: it
 * tells both whether the slot may be released. The table at the end supplies the texts that
 * loading looks up.
 */
#include "generated/default/render/objects/weighted_model_object.h"

#include <algorithm>
#include <cstring>

#include "generated/default/app/render_slot_creators.h"
#include "generated/default/core/alloc.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/models/material.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_manager.h"

namespace title {

using namespace objects_data;
namespace calls = object_model_calls;

WeightedModelObjectPtr ConstructWeightedModelObject(Guest& g, WeightedModelObjectPtr object) {
    RenderObjectPtr base = object.At(&WeightedModelObject::base);
    ConstructRenderObject(g, base);
    // Stored after the base part is constructed, so that this class's table is the one left in
    // place for virtual calls.
    object->base.vtable = kWeightedModelVtable;
    NameRenderObject(g, base, kWeightedModelTypeName);
    object->mode = 0;
    object->modelInstance = 0u;
    object->skeleton = 0u;
    object->weightCount = 0;
    // The first slot comes from the class that AllocateWeightedModelSlotFor picks for up to 12
    // bones. LoadSceneModelByMode relies on that: it reallocates only from 13 bones up.
    if (RenderSlotTablePtr table = ObjectSlotTable(g)) object->base.slot = CreateHandleObject964(g, table);
    object->ownsSlot = 1;
    return object;
}
TITLE_FUNCTION(0x820e83a0, ConstructWeightedModelObject);

void DestroyWeightedModelObject(Guest& g, WeightedModelObjectPtr object) {
    // As in a C++ destructor, virtual calls during the teardown must meet this class's table.
    object->base.vtable = kWeightedModelVtable;
    // A slot taken over through the handle of LoadSceneModelByMode belongs to someone else and
    // must outlive this object. The base part goes last, since the slot handle lives in it.
    if (object->ownsSlot) ReleaseObjectSlot(g, object.At(&WeightedModelObject::base));
    ReleaseOwnedModelInstance(g, object.At(&WeightedModelObject::modelInstance));
    DestructRenderObject(g, object.At(&WeightedModelObject::base));
}
TITLE_FUNCTION(0x820e8258, DestroyWeightedModelObject);

WeightedModelObjectPtr DeleteWeightedModelObject(Guest& g, WeightedModelObjectPtr object, uint32_t flags) {
    DestroyWeightedModelObject(g, object);
    // Bit 0 asks for the storage to be freed as well. The returned pointer is then only an address
    // and must not be read through.
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e8350, DeleteWeightedModelObject);

// Rounds down to whole matrices: a record with room for its header and twelve and a half matrices
// holds 12. A record smaller than the header gives 0, because the unsigned subtraction would
// otherwise wrap to a huge capacity.
uint32_t WeightedModelSlotCapacity(uint32_t bytes) {
    return bytes < kWeightedModelFrameHeaderBytes
               ? 0
               : (bytes - kWeightedModelFrameHeaderBytes) / sizeof(Matrix44);
}

namespace {

// A slot of the capacity class of `bones`, or kNoRenderSlotHandle.
uint32_t AllocateWeightedModelSlotFor(Guest& g, RenderSlotTablePtr table, int32_t bones) {
    // The limits are inclusive and tested in rising order, so the first match is the smallest
    // class that fits: 32 bones take the second class, 33 the third. The last class has no upper
    // limit here; RenderWeightedModel checks the real capacity before it reads.
    if (bones <= 12) return CreateHandleObject964(g, table);
    if (bones <= 32) return CreateHandleObject2244(g, table);
    if (bones <= 64) return CreateHandleObject4292(g, table);
    if (bones <= 96) return CreateHandleObject6340(g, table);
    return CreateHandleObject10436(g, table);
}

// Mode 10 wears the team label's texture wherever a material's first texture
// is the labelled one; mode 11 gives one named material a fixed texture.
void DressWeightedModel(Guest& g, WeightedModelObjectPtr object, uint32_t label) {
    // The caller has already made sure that there is an instance. Modes other than 10 and 11 leave
    // the materials as they were created.
    const calls::MaterialRange range = calls::NodeRange(g, object->modelInstance);
    MaterialPtr materials(range.array);
    if (object->mode == 10) {
        const uint32_t texture = FindLabelledTexture(g, kWeightedLabelFormat, label);
        for (int32_t i = 0; i < range.count; ++i) {
            if (GuestTextsEqual(materials[i].textureNames[0], kWeightedLabelMaterialTexture))
                materials[i].samplerTextures[0] = texture;
        }
    } else if (object->mode == 11) {
        const uint32_t texture = calls::FindTexture(g, kWeightedMode11Texture);
        // Without the texture the material keeps the one it came with.
        if (texture == 0) return;
        for (int32_t i = 0; i < range.count; ++i) {
            // An unnamed material is passed over before its characters are compared.
            if (uint32_t(materials[i].name.length) != 0 &&
                GuestTextsEqual(materials[i].name.chars.address(), kWeightedMode11Material))
                materials[i].samplerTextures[0] = texture;
        }
    }
}

}  // namespace

// Replaces whatever model the object had. The old instance is released even if the new mode has no
// path or its resource is not found, so a failed load leaves the object without a model rather
// than with the previous one. The slot is touched only after a resource has been found.
void LoadSceneModelByMode(Guest& g, WeightedModelObjectPtr object, int32_t mode, int32_t side,
                          uint32_t handle) {
    object->mode = mode;
    // Modes past the path table have no model.
    const uint32_t path = mode >= 0 && uint32_t(mode) < kWeightedModelPathCount
                              ? Load32(kWeightedModelPaths + 4 * uint32_t(mode))
                              : 0;
    const uint32_t resource = path ? calls::FindModelResource(g, path) : 0;
    ReleaseOwnedModelInstance(g, object.At(&WeightedModelObject::modelInstance));
    object->skeleton = 0u;
    if (resource == 0) return;

    // One weight per material of the resource; RenderWeightedModel uses this as one of the limits
    // when it copies weights.
    object->weightCount = ModelResourcePtr(resource)->materialCount;
    object->modelInstance = calls::CreateSceneNode(g, calls::ResourceModel(g, resource));
    if (object->modelInstance != 0u) calls::BuildWeightTable(g, object->modelInstance);

    RenderSlotTablePtr table = ObjectSlotTable(g);
    if (handle != 0) {
        // The handle's owner keeps it; the object's own slot goes first.
        if (object->ownsSlot) ReleaseObjectSlot(g, object.At(&WeightedModelObject::base));
        // From here on neither a later load nor the destructor releases the slot, since only the
        // constructor sets this flag to 1.
        object->ownsSlot = 0;
        object->base.slot = handle;
    } else {
        // Only this branch looks up the skeleton, as its bone count is needed just to size an own
        // slot. With a handle from outside the field stays 0.
        object->skeleton = calls::ResourceSkeleton(g, resource);
        const int32_t bones = object->skeleton != 0u ? int32_t(Load32(object->skeleton)) : 0;
        // The first word of the skeleton is its bone count. With 12 bones or fewer the present
        // slot is kept, even a larger one from an earlier load; with 40 bones it is exchanged for
        // one of the 64-bone class.
        if (bones >= 13 && object->ownsSlot && table) {
            ReleaseObjectSlot(g, object.At(&WeightedModelObject::base));
            object->base.slot = AllocateWeightedModelSlotFor(g, table, bones);
        }
    }

    const uint32_t label = TeamWordLabel(g, side);
    if (object->modelInstance == 0u) return;
    // Has to run before DressWeightedModel, which overwrites texture fields in the materials it
    // finds on the instance.
    calls::CreateMaterialInstances(g, object->modelInstance);
    DressWeightedModel(g, object, label);
}
TITLE_FUNCTION(0x820e8438, LoadSceneModelByMode);

// Feeds the instance under the read lock, then draws after releasing it. Every exit after a
// successful lock must unlock, or the slot would stay read-locked.
void RenderWeightedModel(Guest& g, WeightedModelObjectPtr object, uint32_t) {
    RenderManagerPtr manager = GetRenderManager(g);
    if (!manager) return;
    RenderSlotTablePtr table(manager->slot_table);
    const uint32_t handle = object->base.slot;
    GuestPtr<WeightedModelFrame> record(LockRenderSlotForRead(g, table, handle));
    if (!record) return;

    // A count or a pose past what the slot holds would read beyond the record:
    // that frame is skipped like a count outside 1 to 199.
    const int32_t n = record->matrixCount;
    // The low 16 bits of the handle are the slot's index in the size table.
    const int32_t capacity = int32_t(WeightedModelSlotCapacity(table->sizes[handle & 0xFFFF]));
    ModelInstancePtr instance(object->modelInstance);
    SkeletonPosePtr pose(instance ? uint32_t(instance->pose) : 0u);
    // A missing instance gives a null pose and is rejected here too, so the code below can use the
    // instance freely. In a slot for 12 matrices, a count of 12 passes and 13 is skipped; a pose
    // with 20 bones is skipped even if the record's count is 5.
    if (n <= 0 || n >= 200 || n > capacity || !pose || int32_t(pose->boneCount) > capacity) {
        UnlockRenderSlotRead(g, table, handle);
        return;
    }
    // Both matrices are in guest memory with the same byte order, so the bytes are copied without
    // conversion.
    std::memcpy(GuestToHost(pose.At(&SkeletonPose::root).address()),
                GuestToHost(record.At(&WeightedModelFrame::root).address()), sizeof(Matrix44));
    calls::SetPoseWorldMatrices(g, pose.address(), record.At(&WeightedModelFrame::bones).address(), n);
    if (WeightTablePtr weights{instance->weightTable}) {
        // The smallest limit wins, which keeps both the record's array and the weight table in
        // bounds: 6 materials, a table of 4 and 32 weights in the record copy 4.
        const int32_t count =
            std::min({int32_t(object->weightCount), int32_t(weights->count), int32_t(kWeightedModelWeights)});
        for (int32_t i = 0; i < count; ++i)
            calls::SetWeightTableWeight(g, weights.address(), i, float(record->weights[i]));
    }
    // The record is not read directly after this point, so the lock need not span the draw.
    UnlockRenderSlotRead(g, table, handle);

    const int32_t mode = object->mode;
    GfxSetRenderFlag(g, kRenderFlagDepthWrite, 0);
    GfxSetRenderFlag(g, kRenderFlagAlphaBlend, 1);
    // Modes 0 and 1 respect depth, while the others draw over what is there. The default covers
    // the modes without a case of their own, such as 2 to 9, with additive blending and no
    // culling.
    switch (mode) {
        case 0:
            GfxSetRenderFlag(g, kRenderFlagDepthAlways, 0);
            GfxSetRenderFlag(g, kRenderFlagBlendAlpha, 1);
            break;
        case 1:
            GfxSetRenderFlag(g, kRenderFlagDepthAlways, 0);
            GfxSetRenderFlag(g, kRenderFlagBlendAdditive, 1);
            break;
        case 10:
        case 11:
            GfxSetRenderFlag(g, kRenderFlagDepthAlways, 1);
            GfxSetRenderFlag(g, kRenderFlagBlendAlpha, 1);
            GfxSetRenderFlag(g, kRenderFlagNoCull, 1);
            break;
        case 12:
            GfxSetRenderFlag(g, kRenderFlagDepthAlways, 1);
            GfxSetRenderFlag(g, kRenderFlagBlendAlpha, 1);
            break;
        default:
            GfxSetRenderFlag(g, kRenderFlagDepthAlways, 1);
            GfxSetRenderFlag(g, kRenderFlagBlendAdditive, 1);
            GfxSetRenderFlag(g, kRenderFlagNoCull, 1);
            break;
    }
    calls::DrawModelInstance(g, instance.address());
    // Only mode 11 leaves alpha blending off; after the other modes it stays on for whatever is
    // drawn next.
    if (mode == 11) GfxSetRenderFlag(g, kRenderFlagAlphaBlend, 0);
    // Puts back fixed values, not the flags found on entry. Blend alpha is set again because mode
    // 1 and the default choose additive blending.
    GfxSetRenderFlag(g, kRenderFlagNoCull, 0);
    GfxSetRenderFlag(g, kRenderFlagDepthWrite, 1);
    GfxSetRenderFlag(g, kRenderFlagDepthAlways, 0);
    GfxSetRenderFlag(g, kRenderFlagBlendAlpha, 1);
}
TITLE_FUNCTION(0x820e7ea8, RenderWeightedModel);

KEL_RENDER_OBJECT_TABLE(WeightedModelObject, kWeightedModelVtable, DeleteWeightedModelObject,
                        RenderWeightedModel)

namespace {
using data_origin::C;
// Path entries are 4 bytes apart and path texts 32, both indexed by mode: mode 10 has its entry at
// offset 40 and its text at 320. A text and its terminator must fit in 32 bytes, or they run into
// the next mode's text.
const TitleDatum kWeightedModelData[] = {
    // Four bytes before the mode-11 material name.
    DatumText("weighted model: type name", kWeightedModelTypeName, "wmo", C),
    DatumText("weighted model: label format", kWeightedLabelFormat, "teams/%s_logo", C),
    DatumText("weighted model: labelled texture", kWeightedLabelMaterialTexture, "logo_home", C),
    DatumText("weighted model: mode 11 texture", kWeightedMode11Texture, "fx/glass_shine", C),
    DatumText("weighted model: mode 11 material", kWeightedMode11Material, "glass", C),
    DatumU32("weighted model: path of mode 0", kWeightedModelPaths + 0, kWeightedModelPathTexts + 0 * 32, C),
    DatumU32("weighted model: path of mode 1", kWeightedModelPaths + 4, kWeightedModelPathTexts + 1 * 32, C),
    DatumU32("weighted model: path of mode 10", kWeightedModelPaths + 40, kWeightedModelPathTexts + 10 * 32,
             C),
    DatumU32("weighted model: path of mode 11", kWeightedModelPaths + 44, kWeightedModelPathTexts + 11 * 32,
             C),
    DatumU32("weighted model: path of mode 12", kWeightedModelPaths + 48, kWeightedModelPathTexts + 12 * 32,
             C),
    DatumText("weighted model: mode 0 model", kWeightedModelPathTexts + 0 * 32, "models/net.x", C),
    DatumText("weighted model: mode 1 model", kWeightedModelPathTexts + 1 * 32, "models/flash.x", C),
    DatumText("weighted model: mode 10 model", kWeightedModelPathTexts + 10 * 32, "models/banner.x", C),
    DatumText("weighted model: mode 11 model", kWeightedModelPathTexts + 11 * 32, "models/backboard.x", C),
    DatumText("weighted model: mode 12 model", kWeightedModelPathTexts + 12 * 32, "models/streamer.x", C),
};
TITLE_DATA_TABLE(kWeightedModelData);
}  // namespace

}  // namespace title
