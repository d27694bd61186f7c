/*
 * Builds, updates and destroys the free, pad orbit and fixed tilt cameras, and holds the helpers
 * their updates share. The two pad-driven updates follow one path: read the sticks, step the
 * ramped values, copy the results into the ramp object, then let that object produce a matrix and
 * invert it in place. Angles live in the ramp object between frames, while positions and the other
 * motions stay in the controller. The matrix argument is both input and output, so the node's axes
 * must be taken from it before it is overwritten. The fixed tilt camera uses neither pad nor ramp
 * object and writes its node's view directly. Calls arrive through the vtables filled by the data
 * table at the end.
 */
#include "generated/default/render/camera_controller.h"

#include <cmath>
#include <cstring>

#include "generated/default/app/shared_helpers.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/math_data.h"
#include "generated/default/models/camera_node.h"
#include "generated/default/models/models_data.h"
#include "generated/default/render/camera_controller_internal.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/sdk/crt/crt_scan.h"
#include "generated/default/title_data.h"
#include "runtime/logging/logging.h"

namespace title {

using namespace camera_data;

// ---- helpers shared by the three pad and match updates ----

namespace camera_internal {

// Copies the whole record, so speed, direction and bounds travel with the value, and a ramp keeps
// its momentum as it moves between controller and ramp object.
void CopyRamped(RampedValuePtr to, RampedValuePtr from) {
    std::memmove(to.get(), from.get(), sizeof(RampedValue));
}

// Sets only these four fields. Current speed, direction and bounds keep what they held, so callers
// that need bounds write them separately.
void SetRampedFields(RampedValuePtr r, float value, float limit, float acceleration, float deceleration) {
    r->value = value;
    r->speed_limit = limit;
    r->acceleration = acceleration;
    r->deceleration = deceleration;
}

// The node stores nine floats in threes: 0 to 2 right, 3 to 5 up, 6 to 8 forward. A node must be
// bound, as the pointer is not tested here.
void CopyNodeAxes(CameraControllerPtr c) {
    auto node = NodeTreePtr(c->base.node);
    for (int i = 0; i < 3; ++i) {
        c->right[i] = float(node->axes[i]);
        c->up[i] = float(node->axes[3 + i]);
        c->forward[i] = float(node->axes[6 + i]);
    }
}

// Takes each column of the upper 3x3 part of m, scales it to unit length and stores it as one axis
// of the node. For k = 0 the elements are 0, 4 and 8; a column (0, 3, 4) has length 5 and is
// stored as (0, 0.6, 0.8). No column may have zero length, since the scale is 1 / length.
void WriteNodeAxesFromView(CameraControllerPtr c, MatrixPtr m) {
    auto node = NodeTreePtr(c->base.node);
    const float one = LoadF32(data::kFloatUnit);
    for (int k = 0; k < 3; ++k) {
        const float a = m->m[k], b = m->m[k + 4], d = m->m[k + 8];
        const float sum = std::fma(d, d, std::fma(b, b, a * a));
        const float length = std::sqrt(sum);
        const float inverse = one / length;
        node->axes[3 * k] = a * inverse;
        node->axes[3 * k + 1] = b * inverse;
        node->axes[3 * k + 2] = d * inverse;
    }
}

// On return m holds the inverse of what the ramp object produced. The inverse is built in a stack
// matrix and then copied, so the inversion does not write over the matrix it is reading.
void ApplyAndInvert(Guest& g, uint32_t ramp, MatrixPtr m) {
    CallVirtual<uint32_t>(g, ramp, kRampedParameterApply, m);
    StackBuffer local(g, sizeof(Matrix44));
    auto inverse = local.As<Matrix44>();
    MatrixInverse(g, inverse, m);
    std::memcpy(m.get(), inverse.get(), sizeof(Matrix44));
}

// Returns the guest address of the constructed object, or 0 when the allocation fails; the
// constructor is then skipped.
uint32_t NewRampObject(Guest& g, bool quad) {
    if (quad) {
        const uint32_t block = AllocTracked(g, sizeof(RampedQuad));
        return block ? ConstructRampedQuad(g, RampedQuadPtr(block)).address() : 0;
    }
    const uint32_t block = AllocTracked(g, sizeof(RampedTriple));
    return block ? ConstructRampedTriple(g, RampedTriplePtr(block)).address() : 0;
}

// The ramp object a controller makes on its first update. The bound node's root
// refers to it as it does to one bound with the controller; the effect side
// owns it (the render manager releases every camera's at teardown).
void MakeOwnedRampObject(Guest& g, CameraControllerPtr c, bool quad) {
    // Going through the virtual slot lets each kind write its own defaults into the new object. If
    // the allocation failed, the slot receives 0, the controller's fields are still reset, and the
    // next update tries again because the ramp is still 0.
    CallVirtual(g, c.address(), kCameraControllerSetRamp, NewRampObject(g, quad));
    NodeTreePtr node(c->base.node);
    // A controller already recorded at the root is left in place; only an empty entry is filled.
    if (node && node->root.controller == 0u) node->root.controller = c->base.ramp;
}

// Writes the starting pose into the controller and mirrors pitch, yaw and translation into the
// ramp object. Each record must be complete before it is copied, because the pad updates read the
// angles back from the ramp object and would otherwise start from stale values. Dolly is not
// mirrored here; the orbit update copies it on each frame.
void WriteCommonRampDefaults(CameraControllerPtr c, uint32_t ramp, const CameraRampDefaults& d) {
    auto pitch = c.At(&CameraController::pitch);
    pitch->lower_bound = kPitchMinimum;
    pitch->upper_bound = kPitchMaximum;
    SetRampedFields(pitch, d.pitch_value, LoadF32(models_data::kRampSpeedLimit),
                    LoadF32(models_data::kRampAcceleration), d.pitch_deceleration);
    // Without a ramp object there is nothing to copy into; the updates do
    // nothing until one exists.
    auto triple = RampedTriplePtr(ramp);
    if (ramp) CopyRamped(triple.At(&RampedTriple::angle_x), pitch);
    for (int i = 0; i < 3; ++i) c->position[i] = d.position[i];
    if (ramp)
        for (int i = 0; i < 3; ++i) triple->translation[i] = d.position[i];
    auto yaw = c.At(&CameraController::yaw);
    SetRampedFields(yaw, 0.0f, LoadF32(models_data::kRampSpeedLimit), LoadF32(models_data::kRampAcceleration),
                    LoadF32(models_data::kRampDeceleration));
    auto dolly = c.At(&CameraController::dolly);
    SetRampedFields(dolly, d.dolly_value, LoadF32(models_data::kRampSpeedLimit), d.dolly_acceleration,
                    d.dolly_deceleration);
    dolly->lower_bound = d.dolly_lower;
    dolly->upper_bound = d.dolly_upper;
    if (ramp) CopyRamped(triple.At(&RampedTriple::angle_y), yaw);
}

void SetForwardAxis(CameraControllerPtr c) {
    c->forward[0] = 0.0f;
    c->forward[1] = 0.0f;
    c->forward[2] = 1.0f;
}

}  // namespace camera_internal

using namespace camera_internal;

// ---- base ----

CameraControllerBasePtr ConstructCameraControllerBase(Guest&, CameraControllerBasePtr c, uint32_t kind) {
    // The controller starts enabled but with no ramp object and no node, so a node has to be bound
    // before an update uses it.
    c->vtable = kCameraControllerBaseVtable;
    c->ramp = 0u;
    c->node = 0u;
    c->kind = kind;
    c->flags = kCameraControllerEnabled;
    return c;
}
TITLE_FUNCTION(0x82118658, ConstructCameraControllerBase);

// The plain setter only stores the address. The set-ramp functions of the derived kinds call it
// first and then write their defaults.
void SetWord4(Guest&, CameraControllerBasePtr c, uint32_t ramp) { c->ramp = ramp; }
TITLE_FUNCTION(0x82118680, SetWord4);

// Only the vtable is put back to the base one. The ramp object is not released, because the
// controller does not own it.
void DestroyCameraControllerBase(Guest&, CameraControllerBasePtr c) {
    c->vtable = kCameraControllerBaseVtable;
}
TITLE_FUNCTION(0x82118688, DestroyCameraControllerBase);

// Passes the ramp object's matrix on without inverting it, unlike the pad-driven updates. The ramp
// must be set, as it is not tested here.
uint32_t ApplyCameraControllerRamp(Guest& g, CameraControllerBasePtr c, MatrixPtr out) {
    return CallVirtual<uint32_t>(g, c->ramp, kRampedParameterApply, out);
}
TITLE_FUNCTION(0x82118698, ApplyCameraControllerRamp);

CameraControllerBasePtr DeleteCameraControllerBase(Guest& g, CameraControllerBasePtr c, uint32_t flags) {
    DestroyCameraControllerBase(g, c);
    // Bit 0 of flags asks for the storage to be freed too. With the bit clear the caller keeps the
    // memory; with it set the returned pointer is only an address and must not be dereferenced.
    if (flags & 1) FreeTracked(g, c.address());
    return c;
}
TITLE_FUNCTION(0x821186b0, DeleteCameraControllerBase);

// ---- kind 0: free camera ----

CameraControllerPtr ConstructCameraController(Guest& g, CameraControllerPtr c) {
    // The base constructor installs its own vtable, so the derived one must be written after it.
    // The three axis vectors are not set here: forward is set with the ramp object, and all three
    // are copied from the node during a pad update.
    ConstructCameraControllerBase(g, CameraControllerBasePtr(c.address()), kFreeCameraKind);
    c->base.vtable = kCameraControllerVtable;
    InitRampedValue(g, c.At(&CameraController::pitch));
    InitRampedValue(g, c.At(&CameraController::yaw));
    InitRampedValue(g, c.At(&CameraController::dolly));
    InitRampedValue(g, c.At(&CameraController::side));
    InitRampedValue(g, c.At(&CameraController::ahead));
    c->position[0] = 0.0f;
    c->position[1] = 0.0f;
    c->position[2] = LoadF32(kDefaultPositionDepth);
    return c;
}
TITLE_FUNCTION(0x820bf220, ConstructCameraController);

void DestroyCameraController(Guest& g, CameraControllerPtr c) {
    // Each destroy step first installs the vtable of its own level and then calls the level below,
    // so the object ends with the base vtable.
    c->base.vtable = kCameraControllerVtable;
    DestroyCameraControllerBase(g, CameraControllerBasePtr(c.address()));
}
TITLE_FUNCTION(0x820bf2a8, DestroyCameraController);

CameraControllerPtr DeleteCameraController(Guest& g, CameraControllerPtr c, uint32_t flags) {
    DestroyCameraController(g, c);
    if (flags & 1) FreeTracked(g, c.address());
    return c;
}
TITLE_FUNCTION_SYNTHETIC(DeleteCameraController);

// Serves the free camera and, through the vtable, the fixed tilt camera. Setting a ramp object
// also resets pitch, yaw, dolly settings and position, so a call in mid-flight moves the camera
// back to its start.
void SetCameraControllerRamp(Guest& g, CameraControllerPtr c, uint32_t ramp) {
    SetWord4(g, CameraControllerBasePtr(c.address()), ramp);
    CameraRampDefaults d;
    d.pitch_value = 0.0f;
    d.pitch_deceleration = LoadF32(models_data::kRampDeceleration);
    d.position[0] = 0.0f;
    d.position[1] = kDefaultHeight;
    d.position[2] = LoadF32(kDefaultPositionDepth);
    d.dolly_value = 0.0f;
    d.dolly_acceleration = kDollyAcceleration;
    d.dolly_deceleration = kDollyDeceleration;
    d.dolly_lower = 0.0f;
    d.dolly_upper = kMaximumDistance;
    WriteCommonRampDefaults(c, ramp, d);
    SetForwardAxis(c);
}
TITLE_FUNCTION_SYNTHETIC(SetCameraControllerRamp);

uint32_t ReadPadStickBytes(Guest& g, uint32_t, int32_t pad_index, GuestPtr<int8_t> a, GuestPtr<int8_t> b) {
    const uint32_t pad = GetArrayWord(g, kPadTable, pad_index);
    // The bytes are cleared before the pad is tested, so a caller sees centred sticks even when 0
    // is returned.
    a[0] = 0, a[1] = 0, b[0] = 0, b[1] = 0;
    if (pad == 0) {
        TERN_LOG_WARN("render", "camera: no pad object for controller {}", pad_index);
        return 0;
    }
    // The readers and the output pointers below are matched by position, so the two lists must
    // stay in the same order.
    const uint32_t readers[4] = {kPadLeftStickXEntry, kPadLeftStickYEntry, kPadRightStickXEntry,
                                 kPadRightStickYEntry};
    GuestPtr<int8_t> outs[4] = {a, a + 1, b, b + 1};
    // Each reading is scaled, saturated to 32 bits and then cut to its low byte. A scaled value of
    // -30 becomes 0xE2 and reads back as -30, but 200 would become 0xC8 and read back as -56, so
    // the scale has to keep results within -128 to 127.
    for (int i = 0; i < 4; ++i) {
        const float stick = CallGuest<float>(g, readers[i], pad, kStickAngle);
        *outs[i] = int8_t(uint8_t(uint32_t(SaturateToInt32(stick * kStickByteScale))));
    }
    return pad;
}
TITLE_FUNCTION(0x820bf2b8, ReadPadStickBytes);

namespace {
// Both stick-driven cameras turn alike: the second stick steps pitch and yaw
// through the ramp object, then the node's axes follow.
template <typename Sticks>
void StepStickTurn(Guest& g, CameraControllerPtr c, RampedTriplePtr triple, Sticks b, float high, float low) {
    // Pitch is fetched from the ramp object, stepped, and written back, so the ramp object's copy
    // is the one that counts: a change made there between frames is kept, while one made only in
    // the controller is lost.
    auto pitch = c.At(&CameraController::pitch);
    CopyRamped(pitch, triple.At(&RampedTriple::angle_x));
    StepRampedValue(g, pitch, float(int8_t(b[1])), high, low, true);
    CopyRamped(triple.At(&RampedTriple::angle_x), pitch);

    auto yaw = c.At(&CameraController::yaw);
    CopyRamped(yaw, triple.At(&RampedTriple::angle_y));
    StepRampedValue(g, yaw, float(int8_t(b[0])), high, low, false);
    CopyRamped(triple.At(&RampedTriple::angle_y), yaw);

    // The node's axes have not yet been rewritten in this update, so the movement that follows
    // uses the axes stored earlier, not the turn just stepped.
    CopyNodeAxes(c);
}
}  // namespace

uint32_t UpdateFreeCamera(Guest& g, CameraControllerPtr c, MatrixPtr m, float) {
    // The ramp object is made before the enabled flag is tested, so even a disabled controller
    // gets one on its first update.
    if (c->base.ramp == 0u) MakeOwnedRampObject(g, c, false);
    const uint32_t ramp = c->base.ramp;
    if (ramp == 0 || !(c->base.flags & kCameraControllerEnabled)) return 0;
    StackBuffer sticks(g, 4);
    // The four bytes are split into two pairs: a covers bytes 0 and 1, b covers bytes 2 and 3.
    auto a = sticks.As<int8_t>(), b = a + 2;
    const uint32_t pad = ReadPadStickBytes(g, c.address(), 0, a, b);
    // With no pad the update stops here and m keeps the caller's contents, as it does when the
    // controller is disabled.
    if (pad == 0) return 0;
    const float high = LoadF32(kStickUpperThreshold), low = LoadF32(kStickLowerThreshold);
    auto triple = RampedTriplePtr(ramp);

    StepStickTurn(g, c, triple, b, high, low);

    auto dolly = c.At(&CameraController::dolly);
    // Only the low byte of the guest result carries the answer, hence the mask. Channel 6 is asked
    // first and wins when both are held.
    if (CallGuest<uint32_t>(g, kIsPadChannelDownEntry, pad, 6) & 0xff) {
        RampValueUp(g, dolly, true);
        dolly->direction = -1;
    } else if (CallGuest<uint32_t>(g, kIsPadChannelDownEntry, pad, 7) & 0xff) {
        RampValueUp(g, dolly, true);
        dolly->direction = 1;
    } else {
        BrakeRampedValue(g, dolly, dolly->deceleration);
    }
    // Speed carries no sign, so direction supplies it: speed 0.5 with direction -1 gives -0.5, and
    // a forward axis of (0, 0, 1) then lowers z by 0.5. All three components are used, so this
    // motion also climbs or sinks with pitch.
    const float fly = float(dolly->speed) * float(int32_t(dolly->direction));
    for (int i = 0; i < 3; ++i) c->position[i] = c->position[i] + c->forward[i] * fly;

    auto side = c.At(&CameraController::side);
    // The stick is negated here and the result is added; the orbit camera keeps the sign and
    // subtracts instead.
    StepRampedValue(g, side, -float(int8_t(a[0])), high, low, false);
    const float sideways = float(side->speed) * float(int32_t(side->direction));
    c->position[0] = c->position[0] + c->right[0] * sideways;
    c->position[2] = c->position[2] + c->right[2] * sideways;

    auto ahead = c.At(&CameraController::ahead);
    StepRampedValue(g, ahead, float(int8_t(a[1])), high, low, false);
    const float forward = float(ahead->speed) * float(int32_t(ahead->direction));
    // Only x and z change, so the stick does not alter height. The axis is not rescaled after y is
    // left out: with forward (0, 0.6, 0.8) and speed 1, z moves by 0.8, so a steeper pitch slows
    // level travel.
    c->position[0] = c->position[0] + c->forward[0] * forward;
    c->position[2] = c->position[2] + c->forward[2] * forward;

    // This must precede ApplyAndInvert, which replaces the contents of m. The translation also has
    // to be stored by then, since the ramp object builds its matrix from it.
    WriteNodeAxesFromView(c, m);
    for (int i = 0; i < 3; ++i) triple->translation[i] = float(c->position[i]);
    ApplyAndInvert(g, ramp, m);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(UpdateFreeCamera);

// ---- kind 1: pad orbit ----

CameraControllerPtr ConstructPadOrbitCamera(Guest& g, CameraControllerPtr c) {
    ConstructCameraController(g, c);
    // Kind and vtable are overwritten after the free camera's constructor has run, because that
    // constructor sets its own.
    c->base.kind = kPadOrbitCameraKind;
    c->base.vtable = kPadOrbitCameraVtable;
    return c;
}
TITLE_FUNCTION(0x820c0618, ConstructPadOrbitCamera);

void DestroyPadOrbitCamera(Guest& g, CameraControllerPtr c) {
    c->base.vtable = kPadOrbitCameraVtable;
    DestroyCameraController(g, c);
}
TITLE_FUNCTION(0x820c0660, DestroyPadOrbitCamera);

CameraControllerPtr DeletePadOrbitCamera(Guest& g, CameraControllerPtr c, uint32_t flags) {
    DestroyPadOrbitCamera(g, c);
    if (flags & 1) FreeTracked(g, c.address());
    return c;
}
TITLE_FUNCTION(0x820c07a8, DeletePadOrbitCamera);

void SetPadOrbitCameraRamp(Guest& g, CameraControllerPtr c, uint32_t ramp) {
    SetWord4(g, CameraControllerBasePtr(c.address()), ramp);
    CameraRampDefaults d;
    d.pitch_value = kOrbitPitchStart;
    d.pitch_deceleration = kOrbitPitchDeceleration;
    d.position[0] = 0.0f;
    d.position[1] = 1.0f;
    d.position[2] = 0.0f;
    d.dolly_value = kOrbitDistanceStart;
    d.dolly_acceleration = LoadF32(models_data::kRampAcceleration);
    d.dolly_deceleration = LoadF32(models_data::kRampDeceleration);
    d.dolly_lower = 1.0f;
    // The greatest orbit distance is read from the same data word as the upper stick threshold,
    // 30. Changing that word alters both the stick response and how far the camera can pull back.
    d.dolly_upper = LoadF32(kStickUpperThreshold);
    WriteCommonRampDefaults(c, ramp, d);
    SetForwardAxis(c);
}
TITLE_FUNCTION_SYNTHETIC(SetPadOrbitCameraRamp);

uint32_t UpdatePadOrbitCamera(Guest& g, CameraControllerPtr c, MatrixPtr m, float) {
    // This kind asks for a RampedQuad, because the update needs the distance and first_offset
    // fields that it reaches through that type.
    if (c->base.ramp == 0u) MakeOwnedRampObject(g, c, true);
    const uint32_t ramp = c->base.ramp;
    if (ramp == 0 || !(c->base.flags & kCameraControllerEnabled)) return 0;
    StackBuffer sticks(g, 4);
    auto a = sticks.As<int8_t>(), b = a + 2;
    const uint32_t pad = ReadPadStickBytes(g, c.address(), 0, a, b);
    if (pad == 0) return 0;
    const float high = LoadF32(kStickUpperThreshold), low = LoadF32(kStickLowerThreshold);
    auto quad = RampedQuadPtr(ramp);
    // The same object is viewed through both types, so the angles and translation must sit at the
    // same offsets in RampedQuad as in RampedTriple.
    auto triple = RampedTriplePtr(ramp);

    StepStickTurn(g, c, triple, b, high, low);

    auto dolly = c.At(&CameraController::dolly);
    const bool in = CallGuest<uint32_t>(g, kIsPadChannelDownEntry, pad, 5) & 0xff;
    // Channel 4 is queried only when channel 5 is up, so moving in wins when both are held.
    const bool out = !in && (CallGuest<uint32_t>(g, kIsPadChannelDownEntry, pad, 4) & 0xff);
    if (in || out) {
        dolly->direction = in ? -1 : 1;
        // The record is accelerated and then advanced, because the orbit uses the dolly's value as
        // its distance. The free camera uses only the dolly's speed.
        AccelerateRampedValue(g, dolly, dolly->acceleration);
        AdvanceRampedValue(g, dolly, true);
    } else {
        BrakeRampedValue(g, dolly, dolly->deceleration);
    }

    // The pivot moves level: against the right axis by the side record, along
    // the forward axis by the ahead record.
    const float px = quad->first_offset[0], pz = quad->first_offset[2];
    auto side = c.At(&CameraController::side);
    StepRampedValue(g, side, float(int8_t(a[0])), high, low, false);
    const float s4 = side->speed, d4 = float(int32_t(side->direction));
    // The negated product makes this a subtraction: with px 2, right x 1, speed 0.5 and direction
    // 1, the result is 1.5. The fused step rounds once, so splitting it into a multiply and an add
    // can change the last bits.
    const float x1 = std::fma(-(s4 * float(c->right[0])), d4, px);
    const float z1 = std::fma(-(float(c->right[2]) * s4), d4, pz);
    auto ahead = c.At(&CameraController::ahead);
    StepRampedValue(g, ahead, float(int8_t(a[1])), high, low, false);
    const float s5 = ahead->speed, d5 = float(int32_t(ahead->direction));
    // The ahead motion is added to the side-shifted x1 and z1, so both motions count in one frame.
    // The pivot's y component is left as it was.
    quad->first_offset[2] = std::fma(float(c->forward[2]) * s5, d5, z1);
    quad->first_offset[0] = std::fma(d5 * s5, float(c->forward[0]), x1);

    WriteNodeAxesFromView(c, m);
    for (int i = 0; i < 3; ++i) triple->translation[i] = float(c->position[i]);
    // Distance goes one way, from controller to ramp object, unlike the angles. It must be copied
    // before ApplyAndInvert, or the matrix would be built with the previous frame's distance.
    CopyRamped(quad.At(&RampedQuad::distance), dolly);
    ApplyAndInvert(g, ramp, m);
    return 0;
}
TITLE_FUNCTION(0x820c0800, UpdatePadOrbitCamera);

// ---- kind 3: fixed tilt ----

FixedTiltCameraPtr ConstructFixedTiltCamera(Guest& g, FixedTiltCameraPtr c) {
    ConstructCameraController(g, CameraControllerPtr(c.address()));
    // As with the orbit camera, kind and vtable replace what the shared constructor wrote. The
    // loaded defaults are a scale of 1 and a tilt of 0.5.
    c->camera.base.kind = kFixedTiltCameraKind;
    c->camera.base.vtable = kFixedTiltCameraVtable;
    c->unused[0] = LoadF32(kTiltUnusedA);
    c->unused[1] = LoadF32(kTiltUnusedB);
    c->scale = LoadF32(kTiltScale);
    c->tilt = LoadF32(kTiltAngle);
    return c;
}
TITLE_FUNCTION(0x820c0ca8, ConstructFixedTiltCamera);

FixedTiltCameraPtr DeleteFixedTiltCamera(Guest& g, FixedTiltCameraPtr c, uint32_t flags) {
    // This kind has no destroy function of its own, so its vtable is set here before the shared
    // teardown runs.
    c->camera.base.vtable = kFixedTiltCameraVtable;
    DestroyCameraController(g, CameraControllerPtr(c.address()));
    if (flags & 1) FreeTracked(g, c.address());
    return c;
}
TITLE_FUNCTION_SYNTHETIC(DeleteFixedTiltCamera);

// The matrix and step arguments are ignored, and neither the enabled flag nor the ramp object is
// consulted. The result 1 sets this kind apart from the pad-driven updates, which return 0 and
// leave their result in m.
uint32_t UpdateFixedTiltCamera(Guest& g, FixedTiltCameraPtr c, MatrixPtr, float) {
    StackBuffer local(g, 2 * sizeof(Matrix44));
    auto matrix = local.As<Matrix44>();
    // One stack buffer holds both matrices: the first accumulates the result, and the second is
    // reused for the rotation and then the scale.
    auto step = matrix + 1;
    const float zero = models_data::LoadFloatZero();
    MatrixInit(g, matrix, MatrixModeIdentity);
    MatrixSetTransform(g, step, MatrixModeRotateX, c->tilt, zero, zero);
    MatrixMultiplyInPlace(g, matrix, step);
    const float s = c->scale;
    MatrixSetTransform(g, step, MatrixModeScale, s, s, s);
    MatrixMultiplyInPlace(g, matrix, step);
    auto node = NodeTreePtr(c->camera.base.node);
    std::memcpy(node.At(&NodeTree::view).get(), matrix.get(), sizeof(Matrix44));
    // The view was written straight into the node, so the node is marked as changed along with it.
    node->changed = 1;
    return 1;
}
TITLE_FUNCTION(0x820c0d20, UpdateFixedTiltCamera);

// ---- text ----

float ParseFloatText(Guest& g, GuestPtr<char> text) {
    // The buffer holds 128 bytes of text followed by 4 bytes for the parsed float, so the scan has
    // a guest address to write to.
    StackBuffer buffer(g, 128 + 4);
    auto chars = buffer.As<char>();
    const char* source = text.get();
    // At most 127 characters are copied, which leaves the last byte of the text area untouched. A
    // null pointer counts as empty text.
    const size_t length = source ? strnlen(source, 127) : 0;
    std::memcpy(chars.get(), source, length);
    auto result = GuestPtr<be<float>>(buffer.address() + 128);
    *result = models_data::LoadFloatZero();
    // The result was set to 0 beforehand because a scan that finds no number stores nothing, and 0
    // is then what the caller gets.
    crt::Sscanf(g, chars.address(), kFloatScanFormat, result.address());
    return *result;
}
TITLE_FUNCTION(0x820bfa48, ParseFloatText);

namespace {
using data_origin::C;
// Vtable entries are 4 bytes apart, so offsets 0, 4 and 8 match the delete, update and set-ramp
// slots of CameraControllerSlot; an entry at the wrong offset would send a virtual call to the
// wrong function. The base table has the plain ramp application in its update slot, and the tilt
// table reuses the free camera's set-ramp function. The float entries supply the constants that
// the code above reads with LoadF32.
const TitleDatum kCameraControllerClasses[] = {
    DatumU32("camera base vtable: delete", kCameraControllerBaseVtable,
             GuestAddressOf<&DeleteCameraControllerBase>(), C),
    DatumU32("camera base vtable: apply", kCameraControllerBaseVtable + 4,
             GuestAddressOf<&ApplyCameraControllerRamp>(), C),
    DatumU32("camera base vtable: set ramp", kCameraControllerBaseVtable + 8, GuestAddressOf<&SetWord4>(), C),
    DatumU32("free camera vtable: delete", kCameraControllerVtable, GuestAddressOf<&DeleteCameraController>(),
             C),
    DatumU32("free camera vtable: update", kCameraControllerVtable + 4, GuestAddressOf<&UpdateFreeCamera>(),
             C),
    DatumU32("free camera vtable: set ramp", kCameraControllerVtable + 8,
             GuestAddressOf<&SetCameraControllerRamp>(), C),
    DatumU32("orbit camera vtable: delete", kPadOrbitCameraVtable, GuestAddressOf<&DeletePadOrbitCamera>(),
             C),
    DatumU32("orbit camera vtable: update", kPadOrbitCameraVtable + 4,
             GuestAddressOf<&UpdatePadOrbitCamera>(), C),
    DatumU32("orbit camera vtable: set ramp", kPadOrbitCameraVtable + 8,
             GuestAddressOf<&SetPadOrbitCameraRamp>(), C),
    DatumU32("tilt camera vtable: delete", kFixedTiltCameraVtable, GuestAddressOf<&DeleteFixedTiltCamera>(),
             C),
    DatumU32("tilt camera vtable: update", kFixedTiltCameraVtable + 4,
             GuestAddressOf<&UpdateFixedTiltCamera>(), C),
    DatumU32("tilt camera vtable: set ramp", kFixedTiltCameraVtable + 8,
             GuestAddressOf<&SetCameraControllerRamp>(), C),
    DatumF32("camera stick upper threshold", kStickUpperThreshold, 30.0f, C),
    DatumF32("camera stick lower threshold", kStickLowerThreshold, -30.0f, C),
    DatumF32("camera default position depth", kDefaultPositionDepth, -10.0f, C),
    DatumF32("tilt camera unused A", kTiltUnusedA, 1.0f, C),
    DatumF32("tilt camera unused B", kTiltUnusedB, 1.0f, C),
    DatumF32("tilt camera scale", kTiltScale, 1.0f, C),
    DatumF32("tilt camera angle", kTiltAngle, 0.5f, C),
};
TITLE_DATA_TABLE(kCameraControllerClasses);
}  // namespace

}  // namespace title
