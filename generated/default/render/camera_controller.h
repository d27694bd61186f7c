#pragma once
// Camera controllers: per-frame steering of one camera node's view. Kind 0 is
// a free camera flown with pad 0, kind 1 orbits a pivot steered with pad 0,
// kind 2 follows the match's focus point, kind 3 writes a fixed tilt and scale.
// Motions live in ramped values; a ramp object turns them into the camera
// matrix, which the controller inverts into the node's view matrix.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/models/ramped_transform.h"
#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

enum CameraKind : uint32_t {
    kFreeCameraKind = 0,
    kPadOrbitCameraKind = 1,
    kMatchCameraKind = 2,
    kFixedTiltCameraKind = 3,
};

enum CameraControllerSlot : uint32_t {
    kCameraControllerDelete = 0,   // (flags) -> controller
    kCameraControllerUpdate = 1,   // (Matrix44* in/out, step) -> 0, or 1 for kind 3
    kCameraControllerSetRamp = 2,  // (ramp object)
};

inline constexpr uint32_t kCameraControllerEnabled = 2;

struct CameraControllerBase {
    be<uint32_t> vtable;
    be<uint32_t> ramp;  // RampedTriple or RampedQuad; not owned
    be<uint32_t> node;  // the bound NodeTree
    be<uint32_t> kind;
    be<uint32_t> flags;
};
static_assert(sizeof(CameraControllerBase) == 20);

struct CameraController {
    CameraControllerBase base;
    RampedValue pitch;
    RampedValue yaw;
    RampedValue dolly;
    RampedValue side;
    RampedValue ahead;
    be<float> position[3];
    be<float> right[3];
    be<float> up[3];
    be<float> forward[3];
};
static_assert(sizeof(CameraController) == 228);
static_assert(offsetof(CameraController, pitch) == 20);
static_assert(offsetof(CameraController, side) == 116);
static_assert(offsetof(CameraController, position) == 180);
static_assert(offsetof(CameraController, right) == 192);

using PadOrbitCamera = CameraController;

struct FixedTiltCamera {
    CameraController camera;
    be<float> unused[2];
    be<float> scale;
    be<float> tilt;
};
static_assert(sizeof(FixedTiltCamera) == 244);

struct MatchCameraFocus {
    be<float> x, y, z, w;
};

struct MatchCamera {
    CameraController camera;
    be<float> dead_zone;
    MatchCameraFocus focus;
    be<float> extra[6];
    be<uint32_t> spare[9];
    be<float> zoom_copy;
    be<uint32_t> mode;
    be<float> last_time;
};
static_assert(sizeof(MatchCamera) == 320);
static_assert(offsetof(MatchCamera, dead_zone) == 228);
static_assert(offsetof(MatchCamera, focus) == 232);
static_assert(offsetof(MatchCamera, extra) == 248);
static_assert(offsetof(MatchCamera, zoom_copy) == 308);
static_assert(offsetof(MatchCamera, mode) == 312);
static_assert(offsetof(MatchCamera, last_time) == 316);

using CameraControllerBasePtr = GuestPtr<CameraControllerBase>;
using CameraControllerPtr = GuestPtr<CameraController>;
using FixedTiltCameraPtr = GuestPtr<FixedTiltCamera>;
using MatchCameraPtr = GuestPtr<MatchCamera>;

// Base.
CameraControllerBasePtr ConstructCameraControllerBase(Guest& g, CameraControllerBasePtr c, uint32_t kind);
void SetWord4(Guest& g, CameraControllerBasePtr c, uint32_t ramp);
void DestroyCameraControllerBase(Guest& g, CameraControllerBasePtr c);
uint32_t ApplyCameraControllerRamp(Guest& g, CameraControllerBasePtr c, MatrixPtr out);
CameraControllerBasePtr DeleteCameraControllerBase(Guest& g, CameraControllerBasePtr c, uint32_t flags);

// Kind 0.
CameraControllerPtr ConstructCameraController(Guest& g, CameraControllerPtr c);
void DestroyCameraController(Guest& g, CameraControllerPtr c);
CameraControllerPtr DeleteCameraController(Guest& g, CameraControllerPtr c, uint32_t flags);
void SetCameraControllerRamp(Guest& g, CameraControllerPtr c, uint32_t ramp);
uint32_t UpdateFreeCamera(Guest& g, CameraControllerPtr c, MatrixPtr m, float step);

// Kind 1.
CameraControllerPtr ConstructPadOrbitCamera(Guest& g, CameraControllerPtr c);
void DestroyPadOrbitCamera(Guest& g, CameraControllerPtr c);
CameraControllerPtr DeletePadOrbitCamera(Guest& g, CameraControllerPtr c, uint32_t flags);
void SetPadOrbitCameraRamp(Guest& g, CameraControllerPtr c, uint32_t ramp);
uint32_t UpdatePadOrbitCamera(Guest& g, CameraControllerPtr c, MatrixPtr m, float step);

// Kind 3.
FixedTiltCameraPtr ConstructFixedTiltCamera(Guest& g, FixedTiltCameraPtr c);
FixedTiltCameraPtr DeleteFixedTiltCamera(Guest& g, FixedTiltCameraPtr c, uint32_t flags);
uint32_t UpdateFixedTiltCamera(Guest& g, FixedTiltCameraPtr c, MatrixPtr m, float step);

// Kind 2 (match_camera.cpp).
MatchCameraPtr ConstructMatchCamera(Guest& g, MatchCameraPtr c);
MatchCameraPtr DeleteMatchCamera(Guest& g, MatchCameraPtr c, uint32_t flags);
void SetMatchCameraRamp(Guest& g, MatchCameraPtr c, uint32_t ramp);
void SetMatchCameraFocus(Guest& g, MatchCameraPtr c, GuestPtr<be<float>> focus);
uint32_t UpdateMatchCamera(Guest& g, MatchCameraPtr c, MatrixPtr m, float step);
// 1 when the settings file was read and applied, 0 when it could not be loaded.
uint32_t LoadMatchCameraSettings(Guest& g, MatchCameraPtr c, GuestPtr<GameString> path);
// Set once by the first placement of any match camera; never cleared.
uint8_t& MatchCameraSnapDone();
// The cap on the match camera's yaw (from above only).
float& MatchCameraYawLimit();

// Pad 0's sticks as four signed bytes: a = left x, y; b = right x, y. The pad
// object, or 0 when the pad table holds none (the bytes are then zero).
uint32_t ReadPadStickBytes(Guest& g, uint32_t controller, int32_t pad_index, GuestPtr<int8_t> a,
                           GuestPtr<int8_t> b);
// The float at the start of `text` (at most 127 characters are read), 0.0 when none.
float ParseFloatText(Guest& g, GuestPtr<char> text);

}  // namespace title
