/*
 * Steps a guest record and a plain host record side by side and compares all eight fields bit for
 * bit, so a change in rounding or operation order shows. Make copies a Ramp into a guest
 * RampedValue, and the two Bits overloads flatten both forms in the same field order. The first
 * two tests lean on the Ref functions, backed by a few literal results. The rest use literals, the
 * defaults stored in the title's data, or a round trip through an XML file.
 */
#include "generated/default/models/ramped_value.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "generated/default/models/models_data.h"
#include "tests/models/serializer_fixture.h"

namespace {

using namespace title;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A host record and the reference steps: one double fma rounded once for the
// advance, every other sum rounded to single as it is formed.
struct Ramp {
    float value, speed, limit, acceleration, deceleration, lower, upper;
    int32_t direction;
};

// Product and sum are formed in double, because a product rounded to float first could differ in
// the last bit. The upper bound is applied before the lower, so the lower wins when the two are
// crossed: 0.3 with lower 2 and upper 1 passes the first test and is raised to 2.
void RefAdvance(Ramp& r, bool clamp) {
    r.value = float(std::fma(double(float(r.direction)), double(r.speed), double(r.value)));
    if (!clamp) return;
    if (r.upper < r.value) r.value = r.upper;
    if (r.value < r.lower) r.value = r.lower;
}
void RefAccelerate(Ramp& r) {
    r.speed = r.speed + r.acceleration;
    if (r.limit < r.speed) r.speed = r.limit;
}
// Braking stops at zero and never reverses the motion: 0.05 - 0.13 would be -0.08 and becomes 0.
// The sign of the motion lives in direction alone.
void RefBrake(Ramp& r) {
    r.speed = r.speed - r.deceleration;
    if (0.0f > r.speed) r.speed = 0.0f;
}
// Both edges are strict, so an input equal to high or low brakes, and so does NaN, which fails
// both comparisons. From kMoving, input 2 gives speed 0.41 and direction -1, and the value goes
// from 0.1 to -0.31.
void RefStep(Ramp& r, float input, float high, float low, bool clamp) {
    if (input > high) {
        RefAccelerate(r), r.direction = -1;
    } else if (input < low) {
        RefAccelerate(r), r.direction = 1;
    } else {
        RefBrake(r);
    }
    // The advance comes last, so the value already moves with this step's new speed and direction.
    RefAdvance(r, clamp);
}

class RampedValues : public test::SerializerFixture {
  protected:
    // Sets every field, so the tests that use it do not depend on InitRampedValue.
    RampedValuePtr Make(const Ramp& h) {
        auto r = New<RampedValue>();
        r->value = h.value, r->speed = h.speed, r->speed_limit = h.limit, r->acceleration = h.acceleration;
        r->deceleration = h.deceleration, r->lower_bound = h.lower, r->upper_bound = h.upper;
        r->direction = h.direction;
        return r;
    }
    // Raw bits tell -0 from 0 and let equal NaNs match, which float comparison would not. The
    // order here must stay the same as in the Ramp overload below.
    static std::array<uint32_t, 8> Bits(RampedValuePtr r) {
        return {
            std::bit_cast<uint32_t>(float(r->value)),        std::bit_cast<uint32_t>(float(r->speed)),
            std::bit_cast<uint32_t>(float(r->speed_limit)),  std::bit_cast<uint32_t>(float(r->acceleration)),
            std::bit_cast<uint32_t>(float(r->deceleration)), std::bit_cast<uint32_t>(float(r->lower_bound)),
            std::bit_cast<uint32_t>(float(r->upper_bound)),  uint32_t(int32_t(r->direction))};
    }
    static std::array<uint32_t, 8> Bits(const Ramp& r) {
        return {std::bit_cast<uint32_t>(r.value),        std::bit_cast<uint32_t>(r.speed),
                std::bit_cast<uint32_t>(r.limit),        std::bit_cast<uint32_t>(r.acceleration),
                std::bit_cast<uint32_t>(r.deceleration), std::bit_cast<uint32_t>(r.lower),
                std::bit_cast<uint32_t>(r.upper),        uint32_t(r.direction)};
    }
};

// value, speed, limit, acceleration, deceleration, lower, upper, direction
constexpr Ramp kMoving{0.1f, 0.3f, 0.7f, 0.11f, 0.13f, -1.0f, 1.0f, 1};

TEST_F(RampedValues, StepsMatchTheReferenceBitForBit) {
    struct Case {
        const char* what;
        Ramp start;
        float input, high, low;
        bool clamp;
        // A literal, so the direction is also checked without help from RefStep.
        int32_t direction_after;
    };
    // At the upper bound, 0.95 with speed 0.3 + 0.11 = 0.41 reaches 1.36, which the clamp cuts to
    // 1 and the unclamped case keeps. With direction 3 the braked speed 0.17 counts three times,
    // taking 0.1 to 0.61.
    const Case cases[] = {
        {"above the high edge: accelerate down", kMoving, 2.0f, 1.0f, -1.0f, false, -1},
        {"below the low edge: accelerate up",
         {0.1f, 0.3f, 0.7f, 0.11f, 0.13f, -1, 1, -1},
         -2,
         1,
         -1,
         false,
         1},
        {"on the high edge: brake, keep direction",
         {0.1f, 0.3f, 0.7f, 0.11f, 0.13f, -1, 1, -1},
         1,
         1,
         -1,
         false,
         -1},
        {"on the low edge: brake, keep direction", kMoving, -1.0f, 1.0f, -1.0f, false, 1},
        {"NaN input: brake, keep direction",
         {0.1f, 0.3f, 0.7f, 0.11f, 0.13f, -1, 1, -1},
         kNaN,
         1,
         -1,
         false,
         -1},
        {"speed over the limit: capped", {0.1f, 5.0f, 0.7f, 0.11f, 0.13f, -1, 1, 1}, 2, 1, -1, false, -1},
        {"braking below zero: floored", {0.1f, 0.05f, 0.7f, 0.11f, 0.13f, -1, 1, 1}, 0, 1, -1, false, 1},
        {"speed exactly zero stays zero", {0.1f, 0.0f, 0.7f, 0.0f, 0.0f, -1, 1, 1}, 0, 1, -1, false, 1},
        {"clamped at the upper bound", {0.95f, 0.3f, 0.7f, 0.11f, 0.13f, -1, 1, 1}, -2, 1, -1, true, 1},
        {"clamped at the lower bound", {-0.95f, 0.3f, 0.7f, 0.11f, 0.13f, -1, 1, 1}, 2, 1, -1, true, -1},
        {"unclamped passes the bound", {0.95f, 0.3f, 0.7f, 0.11f, 0.13f, -1, 1, 1}, -2, 1, -1, false, 1},
        {"lower bound above upper: the lower", {0.0f, 0.3f, 0.7f, 0.11f, 0.13f, 2, 1, 1}, 0, 1, -1, true, 1},
        {"a large direction scales the step", {0.1f, 0.3f, 0.7f, 0.11f, 0.13f, -1, 1, 3}, 0, 1, -1, false, 3},
    };
    for (const Case& c : cases) {
        RampedValuePtr r = Make(c.start);
        Ramp expected = c.start;
        StepRampedValue(guest(), r, c.input, c.high, c.low, c.clamp);
        RefStep(expected, c.input, c.high, c.low, c.clamp);
        EXPECT_EQ(Bits(r), Bits(expected)) << c.what;
        EXPECT_EQ(int32_t(r->direction), c.direction_after) << c.what;
    }
    // The cases' outcomes that do not depend on the reference.
    RampedValuePtr capped = Make({0, 5, 0.7f, 0.11f, 0.13f, -1, 1, 1});
    AccelerateRampedValue(guest(), capped, 0.01f);
    EXPECT_EQ(float(capped->speed), 0.7f);
    RampedValuePtr floored = Make({0, 0.05f, 0.7f, 0.11f, 0.13f, -1, 1, 1});
    BrakeRampedValue(guest(), floored, 1.0f);
    EXPECT_EQ(float(floored->speed), 0.0f);
    RampedValuePtr crossed = Make({0, 0.3f, 0.7f, 0.11f, 0.13f, 2, 1, 1});
    // The value reaches 0.3, below the upper bound 1, and is then lifted to the lower bound 2.
    AdvanceRampedValue(guest(), crossed, true);
    EXPECT_EQ(float(crossed->value), 2.0f);
}

// The first step leaves speed 0.41 and direction -1. Input 0 lies between the edges, so each later
// step brakes by 0.13: 0.28, 0.15, 0.02, then 0 on the fourth. The value stands still from there,
// which is why the loop accepts an equal value.
TEST_F(RampedValues, AfterTurningDownBrakingKeepsMovingDownUntilStopped) {
    RampedValuePtr r = Make(kMoving);
    Ramp expected = kMoving;
    StepRampedValue(guest(), r, 2, 1, -1, false);
    RefStep(expected, 2, 1, -1, false);
    float last = r->value;
    for (int i = 0; i < 10; ++i) {
        StepRampedValue(guest(), r, 0, 1, -1, false);
        RefStep(expected, 0, 1, -1, false);
        ASSERT_EQ(Bits(r), Bits(expected)) << i;
        EXPECT_LE(float(r->value), last);
        last = r->value;
    }
    EXPECT_EQ(float(r->speed), 0.0f);
    EXPECT_EQ(int32_t(r->direction), -1);
}

// Going up accelerates before adding the speed, and going down brakes before subtracting it. In
// the first case the speed becomes 0.5 and 0.9 + 0.5 is cut to 1. In the last, 0.25 - 0.5 is
// floored at 0, so the value stays at 5 although the upper bound is 1. The start directions -1, 0
// and 7 must come through unchanged.
TEST_F(RampedValues, RampsUpAndDownClampOneSideAndIgnoreTheDirection) {
    struct Case {
        const char* what;
        bool up;
        Ramp start;
        bool clamp;
        float value, speed;
    };
    const Case cases[] = {
        {"up, clamped at the upper bound",
         true,
         {0.9f, 0.25f, 0.5f, 0.25f, 0.125f, 0, 1, -1},
         true,
         1.0f,
         0.5f},
        {"up, unclamped", true, {0.9f, 0.25f, 0.5f, 0.25f, 0.125f, 0, 1, -1}, false, 0.9f + 0.5f, 0.5f},
        {"up ignores the lower bound", true, {-5, 0, 0.5f, 0.25f, 0.125f, 0, 1, 0}, true, -4.75f, 0.25f},
        {"down, clamped at the lower bound",
         false,
         {0.1f, 0.5f, 0.5f, 0.25f, 0.125f, 0, 1, -1},
         true,
         0,
         0.375f},
        {"down, unclamped", false, {0.1f, 0.5f, 0.5f, 0.25f, 0.125f, 0, 1, -1}, false, 0.1f - 0.375f, 0.375f},
        {"down ignores the upper bound", false, {5, 0.25f, 0.5f, 0.25f, 0.5f, 0, 1, 7}, true, 5, 0},
    };
    for (const Case& c : cases) {
        RampedValuePtr r = Make(c.start);
        if (c.up) {
            RampValueUp(guest(), r, c.clamp);
        } else {
            RampValueDown(guest(), r, c.clamp);
        }
        EXPECT_EQ(float(r->value), c.value) << c.what;
        EXPECT_EQ(float(r->speed), c.speed) << c.what;
        EXPECT_EQ(int32_t(r->direction), c.start.direction) << c.what;
    }
}

TEST_F(RampedValues, AFreshRecordHoldsTheTitleDefaultsAndStandsStill) {
    auto r = New<RampedValue>();
    InitRampedValue(guest(), r);
    EXPECT_EQ(float(r->speed_limit), LoadF32(models_data::kRampSpeedLimit));
    EXPECT_EQ(float(r->acceleration), LoadF32(models_data::kRampAcceleration));
    EXPECT_EQ(float(r->deceleration), LoadF32(models_data::kRampDeceleration));
    EXPECT_EQ(float(r->lower_bound), LoadF32(models_data::kRampLowerBound));
    EXPECT_EQ(float(r->upper_bound), LoadF32(models_data::kRampUpperBound));
    EXPECT_EQ(int32_t(r->direction), 1);
    // With direction 1, a speed other than zero would move the value off zero unless a bound held
    // it there.
    AdvanceRampedValue(guest(), r, true);
    EXPECT_EQ(float(r->value), 0.0f);
}

TEST_F(RampedValues, WrittenRecordsReadBackWhole) {
    // 0.1 and 1/3 have no exact binary form and 3.4e38 is near the top of the float range, so text
    // with too few digits would change the bits.
    const Ramp saved{0.1f, -1e-7f, 3.4e38f, 1.0f / 3.0f, 0.0f, -123.456f, 7.5f, -2};
    RampedValuePtr r = Make(saved);
    auto w = Open("ramp.xml", false);
    ASSERT_EQ(WriteRampedValue(guest(), r, String("pitch"), w.address()), 1u);
    Close(w);

    auto fresh = New<RampedValue>();
    // The target starts from the defaults, so a field the reader passed over would keep its
    // default and fail the comparison.
    InitRampedValue(guest(), fresh);
    auto s = Open("ramp.xml", true);
    ASSERT_EQ(ReadRampedValue(guest(), fresh, s.address()), 1u);
    Close(s);
    EXPECT_EQ(Bits(fresh), Bits(saved)) << FileText("ramp.xml");
}

}  // namespace
