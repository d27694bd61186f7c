/*
 * Holds the base of the model-carrying render objects and the helpers their classes share for
 * slots, owned instances, labelled textures, placements and materials. Construction runs the
 * RenderObject constructor first and then installs this class's table, so a derived class stores
 * its own table after that. The helpers go through guest addresses, with 0 standing for "nothing
 * there", and several pass that 0 along instead of failing. The table entry at the end comes after
 * the functions it names have been registered.
 */
#include "generated/default/render/objects/model_render_object.h"

#include <cstring>

#include "generated/default/app/app_data.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/alloc.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/models/material.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/sdk/crt/crt_format.h"

namespace title {

using namespace objects_data;

ModelRenderObjectPtr ConstructModelRenderObject(Guest& g, ModelRenderObjectPtr object) {
    ConstructRenderObject(g, object.At(&ModelRenderObject::base));
    object->base.vtable = kModelRenderObjectVtable;
    object->modelResource = 0u;
    object->model = 0u;
    object->modelInstance = 0u;
    object->sceneLightCount = 0u;
    object->sceneLights[0] = 0u;
    object->sceneLights[1] = 0u;
    object->reserved[0] = 0u;
    object->reserved[1] = 0u;
    return object;
}
TITLE_FUNCTION(0x820e2278, ConstructModelRenderObject);

// Only the table and the RenderObject part are handled here. A class that filled modelInstance has
// to pass that field to ReleaseOwnedModelInstance before it gets this far.
void DestroyModelRenderObject(Guest& g, ModelRenderObjectPtr object) {
    object->base.vtable = kModelRenderObjectVtable;
    DestructRenderObject(g, object.At(&ModelRenderObject::base));
}
TITLE_FUNCTION(0x820e22d8, DestroyModelRenderObject);

ModelRenderObjectPtr DeleteModelRenderObject(Guest& g, ModelRenderObjectPtr object, uint32_t flags) {
    DestroyModelRenderObject(g, object);
    // Bit 0 of flags asks for the memory back as well; with it set, the returned pointer is just
    // the old address and must not be read.
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION_SYNTHETIC(DeleteModelRenderObject);

// The node's table differs from the one render objects get below, where slot 1 renders and slots 2
// and 3 return the object, so a render object must not be passed as the node.
void SubmitRenderable(Guest& g, uint32_t node) {
    const int32_t count = CallVirtual<int32_t>(g, node, 3);
    const uint32_t matrices = CallVirtual<uint32_t>(g, node, 2);
    GfxUploadBoneMatrices(g, GuestPtr<be<uint32_t>>(matrices), count);
    GfxSetTransformConstants(g, MatrixPtr(CallVirtual<uint32_t>(g, node, 1)));
}
TITLE_FUNCTION(0x820dff00, SubmitRenderable);

void NameRenderObject(Guest& g, RenderObjectPtr object, uint32_t type_name) {
    ScopedGameString name(g, type_name);
    AssignString(g, object.At(&RenderObject::name), name.ptr());
}

RenderSlotTablePtr ObjectSlotTable(Guest& g) {
    RenderManagerPtr manager = GetRenderManager(g);
    return manager ? RenderSlotTablePtr(manager->slot_table) : RenderSlotTablePtr();
}

// The handle stays in the object afterwards, so call this once per slot held.
void ReleaseObjectSlot(Guest& g, RenderObjectPtr object) {
    const uint32_t handle = object->slot;
    RenderSlotTablePtr table = ObjectSlotTable(g);
    if (handle == kNoRenderSlotHandle || !table) return;
    ReleaseRenderSlot(g, table, handle);
}

void ReleaseOwnedModelInstance(Guest& g, GuestPtr<be<uint32_t>> field) {
    const uint32_t instance = *field;
    if (instance == 0) return;
    // The instance's own holdings go first, while its memory is still valid. Clearing the field
    // last makes a repeated call do nothing.
    object_model_calls::ReleaseModelInstance(g, instance);
    FreeTracked(g, instance);
    *field = 0u;
}

bool GuestTextsEqual(uint32_t a, uint32_t b) {
    // Two null texts count as different, so a missing name never matches another missing name.
    if (a == 0 || b == 0) return false;
    return std::strcmp(reinterpret_cast<const char*>(GuestToHost(a)),
                       reinterpret_cast<const char*>(GuestToHost(b))) == 0;
}

uint32_t TeamWordLabel(Guest& g, int32_t word) {
    GuestPtr<SharedRecordBlock> block(Load32(app_data::kSharedRecordBlockPointer));
    if (!block) return 0;
    // Any nonzero word picks the second entry: 0 reads team_words[0], while 1 and 5 both read
    // team_words[1].
    return GetIndexLabel(g, block->team_words[word == 0 ? 0 : 1]);
}

uint32_t FindLabelledTexture(Guest& g, uint32_t format, uint32_t label) {
    // A 0 from TeamWordLabel can be passed straight in, as it returns before formatting.
    if (label == 0) return 0;
    // The label is game data: it only ever fills the format's one argument.
    constexpr uint32_t kNameRoom = 256;
    StackBuffer name(g, kNameRoom);
    crt::Snprintf(g, name.address(), kNameRoom, format, label);
    return object_model_calls::FindTexture(g, name.address());
}

void BuildScaledTurnedPlacement(Guest& g, MatrixPtr out, float scale, float turn, float x, float y, float z) {
    StackBuffer parts(g, 3 * sizeof(Matrix44));
    MatrixPtr s(parts.address());
    MatrixPtr r(parts.address() + sizeof(Matrix44));
    MatrixPtr sr(parts.address() + 2 * sizeof(Matrix44));
    MatrixSetTransform(g, s, MatrixModeScale, scale, scale, scale);
    MatrixSetTransform(g, r, MatrixModeRotateY, turn, 0.0f, 0.0f);
    MatrixMultiply(g, sr, s, r);
    // The scale matrix is already folded into sr, so its storage is reused for the move. Moving
    // last keeps the position unscaled: with scale 2, turn 0 and position (10, 0, 5), the point
    // (1, 0, 0) becomes (2, 0, 0) and then (12, 0, 5).
    MatrixSetTransform(g, s, MatrixModeTranslate, x, y, z);
    MatrixMultiply(g, out, sr, s);
}

void SetMaterialReplacementEffects(Guest& g, uint32_t instance, uint32_t effect) {
    // Without an instance the range is empty and nothing is written.
    const object_model_calls::MaterialRange range = object_model_calls::NodeRange(g, instance);
    for (int32_t i = 0; i < range.count; ++i) (MaterialPtr(range.array) + i)->replacementEffect = effect;
}

namespace {
// The base draws nothing of its own.
void ModelRenderObjectDrawsNothing(Guest&, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(ModelRenderObjectDrawsNothing);
}  // namespace

KEL_RENDER_OBJECT_TABLE(ModelRenderObject, kModelRenderObjectVtable, DeleteModelRenderObject,
                        ModelRenderObjectDrawsNothing)

}  // namespace title
