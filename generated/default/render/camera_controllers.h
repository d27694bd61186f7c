#pragma once
// The camera controllers as the render manager needs them so far: the common
// base fields, the four kinds' construction, deletion (which releases the
// ramped parameter the controller owns) and the parameter hand-over.

#include <cstddef>
#include <cstdint>

#include "generated/default/models/ramped_value.h"
#include "generated/default/title_function.h"

namespace title {

struct CameraControllerBase {
    be<uint32_t> vtable;
    be<uint32_t> parameter;  // RampedTriple or RampedQuad, owned
    be<uint32_t> node;       // the driven camera node
    be<int32_t> kind;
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
    be<float> axes[9];
};
static_assert(sizeof(CameraController) == 228);
static_assert(offsetof(CameraController, dolly) == 84);
static_assert(offsetof(CameraController, position) == 180);

struct MatchCamera {
    CameraController controller;
    be<float> deadZone;
    be<float> focus[4];
    be<float> six[6];
    be<uint32_t> nine[9];
    be<float> zoomCopy;
    be<int32_t> mode;
    be<float> lastTime;
};
static_assert(sizeof(MatchCamera) == 320);
static_assert(offsetof(MatchCamera, focus) == 232);
static_assert(offsetof(MatchCamera, mode) == 312);

enum CameraControllerKind : int32_t {
    kCameraControllerKind = 0,
    kPadOrbitCameraKind = 1,
    kMatchCameraKind = 2,
    kFixedTiltCameraKind = 3,
};

inline constexpr uint32_t kCameraControllerSetRampSlot = 2;

uint32_t ConstructCameraController(Guest& g, uint32_t controller);
uint32_t ConstructMatchCamera(Guest& g, uint32_t controller);
uint32_t ConstructFixedTiltCamera(Guest& g, uint32_t controller);
uint32_t ConstructPadOrbitCamera(Guest& g, uint32_t controller);
// Focus point (x, y, z, w) the match camera follows.
void SetMatchCameraFocus(Guest& g, GuestPtr<MatchCamera> camera, GuestPtr<be<float>> focus);

}  // namespace title
