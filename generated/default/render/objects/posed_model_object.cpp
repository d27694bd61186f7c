/*
 * Manages a skinned model from construction to drawing. Loading finds the model, builds an
 * instance with materials and two lights, and then calls the set-up through the virtual table,
 * which picks textures and parts from a counter shared by all these objects. Rendering takes
 * bones, position and heading from the object's render slot under a read lock and draws after
 * unlocking. The ownsSlot byte records whether that slot is the object's own to release or was
 * handed in from outside.
 */
#include "generated/default/render/objects/posed_model_object.h"

#include "generated/default/app/app_data.h"
#include "generated/default/app/render_slot_creators.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/alloc.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/models/material.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_manager_data.h"

namespace title {

using namespace objects_data;
namespace calls = object_model_calls;

namespace {

// Which of the three variant parts each variant shows, and its texture.
constexpr uint32_t kPosedShownPart[kPosedVariantCount] = {0, 1, 2, 1, 2};
// Together with the part table this gives five distinct pairs: variants 0 and 4 share texture 0
// but show parts 0 and 2, and variants 1 and 3 share part 1 but use textures 1 and 3.
constexpr uint32_t kPosedVariantTexture[kPosedVariantCount] = {0, 1, 2, 3, 0};
// Team codes that have a fixed label instead of an index label.
constexpr int32_t kPosedFixedLabelCodes[2] = {30, 31};

RenderObjectPtr PosedBase(PosedModelObjectPtr object) {
    return RenderObjectPtr(object.At(&PosedModelObject::base).address());
}
// Gives the address of the field, not the instance stored in it, as ReleaseOwnedModelInstance
// takes the field itself.
GuestPtr<be<uint32_t>> PosedInstanceField(PosedModelObjectPtr object) {
    return object.At(&PosedModelObject::base).At(&ModelRenderObject::modelInstance);
}
// The texts lie at a fixed stride. The data table below places them 32 bytes apart, so the stride
// has to match, and each text with its ending zero has to fit.
uint32_t PosedText(uint32_t first, uint32_t i) { return first + i * kPosedTextSize; }

// Chooses the name that goes into the label format. Code 30 gives "neutral" and so the texture
// teams/neutral_fan; other codes go through GetIndexLabel. Without the shared block the label is
// 0.
uint32_t PosedLabel(Guest& g) {
    GuestPtr<SharedRecordBlock> block(Load32(app_data::kSharedRecordBlockPointer));
    if (!block) return 0;
    const int32_t code = block->team_words[0];
    if (code == kPosedFixedLabelCodes[0] || code == kPosedFixedLabelCodes[1]) return kPosedFixedLabel;
    return GetIndexLabel(g, code);
}

// One row per material to dress. Stage 1 is written only when setsStage1 is true; otherwise the
// material keeps what it has there.
struct PosedDressing {
    uint32_t material, effect, stage0, stage3;
    bool setsStage1;
    uint32_t stage1;
};

}  // namespace

// The base constructor runs first, and the vtable is set after it so that this class's entries are
// the ones in place. Without a slot table no slot is created, yet the object still counts as the
// owner of its slot field.
PosedModelObjectPtr ConstructPosedModelObject(Guest& g, PosedModelObjectPtr object) {
    ConstructModelRenderObject(g, object.At(&PosedModelObject::base));
    object->base.base.vtable = kPosedModelVtable;
    NameRenderObject(g, PosedBase(object), kPosedModelTypeName);
    if (RenderSlotTablePtr table = ObjectSlotTable(g))
        object->base.base.slot = CreateHandleObject6932(g, table);
    object->ownsSlot = 1;
    return object;
}
TITLE_FUNCTION(0x820e11a8, ConstructPosedModelObject);

// Works from the derived parts inwards: the slot if owned, then the model instance, and the base
// last.
void DestroyPosedModelObject(Guest& g, PosedModelObjectPtr object) {
    object->base.base.vtable = kPosedModelVtable;
    // A handle adopted from the composite's writer stays the writer's.
    if (object->ownsSlot) ReleaseObjectSlot(g, PosedBase(object));
    ReleaseOwnedModelInstance(g, PosedInstanceField(object));
    DestroyModelRenderObject(g, object.At(&PosedModelObject::base));
}
TITLE_FUNCTION(0x820e0f98, DestroyPosedModelObject);

// Bit 0 of flags asks for the memory to be freed as well. The returned pointer is then only the
// old address and must not be read.
PosedModelObjectPtr DeletePosedModelObject(Guest& g, PosedModelObjectPtr object, uint32_t flags) {
    DestroyPosedModelObject(g, object);
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e1158, DeletePosedModelObject);

// May be called again on a loaded object, since the old instance is released before a new one is
// made. Once a quit is requested it returns without touching anything.
void LoadPosedModel(Guest& g, PosedModelObjectPtr object, uint32_t handle) {
    if (calls::QuitRequested(g)) return;
    if (handle != 0) {
        // The object's own slot has to be released before its handle is overwritten. Clearing
        // ownsSlot afterwards keeps the destructor and later loads from releasing the adopted one.
        if (object->ownsSlot) ReleaseObjectSlot(g, PosedBase(object));
        object->ownsSlot = 0;
        object->base.base.slot = handle;
    }
    ReleaseOwnedModelInstance(g, PosedInstanceField(object));
    const uint32_t resource = calls::FindModelResource(g, kPosedModelName);
    object->base.modelResource = resource;
    object->base.model = 0u;
    // Without its model the object stays without one and draws nothing.
    if (resource == 0) return;
    object->base.model = calls::ResourceModel(g, resource);
    object->base.modelInstance = calls::CreateSceneNode(g, object->base.model);
    // The materials must exist before the set-up below, which writes textures and effects into
    // them.
    if (object->base.modelInstance != 0u) calls::CreateModelMaterials(g, object->base.modelInstance);
    const uint32_t registry = calls::SceneLightRegistry(g);
    const uint32_t lights[2] = {kPlacedModelLightA, kPlacedModelLightB};
    for (uint32_t i = 0; i < 2; ++i) {
        ScopedGameString name(g, lights[i]);
        object->base.sceneLights[i] = calls::FindSceneLight(g, registry, name.ptr());
    }
    object->base.sceneLightCount = 2u;
    // Goes through the virtual table, so the set-up entry registered for the object's class runs.
    // It comes last because it needs the instance and its materials.
    CallVirtual(g, object.address(), kRenderObjectSetUpSlot);
}
TITLE_FUNCTION_SYNTHETIC(LoadPosedModel);

// Dresses the instance in the next variant by assigning effects and textures to three materials
// and hiding two of the three variant parts.
void SetUpPosedModel(Guest& g, PosedModelObjectPtr object) {
    if (calls::QuitRequested(g)) return;
    const uint32_t counter = Load32(kPosedVariantCounter);
    // Uses the counter's value from before the increment: 7 gives variant 2 and stores 8. The
    // counter moves on even when the object has no instance.
    const uint32_t variant = counter % kPosedVariantCount;
    Store32(kPosedVariantCounter, counter + 1);
    ModelInstancePtr instance(object->base.modelInstance);
    if (!instance) return;

    const uint32_t labelled = FindLabelledTexture(g, kPosedLabelFormat, PosedLabel(g));
    const uint32_t variant_texture =
        calls::FindTexture(g, PosedText(kPosedVariantTextures, kPosedVariantTexture[variant]));
    const uint32_t stage_three = calls::FindTexture(g, kFigureStageThreeTexture);
    // In table order: the shoes texture, then the jersey's stage 1 and stage 3 textures.
    uint32_t extra[3];
    for (uint32_t i = 0; i < 3; ++i) extra[i] = calls::FindTexture(g, PosedText(kPosedTextures, i));
    const uint32_t library = Load32(render_manager_data::kDrawDescriptionLibraryGlobal);
    const uint32_t a = calls::FindDrawDescription(g, library, kFigureDescriptionA, kModelDressingFormat);
    const uint32_t b = calls::FindDrawDescription(g, library, kFigureDescriptionB, kModelDressingFormat);

    // Only the first row depends on the variant and only the second on the team label; the shoes
    // look the same on every model.
    const PosedDressing dressings[3] = {
        {kPosedMaterial, a, variant_texture, stage_three, false, 0},
        {kFigureMaterialBody, b, labelled, extra[2], true, extra[1]},
        {kFigureMaterialShoes, a, extra[0], stage_three, false, 0},
    };
    // The index is looked up by name in the instance's group but used on this instance's material
    // array, hence the check against the array's count below.
    const calls::MaterialRange range = calls::NodeRange(g, instance.address());
    for (const PosedDressing& d : dressings) {
        const int32_t index = calls::FindMaterialIndex(g, instance->group, d.material);
        // A material the model lacks is left out.
        if (index < 0 || index >= range.count) continue;
        MaterialPtr material = MaterialPtr(range.array) + index;
        material->effect = d.effect;
        material->samplerTextures[0] = d.stage0;
        if (d.setsStage1) material->samplerTextures[1] = d.stage1;
        material->samplerTextures[3] = d.stage3;
    }

    // Only hides parts and never shows one, so it relies on the chosen part being visible already.
    for (uint32_t q = 0; q < 3; ++q) {
        if (q == kPosedShownPart[variant]) continue;
        calls::SetPartVisible(g, instance,
                              calls::FindPartIndex(g, instance->group, PosedText(kPosedVariantParts, q)), 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(SetUpPosedModel);

// Draws nothing in view mode 1. The pass argument is unused, so each pass draws the same model.
void RenderPosedModel(Guest& g, PosedModelObjectPtr object, uint32_t) {
    RenderManagerPtr manager = GetRenderManager(g);
    if (!manager || manager->view_mode == 1u) return;
    RenderSlotTablePtr table(manager->slot_table);
    const uint32_t handle = object->base.base.slot;
    GuestPtr<PosedModelFrame> record(LockRenderSlotForRead(g, table, handle));
    if (!record) return;
    // Copied to locals because the record may not be read once the slot is unlocked, while the
    // placement is built after that.
    const float x = record->position[0];
    const float y = record->position[1];
    const float z = record->position[2];
    const float heading = record->heading;
    ModelInstancePtr instance(object->base.modelInstance);
    SkeletonPosePtr pose(instance ? uint32_t(instance->pose) : 0u);
    // No model, or more bones than the record carries: nothing to draw.
    if (!pose || int32_t(pose->boneCount) > int32_t(kPosedBones)) {
        // This early return holds the lock, so it has to release it, unlike the null record above.
        UnlockRenderSlotRead(g, table, handle);
        return;
    }
    // Reads the matrices straight from the record and therefore has to stay inside the lock. The
    // bone count check before it keeps the pose within what the record holds.
    calls::SetPoseWorldMatrices(g, pose.address(), record.At(&PosedModelFrame::bones).address(),
                                int32_t(kPosedBones));
    UnlockRenderSlotRead(g, table, handle);

    SetMaterialReplacementEffects(g, instance.address(), 0);
    // Both entries can be read without looking at sceneLightCount, because an instance exists only
    // after a load that went on to fill them.
    for (uint32_t i = 0; i < 2; ++i) {
        if (const uint32_t light = object->base.sceneLights[i])
            calls::UploadModelShaderConstants(g, light, i, 0, 1);
    }
    MatrixPtr root = pose.At(&SkeletonPose::root);
    // Builds scale, heading and position into the pose's root, which is then also the object
    // matrix for the draw.
    BuildScaledTurnedPlacement(g, root, LoadF32(kPosedScale), heading, x, y, z);
    GfxSetObjectMatrix(g, root);
    calls::DrawModelInstance(g, instance.address());
}
TITLE_FUNCTION(0x820e0a98, RenderPosedModel);

// Ties the delete, render and set-up functions to the vtable address the constructor stores, which
// is how LoadPosedModel's virtual call reaches SetUpPosedModel.
KEL_RENDER_OBJECT_TABLE_WITH_SET_UP(PosedModelObject, kPosedModelVtable, DeletePosedModelObject,
                                    RenderPosedModel, SetUpPosedModel)

namespace {
using data_origin::C;
// Texts and numbers for the addresses used above. The variant counter starts at 0, so the first
// set-up picks variant 0. The texture names must match the order in which SetUpPosedModel uses
// them.
const TitleDatum kPosedModelData[] = {
    DatumText("posed model: type name", kPosedModelTypeName, "posed model", C),
    DatumU32("posed model: variant counter", kPosedVariantCounter, 0, C),
    DatumText("posed model: model", kPosedModelName, "models/courtside_fan.x", C),
    DatumText("posed model: variant part 0", kPosedVariantParts + 0 * 32, "hat_cap", C),
    DatumText("posed model: variant part 1", kPosedVariantParts + 1 * 32, "hat_band", C),
    DatumText("posed model: variant part 2", kPosedVariantParts + 2 * 32, "hat_none", C),
    DatumText("posed model: variant texture 0", kPosedVariantTextures + 0 * 32, "fans/shirt_a", C),
    DatumText("posed model: variant texture 1", kPosedVariantTextures + 1 * 32, "fans/shirt_b", C),
    DatumText("posed model: variant texture 2", kPosedVariantTextures + 2 * 32, "fans/shirt_c", C),
    DatumText("posed model: variant texture 3", kPosedVariantTextures + 3 * 32, "fans/shirt_d", C),
    DatumText("posed model: own material", kPosedMaterial, "shirt", C),
    DatumText("posed model: label format", kPosedLabelFormat, "teams/%s_fan", C),
    DatumText("posed model: label of codes 30 and 31", kPosedFixedLabel, "neutral", C),
    DatumText("posed model: texture 13", kPosedTextures + 0 * 32, "fans/shoes", C),
    DatumText("posed model: texture 14", kPosedTextures + 1 * 32, "fans/jersey_detail", C),
    DatumText("posed model: texture 15", kPosedTextures + 2 * 32, "fans/jersey_env", C),
    DatumF32("posed model: scale", kPosedScale, 1.0f, C),
    DatumText("figure: body material", kFigureMaterialBody, "jersey", C),
    DatumText("figure: shoes material", kFigureMaterialShoes, "shoes", C),
    DatumText("figure: stage-3 texture", kFigureStageThreeTexture, "fx/figure_env", C),
    DatumText("figure: draw description A", kFigureDescriptionA, "figure_skin", C),
    DatumText("figure: draw description B", kFigureDescriptionB, "figure_cloth", C),
};
TITLE_DATA_TABLE(kPosedModelData);
}  // namespace

}  // namespace title
