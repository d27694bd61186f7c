/*
 * Draws one model that is posed anew each frame from a record in the render slot table.
 * LoadSceneAssetSet has to build the model instance first; without one RenderBlendedModel finds no
 * pose and returns. Rendering copies the root matrix, the bones and the weights into the instance
 * while the slot is locked for reading, keeps one float back, unlocks, and only then moves a part
 * and draws. The object either owns its slot or borrows one given to LoadSceneAssetSet, and
 * ownsSlot decides whether destruction releases it.
 */
#include "generated/default/render/objects/blended_model_object.h"

#include <algorithm>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/models/material.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_slot_allocators.h"

namespace title {

using namespace objects_data;
namespace calls = object_model_calls;

namespace {
// The part that the frame's parameter moves.
constexpr uint32_t kBlendedMovedPart = 3;
}  // namespace

BlendedModelObjectPtr ConstructBlendedModelObject(Guest& g, BlendedModelObjectPtr object) {
    RenderObjectPtr base = object.At(&BlendedModelObject::base);
    ConstructRenderObject(g, base);
    object->base.vtable = kBlendedModelVtable;
    NameRenderObject(g, base, kBlendedModelTypeName);
    // Without a slot table no slot is allocated here, and construction still completes.
    if (RenderSlotTablePtr table = ObjectSlotTable(g)) object->base.slot = AllocateBlendedModelSlot(g, table);
    object->ownsSlot = 1;
    object->modelInstance = 0u;
    object->weightCount = 0;
    object->modeWord = 1u;
    object->flag = 1;
    for (uint32_t i = 0; i < kBlendedModelParts; ++i) object->partIndexes[i] = -1;
    return object;
}
TITLE_FUNCTION(0x820e4360, ConstructBlendedModelObject);

void DestroyBlendedModelObject(Guest& g, BlendedModelObjectPtr object) {
    object->base.vtable = kBlendedModelVtable;
    ReleaseOwnedModelInstance(g, object.At(&BlendedModelObject::modelInstance));
    // An adopted handle belongs to the object that handed it over.
    if (object->ownsSlot == 1) ReleaseObjectSlot(g, object.At(&BlendedModelObject::base));
    DestructRenderObject(g, object.At(&BlendedModelObject::base));
}
TITLE_FUNCTION(0x820e4060, DestroyBlendedModelObject);

BlendedModelObjectPtr DeleteBlendedModelObject(Guest& g, BlendedModelObjectPtr object, uint32_t flags) {
    DestroyBlendedModelObject(g, object);
    // Bit 0 of flags asks for the memory to be freed too; the returned pointer is then only an
    // address and must not be dereferenced.
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e4220, DeleteBlendedModelObject);

void FindBlendedModelParts(Guest& g, BlendedModelObjectPtr object) {
    ModelInstancePtr instance(object->modelInstance);
    if (!instance) return;
    // Four names serve five entries, so the last index keeps the -1 it was given before. The row
    // in the name table is also the position in partIndexes, which puts the moved part at index 3.
    for (uint32_t i = 0; i < 4; ++i)
        object->partIndexes[i] =
            calls::FindPartIndex(g, instance->group, kBlendedPartNames + i * kBlendedPartNameSize);
}
TITLE_FUNCTION_SYNTHETIC(FindBlendedModelParts);

void LoadSceneAssetSet(Guest& g, BlendedModelObjectPtr object, int32_t selector, uint8_t variant_flag,
                       uint32_t shared_slot) {
    // A requested quit leaves the object as it was, with its slot and instance untouched.
    if (calls::QuitRequested(g)) return;
    // The object's own slot must be released before its handle is overwritten, as the handle would
    // be lost otherwise. With a shared handle in place ownsSlot is 0, so a later call with another
    // handle releases nothing. Passing 0 keeps the current slot, owned or shared.
    if (shared_slot != 0) {
        if (object->ownsSlot) ReleaseObjectSlot(g, object.At(&BlendedModelObject::base));
        object->ownsSlot = 0;
        object->base.slot = shared_slot;
    }
    ReleaseOwnedModelInstance(g, object.At(&BlendedModelObject::modelInstance));
    // Indexes found in the previous model mean nothing in the next one, and the early returns
    // below must not leave them behind.
    for (uint32_t i = 0; i < kBlendedModelParts; ++i) object->partIndexes[i] = -1;
    const uint32_t resource = calls::FindModelResource(g, kBlendedModelName);
    // Without its model the object keeps no instance and draws nothing.
    if (resource == 0) return;
    object->weightCount = ModelResourcePtr(resource)->materialCount;
    object->modelInstance = calls::CreateSceneNode(g, calls::ResourceModel(g, resource));
    const uint32_t instance = object->modelInstance;
    if (instance == 0) return;
    calls::BuildWeightTable(g, instance);
    calls::CreateMaterialInstances(g, instance);

    // The flag wins over the selector: any nonzero flag gives 2. With the flag at 0, selector 0
    // gives 1 and any other selector gives 0, so selector 3 picks the first row of the texture
    // table.
    const uint32_t variant = variant_flag != 0 ? 2 : selector == 0 ? 1 : 0;
    const uint32_t texture =
        calls::FindTexture(g, kBlendedVariantTextures + variant * kBlendedVariantTextureSize);
    const char* match = reinterpret_cast<const char*>(GuestToHost(kBlendedTextureMatch));
    const calls::MaterialRange range = calls::NodeRange(g, instance);
    for (int32_t i = 0; i < range.count; ++i) {
        // Only the first texture name is tested, and the match may sit anywhere in it:
        // "fx/fan_home.dds" contains "fan_" and qualifies. A material without a name is skipped
        // before its address is turned into a host pointer.
        MaterialPtr material = MaterialPtr(range.array) + i;
        const uint32_t name = material->textureNames[0];
        if (name != 0 && std::strstr(reinterpret_cast<const char*>(GuestToHost(name)), match) != nullptr)
            material->samplerTextures[0] = texture;
    }
    FindBlendedModelParts(g, object);
}
TITLE_FUNCTION(0x820e40d0, LoadSceneAssetSet);

void RenderBlendedModel(Guest& g, BlendedModelObjectPtr object, uint32_t) {
    RenderManagerPtr manager = GetRenderManager(g);
    if (!manager) return;
    RenderSlotTablePtr table(manager->slot_table);
    const uint32_t handle = object->base.slot;
    GuestPtr<BlendedModelFrame> record(LockRenderSlotForRead(g, table, handle));
    if (!record) return;
    ModelInstancePtr instance(object->modelInstance);
    // A missing instance gives a null pose, so the test below covers both, and instance is not
    // null anywhere after it.
    SkeletonPosePtr pose(instance ? uint32_t(instance->pose) : 0u);
    // A pose of more bones than the record's five would read past it.
    if (!pose || int32_t(pose->boneCount) > int32_t(kBlendedModelBones)) {
        // The slot is already locked here, so this way out has to unlock it, unlike the returns
        // above.
        UnlockRenderSlotRead(g, table, handle);
        return;
    }
    std::memcpy(GuestToHost(pose.At(&SkeletonPose::root).address()),
                GuestToHost(record.At(&BlendedModelFrame::root).address()), sizeof(Matrix44));
    calls::SetPoseWorldMatrices(g, pose.address(), record.At(&BlendedModelFrame::bones).address(),
                                int32_t(kBlendedModelBones));
    if (WeightTablePtr weights{instance->weightTable}) {
        // Past the fourth weight the record holds bone matrices, not weights.
        const int32_t count =
            std::min({int32_t(object->weightCount), int32_t(weights->count), int32_t(kBlendedModelWeights)});
        // The smallest of the three limits holds: 6 materials, a table of 5 and a record of 4
        // weights set weights 0 to 3.
        for (int32_t i = 0; i < count; ++i)
            calls::SetWeightTableWeight(g, weights.address(), i, float(record->weights[i]));
    }
    // The record may not be read after the unlock, so the one value still needed is copied out
    // first.
    const float v = record->partParameter;
    UnlockRenderSlotRead(g, table, handle);

    const uint32_t part = calls::PartEntry(g, instance, object->partIndexes[kBlendedMovedPart]);
    if (part != 0) {
        StackBuffer offset(g, sizeof(Matrix44));
        // The offset shrinks as v nears the value at kFloatOne and is zero when they are equal; a
        // larger v moves the part to the other side.
        const float x = (LoadF32(kFloatOne) - v) * LoadF32(kBlendedPartScale);
        MatrixSetTransform(g, offset.As<Matrix44>(), MatrixModeTranslate, x, LoadF32(kBlendedPartY),
                           LoadF32(kFloatZero));
        calls::SetNodeMatrix(g, part, offset.address());
    }

    // The model is blended over what is already drawn and writes no depth. The three flags are
    // afterwards set to fixed values, not to those found on entry, so a caller that relies on
    // other settings must set them again.
    GfxSetRenderFlag(g, kRenderFlagAlphaBlend, 1);
    GfxSetRenderFlag(g, kRenderFlagDepthAlways, 1);
    GfxSetRenderFlag(g, kRenderFlagDepthWrite, 0);
    calls::DrawModelInstance(g, instance.address());
    GfxSetRenderFlag(g, kRenderFlagAlphaBlend, 0);
    GfxSetRenderFlag(g, kRenderFlagDepthAlways, 0);
    GfxSetRenderFlag(g, kRenderFlagDepthWrite, 1);
}
TITLE_FUNCTION(0x820e3e50, RenderBlendedModel);

KEL_RENDER_OBJECT_TABLE(BlendedModelObject, kBlendedModelVtable, DeleteBlendedModelObject, RenderBlendedModel)

namespace {
using data_origin::C;
// Row order matters: the texture rows follow the variant numbers 0 to 2 at 64 bytes each, and the
// part rows follow partIndexes at 32 bytes each. A longer text would run into the next row.
const TitleDatum kBlendedModelData[] = {
    DatumText("blended model: type name", kBlendedModelTypeName, "blended model", C),
    DatumF32("blended model: part offset y", kBlendedPartY, 0.0f, C),
    DatumText("blended model: model", kBlendedModelName, "models/sidemodel.x", C),
    DatumText("blended model: texture of a nonzero selector", kBlendedVariantTextures + 0 * 64,
              "fx/fan_away.dds", C),
    DatumText("blended model: texture of selector 0", kBlendedVariantTextures + 1 * 64, "fx/fan_home.dds", C),
    DatumText("blended model: texture of the variant", kBlendedVariantTextures + 2 * 64, "fx/fan_special.dds",
              C),
    DatumText("blended model: texture-name match", kBlendedTextureMatch, "fan_", C),
    DatumText("blended model: part 1", kBlendedPartNames + 0 * 32, "blade_a", C),
    DatumText("blended model: part 2", kBlendedPartNames + 1 * 32, "blade_b", C),
    DatumText("blended model: part 3", kBlendedPartNames + 2 * 32, "hub", C),
    DatumText("blended model: part 4", kBlendedPartNames + 3 * 32, "slider", C),
};
TITLE_DATA_TABLE(kBlendedModelData);
}  // namespace

}  // namespace title
