/*
 * Moves a camera target sideways after a focus point and lets a settings file adjust the camera.
 * The constructor builds on the pad orbit camera and installs a ramp object, which holds the
 * target position between updates. UpdateMatchCamera times the step, picks the chase speeds by
 * mode, moves the target toward the focus last stored by SetMatchCameraFocus, and passes the
 * result through the ramp object into the matrix. LoadMatchCameraSettings parses a file through a
 * handler that writes into the controller, its ramp object and its node. The snap flag and yaw
 * limit are shared by all match cameras, and the table at the end connects the methods to their
 * vtables.
 */
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/file_load.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/models/camera_node.h"
#include "generated/default/models/models_data.h"
#include "generated/default/render/camera_controller.h"
#include "generated/default/render/camera_controller_internal.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/render/xml_handlers.h"
#include "generated/default/title_data.h"

namespace title {

using namespace camera_data;
using namespace camera_internal;

namespace {

// While 0, the next update that reaches the target step puts the target on the focus without a
// chase, then sets this to 1.
uint8_t match_camera_snap_done = 0;
// Serves twice in the update: as a factor of the yaw and as its upper bound.
float match_camera_yaw_limit = kInitialYawLimit;

// Guest-side layout: the reader calls through the vtable word, and the camera word holds the guest
// address of the camera to change.
struct MatchCameraSettingsHandler {
    be<uint32_t> vtable;
    be<uint32_t> camera;
};

// The settings handler's class table sits in the title-data region (the image
// has no table of its own for it).
constexpr uint32_t kMatchCameraSettingsHandlerVtable = 0x840ddc00;

}  // namespace

// Both accessors return references to the shared variables, so a caller can write 0 here to make
// the camera snap again.
uint8_t& MatchCameraSnapDone() { return match_camera_snap_done; }
float& MatchCameraYawLimit() { return match_camera_yaw_limit; }

// Stores the ramp object and resets the controller's ramped values to the match defaults. A ramp
// of 0 is accepted: the controller fields are still set, and the offset height, which exists only
// in the ramp object, is skipped.
void SetMatchCameraRamp(Guest& g, MatchCameraPtr c, uint32_t ramp) {
    auto camera = CameraControllerPtr(c.address());
    SetWord4(g, CameraControllerBasePtr(c.address()), ramp);
    CameraRampDefaults d;
    d.pitch_value = kMatchPitchStart;
    d.pitch_deceleration = LoadF32(models_data::kRampDeceleration);
    d.position[0] = 0.0f;
    d.position[1] = kDefaultHeight;
    d.position[2] = LoadF32(kDefaultPositionDepth);
    d.dolly_value = kMaximumDistance;
    d.dolly_acceleration = kDollyAcceleration;
    d.dolly_deceleration = kDollyDeceleration;
    d.dolly_lower = 0.0f;
    d.dolly_upper = kMaximumDistance;
    WriteCommonRampDefaults(camera, ramp, d);
    auto side = camera.At(&CameraController::side);
    SetRampedFields(side, 0.0f, kChaseSpeedLimit, kChaseAcceleration, kDollyDeceleration);
    side->lower_bound = 0.0f;
    side->upper_bound = kChaseSpeedLimit;
    auto ahead = camera.At(&CameraController::ahead);
    SetRampedFields(ahead, 0.0f, kMaximumDistance, LoadF32(models_data::kRampSpeedLimit), kAheadDeceleration);
    ahead->lower_bound = kAheadMinimum;
    ahead->upper_bound = kAheadMaximum;
    if (ramp) RampedQuadPtr(ramp)->second_offset[1] = kDefaultOffsetHeight;
    SetForwardAxis(camera);
}
TITLE_FUNCTION_SYNTHETIC(SetMatchCameraRamp);

MatchCameraPtr ConstructMatchCamera(Guest& g, MatchCameraPtr c) {
    auto camera = CameraControllerPtr(c.address());
    ConstructPadOrbitCamera(g, camera);
    // Written after the base constructor has run, so that the match camera's own vtable and kind
    // are the ones that remain.
    c->camera.base.vtable = kMatchCameraVtable;
    c->camera.base.kind = kMatchCameraKind;
    c->camera.position[0] = 0.0f;
    c->camera.position[1] = 0.0f;
    c->camera.position[2] = LoadF32(kDefaultPositionDepth);
    c->dead_zone = 1.0f;
    const float extra[6] = {0.0f, kMatchConstantA, kMatchConstantB, 0.0f, kMatchConstantC, 0.0f};
    for (int i = 0; i < 6; ++i) c->extra[i] = extra[i];
    SetMatchCameraRamp(g, c, NewRampObject(g, true));
    // Zero means that no update has been timed yet; see the first step of UpdateMatchCamera.
    c->last_time = 0.0f;
    c->mode = 0u;
    c->zoom_copy = LoadF32(kRigZoomDefault);
    return c;
}
TITLE_FUNCTION(0x820bfee8, ConstructMatchCamera);

// Puts back this class's vtable before the base teardown. Bit 0 of flags also frees the memory,
// after which the returned pointer is only an address and must not be read through.
MatchCameraPtr DeleteMatchCamera(Guest& g, MatchCameraPtr c, uint32_t flags) {
    c->camera.base.vtable = kMatchCameraVtable;
    DestroyPadOrbitCamera(g, CameraControllerPtr(c.address()));
    if (flags & 1) FreeTracked(g, c.address());
    return c;
}
TITLE_FUNCTION(0x820bffd0, DeleteMatchCamera);

void SetMatchCameraFocus(Guest&, MatchCameraPtr c, GuestPtr<be<float>> focus) {
    c->focus.x = float(focus[0]);
    c->focus.y = float(focus[1]);
    c->focus.z = float(focus[2]);
    c->focus.w = float(focus[3]);
}
TITLE_FUNCTION(0x820bfce8, SetMatchCameraFocus);

// Returns 0 on every path; the result is what it leaves in m and in the ramp object. The float
// argument is ignored, because the step length comes from the timer.
uint32_t UpdateMatchCamera(Guest& g, MatchCameraPtr c, MatrixPtr m, float) {
    if (LoadShared32(kMatchPresentationGate) != 1) return 0;
    const float now = float(ReadTimerSeconds(g));
    // The first timed update takes the current time as its previous time, so dt is 0 and nothing
    // jumps.
    if (float(c->last_time) == 0.0f) c->last_time = now;
    float dt = now - float(c->last_time);
    // After a long gap, such as one while the gate above was closed, the step is cut to the
    // maximum. The true time is still stored, so the excess is dropped and not caught up later.
    if (dt > kMaximumTimeStep) dt = kMaximumTimeStep;
    c->last_time = now;
    const float scale = kChaseRate * dt;

    auto camera = CameraControllerPtr(c.address());
    // Goes through the vtable, unlike the direct call in the constructor.
    if (c->camera.base.ramp == 0u)
        CallVirtual(g, c.address(), kCameraControllerSetRamp, NewRampObject(g, true));

    auto side = camera.At(&CameraController::side);
    switch (uint32_t(c->mode)) {
        case 1:
            side->speed_limit = kMode1ChaseSpeedLimit;
            side->acceleration = kDollyAcceleration;
            break;
        case 2:
            // This is the constant that also caps dt above, so changing it alters both.
            side->speed_limit = kMaximumTimeStep;
            side->acceleration = kChaseAcceleration;
            break;
        case 6:
            side->speed_limit = kMode6ChaseRate;
            side->acceleration = kMode6ChaseRate;
            break;
        default:
            side->speed_limit = kChaseSpeedLimit;
            side->acceleration = kChaseAcceleration;
            break;
    }

    // Read again because the call above may have replaced it. The clock has already advanced here,
    // so a disabled camera does not build up a long step.
    const uint32_t ramp = c->camera.base.ramp;
    if (ramp == 0 || !(c->camera.base.flags & kCameraControllerEnabled)) return 0;
    auto quad = RampedQuadPtr(ramp);
    CopyNodeAxes(camera);

    const float fx = c->focus.x, fy = c->focus.y, fz = c->focus.z;
    // The target x is last update's result, kept in the ramp object; only the height follows the
    // focus at once.
    const float tx = quad->first_offset[0];
    const float ty = fy - kTargetHeightDrop;
    float new_x = fx, new_z = fz;
    if (match_camera_snap_done == 0) {
        match_camera_snap_done = 1;
    } else {
        // With the initial dead zone of 1.0 and a target at 0, a focus at 1.5 speeds the chase up
        // with direction 1, while a focus at 0.8 slows it down.
        const float distance = std::fabs(tx - fx);
        if (distance > float(c->dead_zone)) {
            RampValueUp(g, side, false);
            side->direction = fx > tx ? 1 : -1;
        } else {
            // The direction is left alone here, so the target glides on the way it was going until
            // the speed reaches 0.
            RampValueDown(g, side, false);
            if (float(side->speed) == 0.0f) side->value = 0.0f;
        }
        new_x = tx + float(int32_t(side->direction)) * (float(side->speed) * scale);
        new_z = fz;
        if (new_x > kTargetXMaximum)
            new_x = kTargetXMaximum;
        else if (new_x < kTargetXMinimum)
            new_x = kTargetXMinimum;
        // The yaw is taken from the target x after clamping, so it depends on where the target is
        // and not on where the focus is.
        auto yaw = camera.At(&CameraController::yaw);
        const float limit = match_camera_yaw_limit;
        float turned = -(limit * (kYawFactor * new_x));
        if (limit < turned) turned = limit;
        yaw->value = turned;
        // Mode 6 undoes the chase result: no yaw, and the target sits on the focus, even outside
        // the x range applied above. The side ramp has still run, so its speed carries over into a
        // change of mode.
        if (uint32_t(c->mode) == 6) {
            yaw->value = 0.0f;
            new_x = fx;
            new_z = fz;
        }
        CopyRamped(RampedTriplePtr(ramp).At(&RampedTriple::angle_y), yaw);
    }
    // Stored for this frame's matrix and as the starting point of the next update.
    quad->first_offset[0] = new_x;
    quad->first_offset[1] = ty;
    quad->first_offset[2] = new_z;
    CopyRamped(quad.At(&RampedQuad::distance), camera.At(&CameraController::dolly));
    // Has to come before ApplyAndInvert, which is given the same matrix.
    WriteNodeAxesFromView(camera, m);
    for (int i = 0; i < 3; ++i) quad->triple.translation[i] = float(c->camera.position[i]);
    ApplyAndInvert(g, ramp, m);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(UpdateMatchCamera);

// ---- settings file ----

GuestPtr<MatchCameraSettingsHandler> OnMatchCameraSettingAttribute(
    Guest& g, GuestPtr<MatchCameraSettingsHandler> handler, GuestPtr<char> name, GuestPtr<char> value) {
    // Called with one attribute at a time; a name that matches none of the four is ignored.
    auto c = MatchCameraPtr(handler->camera);
    auto camera = CameraControllerPtr(c.address());
    const uint32_t ramp = c->camera.base.ramp;
    const char* text = name.get();
    // Replaces only the value and keeps the speeds and bounds, by changing a local copy and
    // writing it back to the controller and, if there is one, to the ramp object. A yaw set this
    // way lasts until the update next computes its own.
    auto apply_ramped = [&](RampedValuePtr own, uint32_t quad_offset) {
        StackBuffer copy(g, sizeof(RampedValue));
        auto local = copy.As<RampedValue>();
        CopyRamped(local, own);
        local->value = ParseFloatText(g, value);
        CopyRamped(own, local);
        if (ramp) CopyRamped(RampedValuePtr(ramp + quad_offset), local);
    };
    if (std::strcmp(text, kPitchAttribute) == 0) {
        apply_ramped(camera.At(&CameraController::pitch), offsetof(RampedTriple, angle_x));
    } else if (std::strcmp(text, kYawAttribute) == 0) {
        apply_ramped(camera.At(&CameraController::yaw), offsetof(RampedTriple, angle_y));
    } else if (std::strcmp(text, kZoomAttribute) == 0) {
        if (c->camera.base.node != 0u) NodeTreePtr(c->camera.base.node)->zoom = ParseFloatText(g, value);
    } else if (std::strcmp(text, kOffsetHeightAttribute) == 0) {
        // Lives only in the ramp object, so installing another one brings back the default height.
        if (ramp) RampedQuadPtr(ramp)->second_offset[1] = ParseFloatText(g, value);
    }
    return handler;
}
TITLE_FUNCTION_SYNTHETIC(OnMatchCameraSettingAttribute);

GuestPtr<MatchCameraSettingsHandler> DeleteMatchCameraSettingsHandler(
    Guest& g, GuestPtr<MatchCameraSettingsHandler> handler, uint32_t flags) {
    if (flags & 1) FreeTracked(g, handler.address());
    return handler;
}
TITLE_FUNCTION_SYNTHETIC(DeleteMatchCameraSettingsHandler);

uint32_t LoadMatchCameraSettings(Guest& g, MatchCameraPtr c, GuestPtr<GameString> path) {
    // Two adjacent guest words for LoadFile to fill: the size, then the address of the data.
    StackBuffer outs(g, 8);
    auto size = outs.As<be<uint32_t>>();
    auto data = size + 1;
    // An empty path is passed on as a null pointer.
    const GuestPtr<char> text = path->length == 0u ? GuestPtr<char>(0u) : GuestPtr<char>(path->chars);
    const int32_t loaded =
        LoadFile(g, text, size, data, 0, GuestPtr<TitleHeap>(0u), GuestPtr<uint8_t>(0u), 1, 0);
    if (loaded != 1) return 0;
    auto settings = GuestPtr<MatchCameraSettingsHandler>(AllocTracked(g, sizeof(MatchCameraSettingsHandler)));
    // If the allocation fails, the reader receives a null handler in this place.
    if (settings) {
        settings->vtable = kMatchCameraSettingsHandlerVtable;
        settings->camera = c.address();
    }
    ReadXmlWithHandlers(g, GuestPtr<char>(uint32_t(*data)), *size, NewIgnoringXmlHandler(g),
                        GuestPtr<XmlHandler>(settings.address()), NewIgnoringXmlHandler(g),
                        NewIgnoringXmlHandler(g), text);
    // Freed only after parsing, since the reader works on this buffer. The result is 1 once the
    // file was loaded, whatever attributes it held.
    FreeTracked(g, *data);
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(LoadMatchCameraSettings);

namespace {
using data_origin::C;
// Slots are four bytes apart: delete at 0, then update and set ramp for the camera, or attribute
// for the settings handler.
const TitleDatum kMatchCameraClasses[] = {
    DatumU32("match camera vtable: delete", kMatchCameraVtable, GuestAddressOf<&DeleteMatchCamera>(), C),
    DatumU32("match camera vtable: update", kMatchCameraVtable + 4, GuestAddressOf<&UpdateMatchCamera>(), C),
    DatumU32("match camera vtable: set ramp", kMatchCameraVtable + 8, GuestAddressOf<&SetMatchCameraRamp>(),
             C),
    DatumU32("match camera settings handler vtable: delete", kMatchCameraSettingsHandlerVtable,
             GuestAddressOf<&DeleteMatchCameraSettingsHandler>(), C),
    DatumU32("match camera settings handler vtable: attribute", kMatchCameraSettingsHandlerVtable + 4,
             GuestAddressOf<&OnMatchCameraSettingAttribute>(), C),
};
TITLE_DATA_TABLE(kMatchCameraClasses);
}  // namespace

}  // namespace title
