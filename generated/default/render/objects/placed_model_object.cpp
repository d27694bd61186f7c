/*
 * Draws one model at the world matrix that a render slot record supplies. The constructor creates
 * the slot and the model instance, and the destructor releases both. Render uploads two scene
 * lights, copies what it needs from the record under a read lock, and draws after unlocking. The
 * model may be absent: the instance is then null and nothing is drawn.
 */
#include "generated/default/render/objects/placed_model_object.h"

#include <cstring>

#include "generated/default/app/render_slot_creators.h"
#include "generated/default/core/alloc.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_manager.h"

namespace title {

using namespace objects_data;
namespace calls = object_model_calls;

PlacedModelObjectPtr ConstructPlacedModelObject(Guest& g, PlacedModelObjectPtr object) {
    RenderObjectPtr base = object.At(&PlacedModelObject::base);
    ConstructRenderObject(g, base);
    object->base.vtable = kPlacedModelVtable;
    NameRenderObject(g, base, kPlacedModelTypeName);
    // Cleared before the lookup, so a missing resource leaves a null that the destructor and
    // render both test for.
    object->modelInstance = 0u;
    // Without a slot table no slot is created, and the handle stays as the base constructor left
    // it.
    if (RenderSlotTablePtr table = ObjectSlotTable(g)) object->base.slot = CreateHandleObject68(g, table);
    object->ownsSlot = 1;
    if (const uint32_t resource = calls::FindModelResource(g, kPlacedModelResourceName)) {
        object->modelInstance = calls::CreateSceneNode(g, calls::ResourceModel(g, resource));
    }
    return object;
}
TITLE_FUNCTION(0x820e0820, ConstructPlacedModelObject);

void DestroyPlacedModelObject(Guest& g, PlacedModelObjectPtr object) {
    object->base.vtable = kPlacedModelVtable;
    // The instance's contents are released before its storage is freed, and the field is then
    // cleared so that it no longer names freed memory.
    if (const uint32_t instance = object->modelInstance) {
        calls::ReleaseModelInstance(g, instance);
        FreeTracked(g, instance);
        object->modelInstance = 0u;
    }
    // The slot handle lives in the base part, so it is given back before that part is destroyed.
    ReleaseObjectSlot(g, object.At(&PlacedModelObject::base));
    DestructRenderObject(g, object.At(&PlacedModelObject::base));
}
TITLE_FUNCTION(0x820e0760, DestroyPlacedModelObject);

PlacedModelObjectPtr DeletePlacedModelObject(Guest& g, PlacedModelObjectPtr object, uint32_t flags) {
    DestroyPlacedModelObject(g, object);
    // Bit 0 of the flags frees the storage as well; the returned pointer must not be read after
    // that.
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e07d0, DeletePlacedModelObject);

namespace {

// Uploads the named scene light's constants as light set `set`. A name that no
// light is registered under uploads nothing: there is no light to read.
void UploadPlacedModelLight(Guest& g, uint32_t registry, uint32_t name, uint32_t set) {
    // The string has to outlive the lookup, which takes a pointer to it.
    ScopedGameString text(g, name);
    const uint32_t light = calls::FindSceneLight(g, registry, text.ptr());
    if (light) calls::UploadModelShaderConstants(g, light, set, 0, 1);
}

}  // namespace

// The lights are uploaded ahead of every early return, so sets 0 and 1 are written even when the
// model is hidden or has no record.
void RenderPlacedModel(Guest& g, PlacedModelObjectPtr object, uint32_t) {
    const uint32_t registry = calls::SceneLightRegistry(g);
    UploadPlacedModelLight(g, registry, kPlacedModelLightA, 0);
    UploadPlacedModelLight(g, registry, kPlacedModelLightB, 1);

    RenderManagerPtr manager = GetRenderManager(g);
    if (!manager) return;
    RenderSlotTablePtr table(manager->slot_table);
    const uint32_t handle = object->base.slot;
    GuestPtr<PlacedModelFrame> record(LockRenderSlotForRead(g, table, handle));
    // A null record returns without an unlock. Past this point every path has to reach the unlock
    // below.
    if (!record) return;

    // Scaled first, then placed: the record's translation is kept exactly.
    StackBuffer scale(g, sizeof(Matrix44));
    StackBuffer world(g, sizeof(Matrix44));
    const float k = LoadF32(kPlacedModelScale);
    MatrixSetTransform(g, scale.As<Matrix44>(), MatrixModeScale, k, k, k);
    // With the scale on the left, a scale of 2 and a translation of (10, 0, 5) leave the
    // translation at (10, 0, 5); the other order would give (20, 0, 10).
    MatrixMultiply(g, world.As<Matrix44>(), scale.As<Matrix44>(), record.At(&PlacedModelFrame::world));
    // Copied out like the world matrix, because the record must not be read once it is unlocked.
    const uint8_t visible = record->visible;
    UnlockRenderSlotRead(g, table, handle);

    ModelInstancePtr instance(object->modelInstance);
    // Tested only after the unlock, so a hidden model does not leave the slot locked.
    if (visible == 0 || !instance) return;
    // Turned on only if it is off, and left on after the draw.
    if ((uint32_t(TheGraphicsDevice()->renderFlags) & kRenderFlagDepthWrite) == 0)
        GfxSetRenderFlag(g, kRenderFlagDepthWrite, 1);
    if (SkeletonPosePtr pose{instance->pose}) {
        // Both matrices are in guest memory, so the bytes are copied as they are, without a change
        // of byte order. The root has to be written before the pose update that follows. An
        // instance without a pose skips both steps and is still drawn.
        std::memcpy(GuestToHost(pose.At(&SkeletonPose::root).address()), GuestToHost(world.address()),
                    sizeof(Matrix44));
        calls::UpdateSkeletonPose(g, pose.address(), 1);
    }
    calls::DrawModelInstance(g, instance.address());
}
TITLE_FUNCTION(0x820e05f8, RenderPlacedModel);

// This table names no set-up function: the constructor already makes everything render needs.
KEL_RENDER_OBJECT_TABLE(PlacedModelObject, kPlacedModelVtable, DeletePlacedModelObject, RenderPlacedModel)

namespace {
using data_origin::C;
// With the scale at 1.0 the model is drawn with exactly the record's matrix.
const TitleDatum kPlacedModelData[] = {
    // The image keeps one text here that the ball's snapshot label reads too.
    DatumText("placed model: type name", kPlacedModelTypeName, "ball", C),
    DatumText("placed model: model resource", kPlacedModelResourceName, "models/ball.x", C),
    DatumText("placed model: scene light A", kPlacedModelLightA, "light_key", C),
    DatumText("placed model: scene light B", kPlacedModelLightB, "light_fill", C),
    DatumF32("placed model: scale", kPlacedModelScale, 1.0f, C),
};
TITLE_DATA_TABLE(kPlacedModelData);
}  // namespace

}  // namespace title
