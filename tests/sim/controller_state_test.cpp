/*
 * Checks the controller's state setters, countdown tests, move-table lookups, player comparisons,
 * sector angles and jump height. The tests write fields of the controller in slot 3 directly, call
 * one function and compare the answer, often in a table of cases around a boundary. Tables in
 * guest memory are filled by the tests themselves, with misleading values just outside them. For
 * bad indexes the report counter matters as well as the answer, so it is cleared before each such
 * case.
 */
#include "generated/default/sim/controller_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "generated/default/sim/controller_data.h"
#include "tests/support/sim_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;

class ControllerStateTest : public test::SimWorld {
  protected:
    GuestPtr<PlayerController> c() { return SlotController(3); }
    // Does no range check, on purpose: index -1 wraps in unsigned arithmetic to the entry just
    // before the table, which the out-of-range test relies on.
    void SetMoveEntry(int32_t index, int32_t kind, float value) {
        const uint32_t entry = cd::kMoveTable + cd::kMoveEntrySize * uint32_t(index);
        Store32(entry + cd::kMoveEntryKind, uint32_t(kind));
        StoreF32(entry + cd::kMoveEntryFloat, value);
    }
};

// Each setter writes its state and action flag, and some also load a countdown from a constant.
// Offset 0 marks a setter for which no countdown is checked.
TEST_F(ControllerStateTest, SettersWriteStateCountdownAndActionFlag) {
    using Setter = void (*)(Guest&, GuestPtr<PlayerController>);
    struct Case {
        Setter set;
        int32_t state;
        uint8_t action_flag;
        uint32_t countdown_offset;  // 0: none
        uint32_t countdown_value;
    };
    const Case cases[] = {
        {&SetControllerState1, 1, 0, 28, cd::kFloatOrigin},   {&SetControllerState3, 3, 1, 0, 0},
        {&EnterControllerState4, 4, 0, 32, cd::kState4Time},  {&SetControllerState8, 8, 1, 0, 0},
        {&EnterControllerState13, 13, 1, 36, cd::kConstB528},
    };
    for (const Case& k : cases) {
        for (int32_t before : {k.state, 7}) {  // rewritten even when the state is already current
            c()->state_word = before;
            // Starts from the opposite flag, so a setter that leaves it alone fails.
            c()->action_flag = 1 - k.action_flag;
            if (k.countdown_offset) StoreF32(c().address() + k.countdown_offset, 9.0f);
            k.set(guest(), c());
            EXPECT_EQ(int32_t(c()->state_word), k.state);
            EXPECT_EQ(c()->action_flag, k.action_flag) << k.state;
            if (k.countdown_offset) {
                EXPECT_EQ(LoadF32(c().address() + k.countdown_offset), LoadF32(k.countdown_value)) << k.state;
            }
        }
    }
}

// State 10 blocks the entry to state 4 as a whole: state, flag and countdown all keep their
// values.
TEST_F(ControllerStateTest, State4IsRefusedInState10AndState15KeepsTheActionFlag) {
    c()->state_word = 10;
    c()->action_flag = 1;
    c()->state4_countdown = 2.0f;
    EnterControllerState4(guest(), c());
    EXPECT_EQ(int32_t(c()->state_word), 10);
    EXPECT_EQ(c()->action_flag, 1);
    EXPECT_EQ(float(c()->state4_countdown), 2.0f);

    // Both values are tried, because with one alone a setter that always writes that value would
    // pass.
    for (uint8_t flag : {0, 1}) {
        c()->action_flag = flag;
        SetControllerState15(guest(), c());
        EXPECT_EQ(int32_t(c()->state_word), 15);
        EXPECT_EQ(c()->action_flag, flag);
    }
}

TEST_F(ControllerStateTest, CountdownTestsAreStrict) {
    const float z = LoadF32(cd::kFloatOrigin);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        uint32_t expired3, positive;
    };
    // The origin value itself counts as expired and not as positive. Comparisons with NaN are
    // false, so it also reads as expired: that test has to be written as "not greater than", since
    // "less or equal" would answer 0.
    const Case cases[] = {{z, 1, 0}, {0.1f, 0, 1}, {-0.1f, 1, 0}, {nan, 1, 0}};
    for (const Case& k : cases) {
        c()->state_word = 3;
        c()->hold_countdown = k.value;
        c()->move_countdown = k.value;
        c()->after_carry_countdown = k.value;
        c()->random_move = 1;
        EXPECT_EQ(IsControllerState3Expired(guest(), c()), k.expired3) << k.value;
        EXPECT_EQ(IsControllerFloat180Positive(guest(), c()), k.positive) << k.value;
        EXPECT_EQ(IsControllerFloat272Positive(guest(), c()), k.positive) << k.value;
        EXPECT_EQ(IsControllerActionTimed(guest(), c()), k.positive) << k.value;
    }
    // Same countdown as the first case, but in state 4: the expiry test answers only in state 3.
    c()->state_word = 4;
    c()->hold_countdown = z;
    EXPECT_EQ(IsControllerState3Expired(guest(), c()), 0u);
    // A running move countdown is not enough; the action counts as timed only with random_move
    // set.
    c()->random_move = 0;
    c()->move_countdown = 1.0f;
    EXPECT_EQ(IsControllerActionTimed(guest(), c()), 0u);

    c()->state_word = 3;
    c()->holds_ball = 1;
    EXPECT_EQ(IsControllerState3WithBall(guest(), c()), 1u);
    c()->holds_ball = 0;
    EXPECT_EQ(IsControllerState3WithBall(guest(), c()), 0u);
    c()->state_word = 5;
    EXPECT_EQ(IsControllerStateWord5(guest(), c()), 1u);
}

// A move is in its last part while the countdown is above zero and at most the ratio times its
// starting value.
TEST_F(ControllerStateTest, LastPartOfAMoveIncludesItsBound) {
    const double ratio = LoadF64(cd::kMoveLatePartRatio);
    c()->move_countdown_start = 2.0f;
    const float bound = float(ratio * 2.0);
    // If the conversion to float lost bits, the first case would lie beside the bound instead of
    // on it.
    ASSERT_EQ(double(bound), ratio * 2.0);  // the chosen ratio makes the bound exact
    struct Case {
        float countdown;
        uint32_t late;
    };
    const Case cases[] = {{bound, 1}, {bound * 0.5f, 1}, {bound * 1.5f, 0}, {0.0f, 0}, {-0.1f, 0}};
    for (const Case& k : cases) {
        c()->move_countdown = k.countdown;
        EXPECT_EQ(IsControllerMoveInLastPart(guest(), c()), k.late) << k.countdown;
    }
}

TEST_F(ControllerStateTest, MoveKindsReadTheSelectedEntry) {
    SetMoveEntry(2, 0, 0.5f);
    SetMoveEntry(3, 0, 0.0f);
    SetMoveEntry(4, 2, 0.5f);
    SetMoveEntry(15, 3, 0.5f);
    struct Case {
        int32_t index;
        uint32_t kind0, kind1to3;
    };
    const Case cases[] = {{2, 1, 0}, {3, 0, 0}, {4, 0, 1}, {15, 0, 1}};
    c()->move_countdown = 1.0f;
    for (const Case& k : cases) {
        c()->move_index = k.index;
        EXPECT_EQ(IsControllerMoveKind0(guest(), c()), k.kind0) << k.index;
        EXPECT_EQ(IsControllerMoveKind1To3(guest(), c()), k.kind1to3) << k.index;
    }
    // Entry 2 answered 1 above; with the move countdown at zero the same entry answers 0.
    c()->move_countdown = 0.0f;
    c()->move_index = 2;
    EXPECT_EQ(IsControllerMoveKind0(guest(), c()), 0u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ControllerStateTest, MoveIndexOutsideTheTableIsReportedAndReadsAsZero) {
    // Memory just outside the table would answer "kind 0, positive".
    for (int32_t index : {-1, 16}) SetMoveEntry(index, 0, 0.5f);
    c()->move_countdown = 1.0f;
    for (int32_t index : {-1, 16, 1000000}) {
        ClearReports();
        c()->move_index = index;
        EXPECT_EQ(IsControllerMoveKind0(guest(), c()), 0u) << index;
        EXPECT_EQ(IsControllerMoveKind1To3(guest(), c()), 0u) << index;
        // Checked after both queries, so it asks for at least one report and not for an exact
        // number.
        EXPECT_GE(ReportCount(), 1u) << index;
    }
}

TEST_F(ControllerStateTest, SlotPlayerOfTheMarkedOpponent) {
    struct Case {
        int32_t marked;
        bool found;
        size_t reports;
    };
    // Slots 0 to 9 have a player. Everything else answers 0, but only the negative values are
    // reported; 10 gives 0 silently.
    const Case cases[] = {{0, true, 0}, {9, true, 0}, {-1, false, 1}, {10, false, 0}, {-7, false, 1}};
    for (const Case& k : cases) {
        ClearReports();
        c()->marked_slot = k.marked;
        const uint32_t expected = k.found ? SlotPlayer(k.marked).address() : 0;
        EXPECT_EQ(GetControllerSlotPlayer(guest(), c()), expected) << k.marked;
        EXPECT_EQ(ReportCount(), k.reports) << k.marked;
    }
    c()->opponent_marked = 1;
    EXPECT_EQ(GetControllerByte302(guest(), c()), 1u);
}

TEST_F(ControllerStateTest, RatingsCompareByRosterClassAndUnknownClassesRateZero) {
    // Gives the slot's player a fresh roster block with the class at +4 and stores the block's
    // address in word88, the path by which the comparison finds the class.
    auto with_class = [&](int slot, int32_t roster_class) {
        const uint32_t roster = Alloc(64);
        Store32(roster + 4, uint32_t(roster_class));
        SlotPlayer(slot)->word88 = int32_t(roster);
        return SlotPlayer(slot);
    };
    // Ratings are ten times the class, so class 5 rates 50 against 20 for class 2. Equal classes
    // answer 0 in both directions.
    for (int i = 0; i < cd::kPlayerRatingCount; ++i)
        Store32(cd::kPlayerRatingTable + 4 * i, uint32_t(i * 10));
    // The words on both sides of the table hold 1000, so a lookup that ran past either end would
    // win the comparison and be noticed.
    Store32(cd::kPlayerRatingTable + 4 * cd::kPlayerRatingCount, 1000);  // beyond the table
    Store32(cd::kPlayerRatingTable - 4, 1000);

    EXPECT_EQ(IsPlayerRatedAbove(guest(), with_class(0, 5), with_class(1, 2)), 1u);
    EXPECT_EQ(IsPlayerRatedAbove(guest(), with_class(0, 2), with_class(1, 5)), 0u);
    EXPECT_EQ(IsPlayerRatedAbove(guest(), with_class(0, 4), with_class(1, 4)), 0u);
    EXPECT_EQ(IsPlayerRatedAbove(guest(), with_class(1, 4), with_class(0, 4)), 0u);
    EXPECT_EQ(ReportCount(), 0u);

    // A bad class rates 0: against class 0 that is 0 over 0, not above, while class 1 with its 10
    // beats it. Each call adds one report.
    for (int32_t bad : {cd::kPlayerRatingCount, -1}) {
        ClearReports();
        EXPECT_EQ(IsPlayerRatedAbove(guest(), with_class(0, bad), with_class(1, 0)), 0u) << bad;
        EXPECT_EQ(IsPlayerRatedAbove(guest(), with_class(1, 1), with_class(0, bad)), 1u) << bad;
        EXPECT_EQ(ReportCount(), 2u) << bad;
    }
}

TEST_F(ControllerStateTest, FacingSectorReadsACopyOfTheFacing) {
    c()->facing[0] = -1.0f;
    c()->facing[1] = 0.0f;
    c()->facing[2] = 7.0f;
    // A facing along -x is sector 6. The check after it shows that the third component of the
    // facing is left alone.
    EXPECT_EQ(GetControllerFacingSector(guest(), c()), 6);
    EXPECT_EQ(float(c()->facing[2]), 7.0f);
}

float g_quantized_input = 0;
// Halving makes the output differ from the input, so the test can tell that the quantized value is
// returned and not the raw heading.
float HalveForQuantize(Guest&, float value) {
    g_quantized_input = value;
    return value * 0.5f;
}

TEST_F(ControllerStateTest, SectorAngleQuantizesTheHeadingOfTheSectorVector) {
    Patch(0x82091158, &TranslatedEntry<&HalveForQuantize>);
    GuestPtr<be<int32_t>> sector(Alloc(4));
    sector[0] = 2;
    // Sector 2 has a heading of pi/2, which the fake halves to pi/4; one sector is thus an eighth
    // of a turn.
    EXPECT_FLOAT_EQ(GetSectorAngle(guest(), sector), float(M_PI / 4));
    EXPECT_FLOAT_EQ(g_quantized_input, float(M_PI / 2));
    sector[0] = 0;
    EXPECT_FLOAT_EQ(GetSectorAngle(guest(), sector), 0.0f);
    sector[0] = 9;
    GetSectorAngle(guest(), sector);
    // The count covers all three calls, so sectors 2 and 0 raised no report and 9 raised one.
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(ControllerStateTest, HeightFollowsTheJumpOnlyWhileNothingElseRuns) {
    GuestPtr<be<float>> at = Point(0.0f, 0.0f, 1.0f);
    struct Case {
        int32_t state;
        float air, vertical, other;
        float height;
    };
    // The jump adds the vertical speed to the given height: 1 + 0.25 = 1.25. With -2 the sum would
    // be -1 and is held at 0.
    const Case cases[] = {
        {5, 0.5f, 0.25f, 0.0f, 1.25f}, {5, 0.5f, -2.0f, 0.0f, 0.0f},  // not below the floor
        {2, 0.5f, 0.25f, 0.0f, 0.0f},  // state 2 holds the height even while the air countdown runs
        {5, 0.0f, 0.25f, 0.0f, 0.0f},  {5, 0.5f, 0.25f, 0.5f, 0.0f},  // another countdown runs
    };
    for (const Case& k : cases) {
        // Offsets of the four countdowns cleared below. One at a time gets the case's value, after
        // the clearing, so each must be able to stop the jump by itself.
        for (uint32_t other : {236u, 180u, 248u, 40u}) {
            c()->state_word = k.state;
            c()->air_countdown = k.air;
            c()->vertical_speed = k.vertical;
            c()->facing_hold_countdown = 0.0f;
            c()->move_countdown = 0.0f;
            c()->carry_countdown = 0.0f;
            c()->turn_countdown = 0.0f;
            StoreF32(c().address() + other, k.other);
            EXPECT_EQ(ComputeControllerHeight(guest(), c(), at), k.height) << k.state << " +" << other;
        }
    }
}

}  // namespace
