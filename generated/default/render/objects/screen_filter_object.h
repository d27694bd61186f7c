#pragma once
// A four-pass full-screen filter over the manager's render targets: the
// display-size picture is reduced into a half-size target, filtered back and
// forth between the two half-size targets and composited with the picture
// into the frame buffer. Its record switches it on and off, which ramps seven
// filter parameters between two bounds, and picks a tint mode, towards whose
// preset the tint blends.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/render_object.h"

namespace title {

// One filter parameter moving by its rate towards a bound.
struct LinearRamp {
    be<float> boundA;
    be<float> boundB;
    be<float> rate;
    be<float> value;
};
static_assert(sizeof(LinearRamp) == 16);

inline constexpr uint32_t kFilterDescriptionCount = 5;
inline constexpr uint32_t kFilterFirstRamps = 3;   // uploaded to c56
inline constexpr uint32_t kFilterSecondRamps = 4;  // uploaded to c58

struct ScreenFilterObject {
    RenderObject base;
    be<uint32_t> quadMesh;  // MeshResource, owned; what the passes bind
    be<uint32_t> descriptions[kFilterDescriptionCount];
    uint8_t lastState;
    uint8_t pad57[3];
    be<int32_t> lastTintMode;
    LinearRamp firstRamps[kFilterFirstRamps];  // ramps 0 to 2
    be<uint32_t> unused[7];
    LinearRamp secondRamps[kFilterSecondRamps];  // ramps 3 to 6
    be<float> presets[3][4];                     // tints of modes 0, -1 and 1
    be<float> currentTint[4];
    be<float> targetTint[4];
    be<float> blend;  // 0.0 to 1.0
};
static_assert(offsetof(ScreenFilterObject, quadMesh) == 32);
static_assert(offsetof(ScreenFilterObject, lastState) == 56);
static_assert(offsetof(ScreenFilterObject, lastTintMode) == 60);
static_assert(offsetof(ScreenFilterObject, firstRamps) == 64);
static_assert(offsetof(ScreenFilterObject, secondRamps) == 140);
static_assert(offsetof(ScreenFilterObject, presets) == 204);
static_assert(offsetof(ScreenFilterObject, currentTint) == 252);
static_assert(offsetof(ScreenFilterObject, blend) == 284);
static_assert(sizeof(ScreenFilterObject) == 288);

// The full-screen quad's vertex.
struct FilterQuadVertex {
    be<float> position[3];
    be<float> normal[3];
    be<float> u, v;
};
static_assert(sizeof(FilterQuadVertex) == 32);

using ScreenFilterObjectPtr = GuestPtr<ScreenFilterObject>;
using LinearRampPtr = GuestPtr<LinearRamp>;

inline constexpr uint32_t kFilterFlag = 256;

ScreenFilterObjectPtr ConstructScreenFilterObject(Guest& g, ScreenFilterObjectPtr object);
void DestroyScreenFilterObject(Guest& g, ScreenFilterObjectPtr object);
ScreenFilterObjectPtr DeleteScreenFilterObject(Guest& g, ScreenFilterObjectPtr object, uint32_t flags);
void RenderScreenFilter(Guest& g, ScreenFilterObjectPtr object, uint32_t pass);
// One frame of a ramp: value moves by the rate and stops at the bound it
// moves towards (the rate then becomes 0); a rate of +-0 leaves it.
void StepLinearRamp(Guest& g, ScreenFilterObjectPtr object, LinearRampPtr ramp);

}  // namespace title
