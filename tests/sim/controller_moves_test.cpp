/*
 * Checks how a controller picks a move from the guest's move table, starts it and counts its
 * remaining steps. The fixture makes the whole table unselectable, and each test fills in the few
 * entries it needs. Choosing filters entries by distance, side and angle and then draws a pick;
 * starting turns the entry's times into countdowns, a flight velocity and step counts on the
 * player. The order and number of random draws are checked closely, because a draw too many or too
 * few would shift the values that later code receives.
 */
#include "generated/default/sim/controller_moves.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "generated/default/core/float_convert.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/sim_calls.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;
namespace sc = title::sim_calls;

// A global, because the patched routine is a plain function that cannot reach the fixture. It
// outlives a test, so the constructor clears it.
bool g_side_float_above = false;
// On PowerPC, r3 carries an integer return value, so writing it there is how the replacement
// answers its guest caller.
void FakeIsSideFloatAbove(PPCContext& ctx, uint8_t*) { ctx.r3.u64 = g_side_float_above ? 1 : 0; }

class ControllerMoveTest : public test::SimMatchWorld {
  protected:
    // The basket x of 10 and the clock limit of 30 are written over the guest's values so that the
    // tests can use round numbers.
    ControllerMoveTest() : random_(base()), cues_(base(), {sc::kFireMatchCue10, sc::kFireMatchCue11}) {
        Patch(sc::kIsSideFloatAbove, &FakeIsSideFloatAbove);
        g_side_float_above = false;
        match()->attack_direction = 1.0f;
        play_state()->phase = 3;
        play_state()->clock = 100.0f;
        play_state()->period = 1;
        StoreF32(cd::kControllerBasketX, 10.0f);
        StoreF32(cd::kConst16C4, 30.0f);
        c()->player = 0;  // found through the slot, as on the pad path
        c()->moves_freely = 1;
        for (int32_t i = 0; i < cd::kMoveTableCount; ++i) Entry(i)->kind = 9;  // chosen by nothing
    }
    GuestPtr<PlayerController> c() { return SlotController(6); }
    GuestPtr<Player> owner() { return SlotPlayer(6); }
    GuestPtr<ControllerMoveEntry> Entry(int32_t i) {
        return GuestPtr<ControllerMoveEntry>(cd::kMoveTable + cd::kMoveEntrySize * uint32_t(i));
    }
    // The default angles of 0 to 180 let the angle check pass. Code 33 matters to
    // RollControllerMoveChance, which makes no draw for code 40. The times are binary fractions,
    // so sums such as 0.25 + 0.5 are exact.
    void SetMove(int32_t i, int32_t kind, float min_distance, float max_distance, uint8_t side = 0,
                 float min_angle = 0.0f, float max_angle = 180.0f) {
        const GuestPtr<ControllerMoveEntry> e = Entry(i);
        e->code = 33;
        e->kind = kind;
        e->min_distance = min_distance;
        e->max_distance = max_distance;
        e->side = side;
        e->min_angle = min_angle;
        e->max_angle = max_angle;
        e->first = 0.5f;
        e->second = 0.25f;
        e->third = 0.25f;
        e->count_time = 0.75f;
        e->length_offset = 0.0f;
    }
    void Place(float x, float y) {
        Pose(6)->position[0] = x;
        Pose(6)->position[1] = y;
        Pose(6)->position[2] = 0.0f;
    }
    // Builds the offset from the body to the basket that ChooseControllerMove expects: from (6, 1)
    // it is (4, -1).
    int32_t Choose(int32_t chance) {
        const float bx = LoadF32(cd::kControllerBasketX);
        const GuestPtr<be<float>> v =
            Point(bx - float(Pose(6)->position[0]), -float(Pose(6)->position[1]), LoadF32(cd::kFloatOrigin));
        return ChooseControllerMove(guest(), c(), v, chance);
    }
    float Const(uint32_t address) { return LoadF32(address); }
    // x over the divisor as the ball's vector division scales it: by the unit over it.
    float Over(float x, float divisor) { return x * (Const(cd::kFloatUnit) / divisor); }

    test::ScriptedRandom random_;
    test::CueRecorder cues_;
};

// Being past the basket line ends the choice before any draw, even though move 0 would fit by
// distance. At the line itself, a positive chance gives move 7 outright, although that entry has
// the unselectable kind 9.
TEST_F(ControllerMoveTest, NoMoveBeyondTheBasketLineAndMove7AtTheBasketWithoutADraw) {
    SetMove(0, 0, 0.0f, 50.0f);
    Place(10.5f, 0.0f);
    EXPECT_EQ(Choose(50), -1);
    EXPECT_EQ(Choose(0), -1);
    EXPECT_EQ(random_.draws(), 0);

    Place(10.0f, 0.1f);
    EXPECT_EQ(Choose(50), 7);
    EXPECT_EQ(random_.draws(), 0);
    // Without a chance the lists decide, with one draw for the pick.
    EXPECT_EQ(Choose(0), 0);
    EXPECT_EQ(random_.draws(), 1);
}

// A pick of 1 tells the lists apart: the plain list holds moves 0 and 1 and gives 1, while move 2
// is the only angled one. The preference draw is taken modulo 100 and compared inclusively, so
// chance 1 accepts both 0 and 1, and 101 counts as 1. A chance of 0 or less skips that draw and
// prefers the angled move.
TEST_F(ControllerMoveTest, ChanceDecidesBetweenAngledAndPlainMoves) {
    SetMove(0, 0, 0.0f, 50.0f);  // plain
    SetMove(1, 0, 0.0f, 50.0f);
    SetMove(2, 1, 0.0f, 50.0f);  // side 0: the player stands at y >= 0
    Place(6.0f, 1.0f);
    struct Case {
        int32_t chance;
        uint32_t preference;  // the first draw (when chance > 0)
        int32_t expected;     // with the pick drawing 1
        int draws;
    };
    const Case cases[] = {
        {1, 0, 2, 2},   {1, 1, 2, 2}, {1, 2, 1, 2},  {1, 101, 2, 2},  // only draws 0 and 1 (mod 100)
        {99, 99, 2, 2}, {0, 0, 2, 1}, {-5, 0, 2, 1},
    };
    for (const Case& k : cases) {
        random_.ResetCount();
        // The preference must be queued before the pick, because draws are served in that order.
        // With no chance there is no preference draw, and the value would be taken as the pick.
        if (k.chance > 0) random_.Queue({k.preference});
        random_.Queue({1});
        EXPECT_EQ(Choose(k.chance), k.expected) << k.chance << " " << k.preference;
        EXPECT_EQ(random_.draws(), k.draws);
    }

    // A player held in place gets plain moves only.
    c()->moves_freely = 0;
    random_.ResetCount();
    random_.Queue({1});
    EXPECT_EQ(Choose(0), 1);
    EXPECT_EQ(random_.draws(), 1);

    // No list: no pick is drawn.
    SetMove(0, 9, 0.0f, 0.0f);
    SetMove(1, 9, 0.0f, 0.0f);
    random_.ResetCount();
    EXPECT_EQ(Choose(0), -1);
    EXPECT_EQ(random_.draws(), 0);
}

TEST_F(ControllerMoveTest, BoundsOfDistanceSideAngleAndSideline) {
    // Offset (3, -y): planar distance checks are inclusive at both ends.
    SetMove(0, 0, 3.0f, 3.0f);
    Place(7.0f, 0.0f);
    // The distance is 10 - 7 = 3, equal to both limits. At x = 7.01 it is 2.99, just below the
    // minimum.
    EXPECT_EQ(Choose(0), 0);
    Place(7.01f, 0.0f);
    EXPECT_EQ(Choose(0), -1);

    // Kind 3 on side 0: 0 <= y' < bound; on side 1: bound < y' <= 0.
    SetMove(0, 9, 0.0f, 0.0f);
    SetMove(1, 3, 0.0f, 50.0f, 0, 0.0f, 2.0f);
    SetMove(2, 3, 0.0f, 50.0f, 1, 0.0f, -2.0f);
    struct Case {
        float y, direction;
        int32_t expected;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 1},   {1.9f, 1.0f, 1},  {2.0f, 1.0f, -1},  {-0.5f, 1.0f, 2},
        {-2.0f, 1.0f, -1}, {0.5f, -1.0f, 2}, {-1.0f, -1.0f, 1},
    };
    for (const Case& k : cases) {
        match()->attack_direction = k.direction;
        // Sides are judged on y times the direction: y = 0.5 with direction -1 becomes -0.5 and
        // belongs to side 1. Mirroring x keeps the body short of the basket line, and the x
        // offsets of 4 and 16 both fit the range of 0 to 50, so only the bound on y decides.
        Place(k.direction * 6.0f, k.y);
        EXPECT_EQ(Choose(0), k.expected) << k.y << " " << k.direction;
    }

    // Kinds 1 and 2 by angle to the attacking direction (degrees here).
    match()->attack_direction = 1.0f;
    SetMove(1, 1, 0.0f, 50.0f, 0, 0.0f, 30.0f);
    SetMove(2, 2, 0.0f, 50.0f, 0, 30.0f, 90.0f);
    Place(6.0f, 1.0f);  // basket almost straight ahead: about 14 degrees
    EXPECT_EQ(Choose(0), 1);
    Place(9.0f, 3.0f);  // about 72 degrees
    EXPECT_EQ(Choose(0), 2);
}

// The draw modulo 100 must be below a limit: 50 normally, 75 once the clock is under 30, and 100
// in period 4 or when the side check answers yes. A clock of exactly 30 still has the limit of 50,
// so 74 fails there, while 199 counts as 99 and passes.
TEST_F(ControllerMoveTest, CallChanceRollsForEveryoneButOnlyPadPlayersMakeIt) {
    c()->move_index = 0;
    SetMove(0, 0, 0.0f, 1.0f);
    struct Case {
        float clock;
        int32_t period;
        bool side_above;
        uint32_t draw;
        uint32_t made;
    };
    const Case cases[] = {
        {100.0f, 1, false, 49, 1}, {100.0f, 1, false, 50, 0}, {29.0f, 1, false, 74, 1},
        {29.0f, 1, false, 75, 0},  {30.0f, 1, false, 74, 0},  {29.0f, 4, false, 99, 1},
        {100.0f, 1, true, 99, 1},  {100.0f, 1, true, 199, 1},
    };
    owner()->pad = 0;
    for (const Case& k : cases) {
        play_state()->clock = k.clock;
        play_state()->period = k.period;
        g_side_float_above = k.side_above;
        random_.ResetCount();
        random_.Queue({k.draw});
        EXPECT_EQ(RollControllerMoveChance(guest(), c()), k.made) << k.clock << " " << k.draw;
        EXPECT_EQ(random_.draws(), 1);
    }

    // A player without a pad still uses up a draw, and even the best value, 0, makes no call. The
    // draw must stay ahead of the pad check so that both kinds of player advance the random
    // sequence equally.
    owner()->pad = -1;
    random_.ResetCount();
    random_.Queue({0});
    EXPECT_EQ(RollControllerMoveChance(guest(), c()), 0u);
    EXPECT_EQ(random_.draws(), 1);

    owner()->pad = 0;
    Entry(0)->code = 40;
    random_.ResetCount();
    EXPECT_EQ(RollControllerMoveChance(guest(), c()), 0u);
    EXPECT_EQ(random_.draws(), 0);
}

// Only the low byte of the flag skips the draw. For 0x100 the draw of 3 is taken modulo the two
// far entries, giving index 1 and so variant 3.
TEST_F(ControllerMoveTest, TurnVariantSkipsOnTheLowByteAndAnswers0WithoutAMatchingEntry) {
    random_.Queue({3});
    EXPECT_EQ(ChooseControllerTurnVariant(guest(), c(), 1, 0x100), 3);  // far entries 2, 3
    EXPECT_EQ(random_.draws(), 1);
    EXPECT_EQ(ChooseControllerTurnVariant(guest(), c(), 1, 0x101), 0);
    EXPECT_EQ(random_.draws(), 1);

    // Clears the byte at offset 4 of each 8-byte entry, so that none matches a far request. The
    // draw is still made before the answer of 0.
    for (int32_t i = 0; i < cd::kTurnVariantCount; ++i) Store8(cd::kTurnVariantTable + 8 * i + 4, 0);
    random_.Queue({3});
    EXPECT_EQ(ChooseControllerTurnVariant(guest(), c(), 1, 0), 0);
    EXPECT_EQ(random_.draws(), 2);
}

TEST_F(ControllerMoveTest, RandomMoveStartsWithinRangeOnTheOnlyKind4Entry) {
    SetMove(5, 4, 0.0f, 0.0f);
    const float range = Const(cd::kRandomMoveRangeSq);
    const float at_range = 10.0f - std::sqrt(range);
    // The range is compared as a square and the limit is inclusive, so the edge case only means
    // something if this distance squares back to exactly the same float.
    ASSERT_EQ((10.0f - at_range) * (10.0f - at_range), range);

    c()->move_index = -1;
    Place(at_range - 0.01f, 0.0f);
    EXPECT_EQ(StartControllerRandomMove(guest(), c()), 0u);
    EXPECT_EQ(random_.draws(), 0);
    EXPECT_EQ(int32_t(c()->move_index), -1);

    Place(at_range, 0.0f);
    c()->state_word = 3;
    c()->match_call_countdown = 4.0f;
    // With one candidate every draw must land on it, from 0 to 32767.
    for (uint32_t draw : {0u, 7u, 32767u}) {
        random_.Queue({draw});
        EXPECT_EQ(StartControllerRandomMove(guest(), c()), 1u);
        EXPECT_EQ(int32_t(c()->move_index), 5);
    }
    EXPECT_EQ(random_.draws(), 3);
    EXPECT_EQ(cues_.count(sc::kFireMatchCue10), 3);

    const float scale = Const(cd::kMoveTableTimeScale);
    const float unit = Const(cd::kFloatUnit);
    // Steps are found by multiplying with the rounded reciprocal of the step time. A direct
    // division could round differently and change the whole number that comes out.
    const float q = unit / Const(cd::kStepTime);
    // A random move adds one unit to the entry's times before scaling, which StartControllerMove
    // does not. The velocity then covers the full distance to the basket within this first phase.
    const float t1 = scale * (0.5f + unit);
    EXPECT_EQ(float(c()->move_first_phase_time), t1);
    EXPECT_EQ(float(c()->move_countdown), scale * ((0.25f + 0.5f) + unit));
    EXPECT_EQ(float(c()->move_countdown_start), float(c()->move_countdown));
    EXPECT_EQ(float(c()->flight_velocity[0]), Over(10.0f - at_range, t1));
    EXPECT_EQ(c()->random_move, 1);
    EXPECT_EQ(int32_t(c()->move_phase), 0);
    EXPECT_EQ(c()->action_flag, 1);
    // The state and the match call are left alone.
    EXPECT_EQ(int32_t(c()->state_word), 3);
    EXPECT_EQ(float(c()->match_call_countdown), 4.0f);
    // Step counts reach the slot's player, not the empty +96.
    EXPECT_EQ(int32_t(owner()->wait_steps), SaturateToInt32((scale * (((0.25f + 0.25f) + 0.5f) + unit)) * q));
    EXPECT_EQ(int32_t(owner()->word100), SaturateToInt32((scale * ((0.25f + 0.5f) + unit)) * q));
}

// In range but without a candidate, one draw is still used up, whereas ChooseControllerMove draws
// nothing for empty lists. The old move_index of 3 also survives the failure.
TEST_F(ControllerMoveTest, RandomMoveWithoutKind4EntriesDrawsAndChangesNothing) {
    Place(9.0f, 0.0f);
    c()->move_index = 3;
    owner()->wait_steps = 5;
    EXPECT_EQ(StartControllerRandomMove(guest(), c()), 0u);
    EXPECT_EQ(random_.draws(), 1);
    EXPECT_EQ(int32_t(c()->move_index), 3);
    EXPECT_EQ(c()->random_move, 0);
    EXPECT_EQ(int32_t(owner()->wait_steps), 5);
    EXPECT_EQ(cues_.count(sc::kFireMatchCue10), 0);
}

TEST_F(ControllerMoveTest, ChosenMoveSetsState7AndTheCallFromTheRoll) {
    SetMove(2, 0, 0.0f, 50.0f);
    Entry(2)->length_offset = 0.5f;
    Place(6.0f, 1.0f);
    owner()->pad = 0;
    c()->match_call_countdown = 4.0f;

    // With chance 0 there is no preference draw, so the first value is the pick and the second
    // feeds the call roll. 99 is not below the limit of 50, yet the move itself still starts.
    random_.Queue({0, 99});  // the pick, then a roll that fails
    EXPECT_EQ(StartControllerMove(guest(), c(), 0), 1u);
    EXPECT_EQ(int32_t(c()->move_index), 2);
    EXPECT_EQ(int32_t(c()->state_word), 7);
    EXPECT_EQ(c()->random_move, 0);
    EXPECT_EQ(c()->match_call_pending, 0);
    EXPECT_EQ(float(c()->match_call_countdown), 4.0f);
    EXPECT_EQ(cues_.count(sc::kFireMatchCue11), 1);

    const float scale = Const(cd::kMoveTableTimeScale);
    const float q = Const(cd::kFloatUnit) / Const(cd::kStepTime);
    const float t1 = 0.5f * scale;
    EXPECT_EQ(float(c()->move_first_phase_time), t1);
    EXPECT_EQ(float(c()->move_countdown), scale * (0.25f + 0.5f));
    EXPECT_EQ(int32_t(owner()->wait_steps), SaturateToInt32((scale * ((0.25f + 0.25f) + 0.5f)) * q));
    EXPECT_EQ(int32_t(owner()->word100), SaturateToInt32((0.75f * scale) * q));
    const float shift = 0.5f + Const(cd::kMoveLengthOffset);
    // The offset to the basket is (4, -1), and only x is shortened by the scaled shift. The fused
    // form rounds once, so a separate multiply and subtract might miss the exact comparison.
    EXPECT_EQ(float(c()->flight_velocity[0]), Over(std::fma(-shift, Const(cd::kMoveLengthScale), 4.0f), t1));
    EXPECT_EQ(float(c()->flight_velocity[1]), Over(-1.0f, t1));

    random_.Queue({0, 0});  // the roll succeeds
    EXPECT_EQ(StartControllerMove(guest(), c(), 0), 1u);
    EXPECT_EQ(c()->match_call_pending, 1);
    EXPECT_EQ(float(c()->match_call_countdown), Const(cd::kState3LongTime) * t1);

    // Kind 3 shifts along the sideline.
    Entry(2)->kind = 3;
    // For kind 3 this field is a y coordinate, serving both as the bound and as the landing line.
    // From y = 1 the travel is 2 - 1 = 1, which ends at 2.
    Entry(2)->max_angle = 2.0f;
    random_.Queue({0});
    EXPECT_EQ(StartControllerMove(guest(), c(), 0), 1u);
    EXPECT_EQ(float(c()->flight_velocity[1]), Over(2.0f + -1.0f, t1));

    // None chosen: the negative index stays.
    Place(10.5f, 0.0f);
    // A failed choice overwrites move_index here, unlike a failed random move, so callers must be
    // ready for -1 in it.
    EXPECT_EQ(StartControllerMove(guest(), c(), 0), 0u);
    EXPECT_EQ(int32_t(c()->move_index), -1);
}

// The countdown is scaled, reduced by the margin and turned into steps. A negative remainder, as
// for 0.1, is clamped to 0. NaN gets past the clamp, and the conversion then yields INT32_MIN.
TEST_F(ControllerMoveTest, StepsLeftOfTheFlight) {
    const float timer_scale = Const(cd::kMoveTimerScale);
    const float rate = Const(cd::kMoveTableTimeScale) / Const(cd::kStepTime);
    struct Case {
        float countdown;
        int32_t margin;
        int32_t expected;
    };
    const Case cases[] = {
        {0.5f, 37, SaturateToInt32(std::fma(0.5f, timer_scale, -37.0f) * rate)},
        {0.1f, 37, 0},
        {std::numeric_limits<float>::quiet_NaN(), 17, INT32_MIN},
    };
    for (const Case& k : cases) {
        c()->move_countdown = k.countdown;
        EXPECT_EQ(GetControllerMoveStepsLeft(guest(), c(), k.margin), k.expected) << k.countdown;
    }

    // The two wrappers fix the margin at 37 and 17. The report count is 1 after the call with
    // random_move clear and stays there through the one with it set, so the second pair adds no
    // report.
    c()->move_countdown = 0.5f;
    c()->random_move = 0;
    EXPECT_EQ(GetControllerMoveStepsLeft37(guest(), c()), GetControllerMoveStepsLeft(guest(), c(), 37));
    EXPECT_EQ(ReportCount(), 1u);
    c()->random_move = 1;
    EXPECT_EQ(GetControllerMoveStepsLeft17(guest(), c()), GetControllerMoveStepsLeft(guest(), c(), 17));
    EXPECT_EQ(ReportCount(), 1u);
}

}  // namespace
