/*
 * Creates camera controllers and files them in the node-tree table, and looks up the models and
 * textures that render objects share. The four Add functions hand a byte size and a constructor to
 * one helper, which allocates, constructs, searches for a free slot and undoes its work when there
 * is none. The resource loader walks arrays of names in guest memory and stores what it finds at
 * the same index in parallel arrays.
 */
#include "generated/default/render/camera_registration.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/render/camera_controller.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/render_services.h"
#include "generated/default/users/resource_registry.h"

namespace title {

using namespace render_manager_data;

namespace {

// Files a new controller in the first empty slot of the table's sixteen.
uint32_t RegisterCameraController(Guest& g, GuestPtr<NodeTreeTable> table, uint32_t bytes,
                                  uint32_t (*construct)(Guest&, uint32_t)) {
    const uint32_t controller = AllocTracked(g, bytes);
    if (controller == 0) return 0;
    construct(g, controller);
    // A null table gives null slots, so the search is skipped and the new controller goes straight
    // to the cleanup below.
    GuestPtr<PtrArray> slots = table ? table.At(&NodeTreeTable::slot_objects) : GuestPtr<PtrArray>();
    const bool has_slots = slots && slots->data != 0u;
    for (uint32_t i = 0; has_slots && i < kNodeTreeSlots; ++i) {
        // This is the address of the slot, not its content, which is why it is loaded to test it
        // and stored through to fill it.
        const uint32_t place = PtrArrayGet(g, slots, i);
        if (Load32(place) != 0) continue;
        Store32(place, controller);
        // The count does not steer the search, so gaps are reused: with slots 0, 1 and 3 taken,
        // the new controller goes into slot 2.
        table->slot_object_count = uint32_t(table->slot_object_count) + 1;
        return controller;
    }
    // Nobody would ever own a controller the full table turned away.
    if (Load32(controller) != 0) {
        // A set first word is the class table, so the controller's own delete can run; the flag 1
        // makes it free the memory too.
        CallVirtual(g, controller, 0, 1u);
    } else {
        // Without a class table there is nothing to call through, so the block is freed directly.
        FreeTracked(g, controller);
    }
    return 0;
}

}  // namespace

uint32_t AddCameraController(Guest& g, GuestPtr<NodeTreeTable> table) {
    // The lambda captures nothing, so it converts to the plain function pointer the helper takes.
    // The byte size must match the structure this constructor fills.
    return RegisterCameraController(g, table, kCameraControllerBytes, [](Guest& g, uint32_t c) {
        return ConstructCameraController(g, CameraControllerPtr(c)).address();
    });
}
TITLE_FUNCTION(0x820de878, AddCameraController);

uint32_t AddMatchCamera(Guest& g, GuestPtr<NodeTreeTable> table) {
    return RegisterCameraController(g, table, kMatchCameraBytes, [](Guest& g, uint32_t c) {
        return ConstructMatchCamera(g, MatchCameraPtr(c)).address();
    });
}
TITLE_FUNCTION(0x820de908, AddMatchCamera);

uint32_t AddFixedTiltCamera(Guest& g, GuestPtr<NodeTreeTable> table) {
    return RegisterCameraController(g, table, kFixedTiltCameraBytes, [](Guest& g, uint32_t c) {
        return ConstructFixedTiltCamera(g, FixedTiltCameraPtr(c)).address();
    });
}
TITLE_FUNCTION(0x820de998, AddFixedTiltCamera);

uint32_t AddPadOrbitCamera(Guest& g, GuestPtr<NodeTreeTable> table) {
    return RegisterCameraController(g, table, kPadOrbitCameraBytes, [](Guest& g, uint32_t c) {
        return ConstructPadOrbitCamera(g, CameraControllerPtr(c)).address();
    });
}
TITLE_FUNCTION(0x820dea28, AddPadOrbitCamera);

void LoadSharedRenderResources(Guest& g) {
    for (uint32_t i = 0; i < kSharedRenderModelCount; ++i) {
        const uint32_t name = Load32(kSharedModelNames + 4 * i);
        const uint32_t model = FindResourceKind7(g, GuestPtr<char>(name));
        // Stored before the check, so a missing model leaves 0 in its entry; its mesh data entry
        // is then not written.
        Store32(kSharedRenderModels + 4 * i, model);
        AssertMsg(g, model != 0, kSharedModelMissingMessage, name);
        if (model == 0) continue;
        const uint32_t data =
            DrawableMeshGroup(ModelResourcePtr(model), render_services::ModelField288(g, model));
        Store32(kSharedRenderModelData + 4 * i, data);
        AssertMsg(g, data != 0, kSharedModelDataMissingMessage, name);
    }
    // Entries are four bytes apart, so the last of the fifteen is at offset 56. A missing texture
    // is reported and stored as 0, and the loop goes on.
    for (uint32_t i = 0; i < kSharedRenderTextureCount; ++i) {
        const uint32_t name = Load32(kSharedTextureNames + 4 * i);
        const uint32_t texture = FindResourceKind1(g, GuestPtr<char>(name));
        Store32(kSharedRenderTextures + 4 * i, texture);
        AssertMsg(g, texture != 0, kSharedTextureMissingMessage, name);
    }
}
TITLE_FUNCTION(0x820e1238, LoadSharedRenderResources);

}  // namespace title
