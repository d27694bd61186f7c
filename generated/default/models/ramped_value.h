#pragma once
// A one-dimensional value that moves with inertia: a speed that grows by an
// acceleration up to a limit and shrinks by a deceleration down to zero, a
// signed direction that says which way the speed carries the value, and
// bounds that the clamped steps keep it within. Always embedded in its owner;
// saved and loaded through a text serializer.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

struct RampedValue {
    be<float> value;
    be<float> speed;
    be<float> speed_limit;
    be<float> acceleration;
    be<float> deceleration;
    be<float> lower_bound;
    be<float> upper_bound;
    be<int32_t> direction;  // multiplies the speed as the value advances
};
static_assert(sizeof(RampedValue) == 32);
static_assert(offsetof(RampedValue, direction) == 28);

using RampedValuePtr = GuestPtr<RampedValue>;

void InitRampedValue(Guest& g, RampedValuePtr r);
void AdvanceRampedValue(Guest& g, RampedValuePtr r, bool clamp);
void AccelerateRampedValue(Guest& g, RampedValuePtr r, float amount);
void BrakeRampedValue(Guest& g, RampedValuePtr r, float amount);
// An input above `high` accelerates the value down, one below `low` up; in
// between (or NaN) the speed brakes and the direction is kept.
void StepRampedValue(Guest& g, RampedValuePtr r, float input, float high, float low, bool clamp);
void RampValueUp(Guest& g, RampedValuePtr r, bool clamp_high);
void RampValueDown(Guest& g, RampedValuePtr r, bool clamp_low);
uint32_t WriteRampedValue(Guest& g, RampedValuePtr r, GuestPtr<GameString> name, uint32_t serializer);
uint32_t ReadRampedValue(Guest& g, RampedValuePtr r, uint32_t serializer);

}  // namespace title
