/*
 * Poses, places and draws one skinned model from a record that it reads through a render slot.
 * Construction takes a slot, and LoadSceneAssets then builds the model instance, finds the lights
 * and calls the virtual set-up slot, through which BindSceneModelMaterials dresses the new
 * materials. RenderSceneModel holds the slot's read lock while it copies the placement and the
 * bones, and draws after giving it back. The ownsSlot field decides whether the slot is released
 * with the object or was handed in from outside.
 */
#include "generated/default/render/objects/scene_model_object.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/models/material.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/render_slot_allocators.h"

namespace title {

using namespace objects_data;
namespace calls = object_model_calls;

namespace {

// The cast relies on RenderObject being the first thing inside ModelRenderObject, so that both
// share one address.
RenderObjectPtr SceneBase(SceneModelObjectPtr object) {
    return RenderObjectPtr(object.At(&SceneModelObject::base).address());
}
// Returns the address of the field, not the instance in it, because ReleaseOwnedModelInstance
// takes the field itself.
GuestPtr<be<uint32_t>> SceneInstanceField(SceneModelObjectPtr object) {
    return object.At(&SceneModelObject::base).At(&ModelRenderObject::modelInstance);
}
// Texts of one kind lie at a fixed spacing, so no pointer table is needed. With the 32 bytes used
// in the data table, text 2 starts 64 bytes after the first.
uint32_t SceneText(uint32_t first, uint32_t i) { return first + i * kSceneModelTextSize; }

}  // namespace

SceneModelObjectPtr ConstructSceneModelObject(Guest& g, SceneModelObjectPtr object) {
    ConstructModelRenderObject(g, object.At(&SceneModelObject::base));
    // Written after the base constructor, so that this class's table is the one left in the
    // object.
    object->base.base.vtable = kSceneModelVtable;
    NameRenderObject(g, SceneBase(object), kSceneModelTypeName);
    if (RenderSlotTablePtr table = ObjectSlotTable(g))
        object->base.base.slot = AllocateSceneModelSlot(g, table);
    // Marks the slot for release by the destructor. LoadSceneAssets clears the mark when it puts a
    // foreign handle in its place.
    object->ownsSlot = 1;
    object->variantFlag = 0;
    object->floatA = LoadF32(kSceneModelFloatA);
    object->floatB = LoadF32(kSceneModelFloatB);
    object->extraDescription = 0u;
    return object;
}
TITLE_FUNCTION(0x820e5768, ConstructSceneModelObject);

// Works from the derived part down: the slot and the model instance are given up while the base is
// still whole, and the base goes last. A slot that came in through LoadSceneAssets is left to
// whoever passed it.
void DestroySceneModelObject(Guest& g, SceneModelObjectPtr object) {
    object->base.base.vtable = kSceneModelVtable;
    if (object->ownsSlot) ReleaseObjectSlot(g, SceneBase(object));
    ReleaseOwnedModelInstance(g, SceneInstanceField(object));
    DestroyModelRenderObject(g, object.At(&SceneModelObject::base));
}
TITLE_FUNCTION(0x820e5460, DestroySceneModelObject);

SceneModelObjectPtr DeleteSceneModelObject(Guest& g, SceneModelObjectPtr object, uint32_t flags) {
    DestroySceneModelObject(g, object);
    // Only bit 0 decides whether the memory is freed. The address is returned in both cases and
    // must not be read after a free.
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e5628, DeleteSceneModelObject);

// Can be called again on a loaded object: the old instance is released before the new one is made.
// When a quit is requested it returns before changing anything, and a handle of 0 keeps the slot
// the object already has.
void LoadSceneAssets(Guest& g, SceneModelObjectPtr object, uint8_t variant_flag, uint32_t handle) {
    if (calls::QuitRequested(g)) return;
    if (handle != 0) {
        // ReleaseObjectSlot is given only the object, so it has to run before the new handle
        // overwrites the slot field.
        if (object->ownsSlot) ReleaseObjectSlot(g, SceneBase(object));
        object->ownsSlot = 0;
        object->base.base.slot = handle;
    }
    object->variantFlag = variant_flag;
    ReleaseOwnedModelInstance(g, SceneInstanceField(object));
    const uint32_t resource = calls::FindModelResource(g, kSceneModelPath);
    // Both fields are written before the test below, so a failed lookup does not leave the
    // previous model's pointers behind.
    object->base.modelResource = resource;
    object->base.model = 0u;
    // Without its model the object stays without one and draws nothing.
    if (resource == 0) return;
    object->base.model = calls::ResourceModel(g, resource);
    object->base.modelInstance = calls::CreateSceneNode(g, calls::ResourceModel(g, resource));
    // The materials have to exist before the set-up call at the end, which writes effects and
    // textures into them.
    if (object->base.modelInstance != 0u) calls::CreateModelMaterials(g, object->base.modelInstance);

    const uint32_t registry = calls::SceneLightRegistry(g);
    for (uint32_t i = 0; i < 2; ++i) {
        ScopedGameString name(g, SceneText(kSceneModelLights, i));
        // A light that is not found is stored as 0, and RenderSceneModel skips that entry. The
        // count below is 2 either way.
        object->base.sceneLights[i] = calls::FindSceneLight(g, registry, name.ptr());
    }
    object->base.sceneLightCount = 2u;
    // Comes last because BindSceneModelMaterials needs the instance and its materials.
    CallVirtual(g, object.address(), kRenderObjectSetUpSlot);
}
TITLE_FUNCTION(0x820e54e0, LoadSceneAssets);

void BindSceneModelMaterials(Guest& g, SceneModelObjectPtr object) {
    if (calls::QuitRequested(g)) return;
    uint32_t textures[8];
    for (uint32_t i = 0; i < 8; ++i) textures[i] = calls::FindTexture(g, SceneText(kSceneModelTextures, i));
    const uint32_t library = Load32(render_manager_data::kDrawDescriptionLibraryGlobal);
    uint32_t descriptions[4];
    for (uint32_t i = 0; i < 4; ++i)
        descriptions[i] = calls::FindDrawDescription(g, library, SceneText(kSceneModelDescriptions, i),
                                                     kModelDressingFormat);
    // Stored before the instance is checked, so the pass 1 description is set even when there is
    // no model to dress.
    object->extraDescription = descriptions[3];

    ModelInstancePtr instance(object->base.modelInstance);
    if (!instance) return;
    // Stage textures of the three materials (0 leaves a stage as it is).
    struct Dressing {
        uint32_t stage0, stage1, stage3;
    };
    // The row number is the material number. Row 1, the "shirt" material, takes textures[2],
    // textures[3] and textures[4] for stages 0, 1 and 3.
    const Dressing dressings[3] = {{textures[0], 0, textures[1]},
                                   {textures[2], textures[3], textures[4]},
                                   {textures[5], textures[6], textures[7]}};
    const calls::MaterialRange range = calls::NodeRange(g, instance.address());
    for (uint32_t m = 0; m < 3; ++m) {
        const int32_t index =
            calls::FindMaterialIndex(g, instance->group, SceneText(kSceneModelMaterials, m));
        // A material the model lacks is left out.
        if (index < 0 || index >= range.count) continue;
        MaterialPtr material = MaterialPtr(range.array) + index;
        material->effect = descriptions[m];
        material->samplerTextures[0] = dressings[m].stage0;
        // Stage 1 is skipped by material number, not by testing for 0. A 0 from a texture lookup
        // for any other entry is written into the material.
        if (m != 0) material->samplerTextures[1] = dressings[m].stage1;
        material->samplerTextures[3] = dressings[m].stage3;
    }
}
TITLE_FUNCTION_SYNTHETIC(BindSceneModelMaterials);

void RenderSceneModel(Guest& g, SceneModelObjectPtr object, uint32_t pass) {
    RenderManagerPtr manager = GetRenderManager(g);
    if (!manager || manager->view_mode == 1u) return;
    RenderSlotTablePtr table(manager->slot_table);
    const uint32_t handle = object->base.base.slot;
    GuestPtr<SceneModelFrame> record(LockRenderSlotForRead(g, table, handle));
    if (!record) return;
    // Position and turn are copied out now because the record may only be read while the lock is
    // held.
    const float x = record->position[0];
    const float y = record->position[1];
    const float z = record->position[2];
    const float turn = LoadF32(kSceneModelBaseTurn) + float(record->turn);
    ModelInstancePtr instance(object->base.modelInstance);
    SkeletonPosePtr pose(instance ? uint32_t(instance->pose) : 0u);
    // No pose in the record, no model, or more bones than the record carries.
    if (record->valid == 0 || !pose || int32_t(pose->boneCount) > int32_t(kPosedBones)) {
        UnlockRenderSlotRead(g, table, handle);
        return;
    }
    // The bones are read straight from the record, so this call must stay ahead of the unlock. The
    // count passed is the record's capacity, which the test above has shown to be no less than the
    // pose's own bone count.
    calls::SetPoseWorldMatrices(g, pose.address(), record.At(&SceneModelFrame::bones).address(),
                                int32_t(kPosedBones));
    UnlockRenderSlotRead(g, table, handle);

    // Called in every pass, with 0 outside pass 1, so that each draw states its own replacement.
    SetMaterialReplacementEffects(g, instance.address(), pass == 1 ? uint32_t(object->extraDescription) : 0u);
    // A light keeps its own index: if the first is missing, the second is still uploaded as number
    // 1.
    for (uint32_t i = 0; i < 2; ++i) {
        if (const uint32_t light = object->base.sceneLights[i])
            calls::UploadModelShaderConstants(g, light, i, 0, 1);
    }
    const float scale = LoadF32(object->variantFlag != 0 ? kSceneModelScaleChosen : kSceneModelScale);
    // The placement is built inside the pose's root matrix, and that same matrix is then set as
    // the object matrix, so both steps must come before the draw.
    MatrixPtr root = pose.At(&SkeletonPose::root);
    BuildScaledTurnedPlacement(g, root, scale, turn, x, y, z);
    GfxSetObjectMatrix(g, root);
    calls::DrawModelInstance(g, instance.address());
}
TITLE_FUNCTION(0x820e5020, RenderSceneModel);

KEL_RENDER_OBJECT_TABLE_WITH_SET_UP(SceneModelObject, kSceneModelVtable, DeleteSceneModelObject,
                                    RenderSceneModel, BindSceneModelMaterials)

namespace {
using data_origin::C;
// The order carries meaning, since the code reaches these texts by index. The first three
// descriptions pair with the three materials, and the fourth becomes extraDescription. The 32-byte
// steps must agree with kSceneModelTextSize.
const TitleDatum kSceneModelData[] = {
    DatumText("scene model: type name", kSceneModelTypeName, "scene model", C),
    DatumF32("scene model: first float", kSceneModelFloatA, 1.0f, C),
    DatumF32("scene model: second float", kSceneModelFloatB, 0.0f, C),
    DatumF32("scene model: scale", kSceneModelScale, 1.0f, C),
    DatumText("scene model: model", kSceneModelPath, "models/bench_crowd.x", C),
    DatumText("scene model: first scene light", kSceneModelLights + 0 * 32, "light_key", C),
    DatumText("scene model: second scene light", kSceneModelLights + 1 * 32, "light_fill", C),
    DatumText("scene model: texture 1", kSceneModelTextures + 0 * 32, "crowd/body", C),
    DatumText("scene model: texture 2", kSceneModelTextures + 1 * 32, "crowd/body_env", C),
    DatumText("scene model: texture 3", kSceneModelTextures + 2 * 32, "crowd/shirt", C),
    DatumText("scene model: texture 4", kSceneModelTextures + 3 * 32, "crowd/shirt_detail", C),
    DatumText("scene model: texture 5", kSceneModelTextures + 4 * 32, "crowd/shirt_env", C),
    DatumText("scene model: texture 6", kSceneModelTextures + 5 * 32, "crowd/face", C),
    DatumText("scene model: texture 7", kSceneModelTextures + 6 * 32, "crowd/face_detail", C),
    DatumText("scene model: texture 8", kSceneModelTextures + 7 * 32, "crowd/face_env", C),
    DatumText("scene model: description 1", kSceneModelDescriptions + 0 * 32, "skin_body", C),
    DatumText("scene model: description 2", kSceneModelDescriptions + 1 * 32, "skin_cloth", C),
    DatumText("scene model: description 3", kSceneModelDescriptions + 2 * 32, "skin_face", C),
    DatumText("scene model: description 4", kSceneModelDescriptions + 3 * 32, "skin_flat", C),
    DatumText("scene model: material 1", kSceneModelMaterials + 0 * 32, "body", C),
    DatumText("scene model: material 2", kSceneModelMaterials + 1 * 32, "shirt", C),
    DatumText("scene model: material 3", kSceneModelMaterials + 2 * 32, "face", C),
};
TITLE_DATA_TABLE(kSceneModelData);
}  // namespace

}  // namespace title
