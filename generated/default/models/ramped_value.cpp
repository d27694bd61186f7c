/*
 * Moves a bounded value by a speed that is built up and braked, and saves and loads its state. The
 * speed is kept as a magnitude, with the direction apart from it: StepRampedValue picks the
 * direction from an input, adjusts the speed and then advances the value. RampValueUp and
 * RampValueDown go without the direction and move the value directly. Changes of speed pass
 * through two helpers that cap it at the limit or floor it at zero.
 */
#include "generated/default/models/ramped_value.h"

#include <cmath>

#include "generated/default/models/models_data.h"
#include "generated/default/models/text_serializer.h"

namespace title {

using namespace models_data;

namespace {

// Example: speed 0.9 plus 0.2 with a limit of 1 gives 1.1, which is cut to 1.
void AddCapped(RampedValuePtr r, float amount) {
    r->speed = float(r->speed) + amount;
    if (float(r->speed_limit) < float(r->speed)) r->speed = float(r->speed_limit);
}

// Example: speed 0.1 less 0.3 gives -0.2, which becomes 0; braking therefore cannot turn the
// motion round.
void SubtractFloored(RampedValuePtr r, float amount) {
    r->speed = float(r->speed) - amount;
    const float zero = LoadFloatZero();
    if (zero > float(r->speed)) r->speed = zero;
}

}  // namespace

// The limits and rates come from the title's data. Direction starts at 1, not 0, because a zero
// direction would cancel the speed in AdvanceRampedValue.
void InitRampedValue(Guest&, RampedValuePtr r) {
    r->value = LoadFloatZero();
    r->speed = LoadFloatZero();
    r->speed_limit = LoadF32(kRampSpeedLimit);
    r->acceleration = LoadF32(kRampAcceleration);
    r->deceleration = LoadF32(kRampDeceleration);
    r->lower_bound = LoadF32(kRampLowerBound);
    r->upper_bound = LoadF32(kRampUpperBound);
    r->direction = 1;
}
TITLE_FUNCTION(0x821180c0, InitRampedValue);

// Example: value 2, speed 0.5 and direction -1 give 1.5. Without `clamp` the value may leave its
// bounds; the speed is unchanged either way, even when a bound stops the value.
void AdvanceRampedValue(Guest&, RampedValuePtr r, bool clamp) {
    // One fused multiply-add in double precision, rounded once to single.
    const double direction = double(float(int32_t(r->direction)));
    r->value = float(std::fma(direction, double(float(r->speed)), double(float(r->value))));
    if (!clamp) return;
    // The upper test comes first: with the bounds crossed the lower one wins.
    if (float(r->upper_bound) < float(r->value)) r->value = float(r->upper_bound);
    if (float(r->value) < float(r->lower_bound)) r->value = float(r->lower_bound);
}
TITLE_FUNCTION(0x82118118, AdvanceRampedValue);

// Changes the speed alone; the value moves at the next advance.
void AccelerateRampedValue(Guest&, RampedValuePtr r, float amount) { AddCapped(r, amount); }
TITLE_FUNCTION(0x82118178, AccelerateRampedValue);

void BrakeRampedValue(Guest&, RampedValuePtr r, float amount) { SubtractFloored(r, amount); }
TITLE_FUNCTION(0x82118198, BrakeRampedValue);

// Example with high 0.5 and low -0.5: input 0.8 speeds up with direction -1, input 0 brakes. A
// change of side flips the direction but keeps the speed, so the value turns back at once at the
// speed already built up.
void StepRampedValue(Guest& g, RampedValuePtr r, float input, float high, float low, bool clamp) {
    if (input > high) {
        AddCapped(r, r->acceleration);
        r->direction = -1;
    } else if (input < low) {
        AddCapped(r, r->acceleration);
        r->direction = 1;
    } else {
        SubtractFloored(r, r->deceleration);  // coasting keeps the last direction
    }
    AdvanceRampedValue(g, r, clamp);
}
TITLE_FUNCTION(0x821181c0, StepRampedValue);

// Moves up whatever the stored direction says, and tests the upper bound alone.
void RampValueUp(Guest&, RampedValuePtr r, bool clamp_high) {
    AddCapped(r, r->acceleration);
    r->value = float(r->value) + float(r->speed);
    if (clamp_high && float(r->upper_bound) < float(r->value)) r->value = float(r->upper_bound);
}
TITLE_FUNCTION(0x821185b0, RampValueUp);

// The speed shrinks before it is used, so the value falls by less each call and stops at speed 0.
// Example: value 3, speed 0.5 and deceleration 0.2 give speed 0.3 and value 2.7.
void RampValueDown(Guest&, RampedValuePtr r, bool clamp_low) {
    SubtractFloored(r, r->deceleration);
    r->value = float(r->value) - float(r->speed);
    if (clamp_low && float(r->lower_bound) > float(r->value)) r->value = float(r->lower_bound);
}
TITLE_FUNCTION(0x82118600, RampValueDown);

// The caller's name serves twice, as the section's name and as the value paired with the type
// text.
uint32_t WriteRampedValue(Guest& g, RampedValuePtr r, GuestPtr<GameString> name, uint32_t serializer) {
    CallVirtual(g, serializer, kSerializerBeginSection, name);
    {
        ScopedGameString type(g, kRampedValueTypeText);
        CallVirtual(g, serializer, kSerializerWriteNameValue, type.ptr(), name);
    }
    const struct {
        uint32_t key;
        float value;
    } fields[] = {
        {kRampKeyValue, r->value},
        {kRampKeySpeed, r->speed},
        {kRampKeySpeedLimit, r->speed_limit},
        {kRampKeyAcceleration, r->acceleration},
        {kRampKeyDeceleration, r->deceleration},
        {kRampKeyLowerBound, r->lower_bound},
        {kRampKeyUpperBound, r->upper_bound},
    };
    // The table's order is the saved order, and ReadRampedValue takes the floats back by position,
    // with the direction last.
    for (const auto& field : fields) {
        CallVirtual(g, serializer, kSerializerWriteFloat, GuestPtr<char>(field.key), field.value);
    }
    CallVirtual(g, serializer, kSerializerWriteInt, GuestPtr<char>(kRampKeyDirection), int32_t(r->direction));
    CallVirtual(g, serializer, kSerializerEndSection, name);
    return 1;
}
TITLE_FUNCTION(0x821182a0, WriteRampedValue);

uint32_t ReadRampedValue(Guest& g, RampedValuePtr r, uint32_t serializer) {
    // The header is read past, not compared; the fields come in the written order.
    ScopedGameString scratch(g, 0);
    CallVirtual(g, serializer, kSerializerReadNameValue, scratch.ptr(), scratch.ptr());
    be<float>* fields[] = {&r->value,        &r->speed,       &r->speed_limit, &r->acceleration,
                           &r->deceleration, &r->lower_bound, &r->upper_bound};
    // The reader passes no keys, so this list must match the write table entry for entry; a swap
    // would load one field's number into another.
    for (be<float>* field : fields) *field = CallVirtual<float>(g, serializer, kSerializerReadFloat);
    r->direction = CallVirtual<int32_t>(g, serializer, kSerializerReadInt);
    return 1;
}
TITLE_FUNCTION(0x82118468, ReadRampedValue);

}  // namespace title
