/*
 * Builds the four kinds of camera controller in guest memory and supplies the functions their
 * class tables point to. The constructors all go through one helper and differ only in object
 * size, table address and kind number. The same delete, update and set-ramp functions serve all
 * four kinds, and the data table at the end puts their addresses into the guest class tables. A
 * virtual call on a controller therefore goes from the address stored at construction, through
 * that table, back into this code.
 */
#include "generated/default/render/camera_controllers.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

constexpr uint32_t kCameraControllerVtable = 0x82009edc;
constexpr uint32_t kMatchCameraVtable = 0x82009f3c;
constexpr uint32_t kPadOrbitCameraVtable = 0x82009f7c;
constexpr uint32_t kFixedTiltCameraVtable = 0x82009f94;
constexpr uint32_t kControllerEnabledFlags = 2;

// The size must cover at least a whole CameraController, because the ramps inside it are set up
// whatever the kind. Clearing comes first, so parameter and node start at 0 and deleting a fresh
// controller finds nothing to release.
uint32_t ConstructCameraKind(Guest& g, uint32_t controller, uint32_t size, uint32_t vtable, int32_t kind) {
    std::memset(GuestToHost(controller), 0, size);
    GuestPtr<CameraController> c(controller);
    c->base.vtable = vtable;
    c->base.kind = kind;
    c->base.flags = kControllerEnabledFlags;
    // The five ramps lie back to back from pitch to ahead, 32 bytes each; index 2, for example,
    // gives 20 + 64 = 84, the offset of dolly.
    for (uint32_t i = 0; i < 5; ++i)
        InitRampedValue(
            g, RampedValuePtr(controller + offsetof(CameraController, pitch) + i * sizeof(RampedValue)));
    return controller;
}

// The controller owns its ramped parameter: deleting it releases that too.
uint32_t DeleteCameraController(Guest& g, uint32_t controller, uint32_t flags) {
    GuestPtr<CameraControllerBase> c(controller);
    // The field is cleared before the virtual call, so the controller no longer refers to the
    // parameter while that is being deleted.
    const uint32_t parameter = c->parameter;
    c->parameter = 0u;
    if (parameter != 0) CallVirtual(g, parameter, 0, 1u);
    // Bit 0 asks for the memory as well; without it the controller's block stays allocated. The
    // returned address is only a value once the block is freed.
    if (flags & 1) FreeTracked(g, controller);
    return controller;
}
TITLE_FUNCTION_SYNTHETIC(DeleteCameraController);

void UpdateCameraControllerView(Guest&, uint32_t, uint32_t, float) {}
TITLE_FUNCTION_SYNTHETIC(UpdateCameraControllerView);

void SetCameraControllerRamp(Guest&, uint32_t controller, uint32_t parameter) {
    GuestPtr<CameraControllerBase>(controller)->parameter = parameter;
}
TITLE_FUNCTION_SYNTHETIC(SetCameraControllerRamp);

}  // namespace

uint32_t ConstructCameraController(Guest& g, uint32_t controller) {
    return ConstructCameraKind(g, controller, sizeof(CameraController), kCameraControllerVtable,
                               kCameraControllerKind);
}
TITLE_FUNCTION(0x820bf220, ConstructCameraController);

uint32_t ConstructMatchCamera(Guest& g, uint32_t controller) {
    return ConstructCameraKind(g, controller, sizeof(MatchCamera), kMatchCameraVtable, kMatchCameraKind);
}
TITLE_FUNCTION(0x820bfee8, ConstructMatchCamera);

uint32_t ConstructFixedTiltCamera(Guest& g, uint32_t controller) {
    // These 244 bytes are the 228 of CameraController plus 16 more, which the helper only clears.
    return ConstructCameraKind(g, controller, 244, kFixedTiltCameraVtable, kFixedTiltCameraKind);
}
TITLE_FUNCTION(0x820c0ca8, ConstructFixedTiltCamera);

uint32_t ConstructPadOrbitCamera(Guest& g, uint32_t controller) {
    return ConstructCameraKind(g, controller, sizeof(CameraController), kPadOrbitCameraVtable,
                               kPadOrbitCameraKind);
}
TITLE_FUNCTION(0x820c0618, ConstructPadOrbitCamera);

void SetMatchCameraFocus(Guest&, GuestPtr<MatchCamera> camera, GuestPtr<be<float>> focus) {
    for (uint32_t i = 0; i < 4; ++i) camera->focus[i] = float(focus[i]);
}
TITLE_FUNCTION(0x820bfce8, SetMatchCameraFocus);

namespace {
using data_origin::C;
// The order is fixed by the slot numbers: delete is 0, update 1 and set ramp 2, four bytes apart.
// The match camera's entries thus sit at 0x82009f3c, 0x82009f40 and 0x82009f44.
#define KEL_CAMERA_TABLE(Name, table)                                                           \
    DatumU32(Name ": delete", table + 0, GuestAddressOf<&DeleteCameraController>(), C),         \
        DatumU32(Name ": update", table + 4, GuestAddressOf<&UpdateCameraControllerView>(), C), \
        DatumU32(Name ": set ramp", table + 8, GuestAddressOf<&SetCameraControllerRamp>(), C)
const TitleDatum kCameraControllerTables[] = {
    KEL_CAMERA_TABLE("CameraController vtable", kCameraControllerVtable),
    KEL_CAMERA_TABLE("MatchCamera vtable", kMatchCameraVtable),
    KEL_CAMERA_TABLE("PadOrbitCamera vtable", kPadOrbitCameraVtable),
    KEL_CAMERA_TABLE("FixedTiltCamera vtable", kFixedTiltCameraVtable),
};
#undef KEL_CAMERA_TABLE
TITLE_DATA_TABLE(kCameraControllerTables);
}  // namespace

}  // namespace title
