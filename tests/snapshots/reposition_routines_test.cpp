// The cadence test and the four spots the computer ball handler moves to.

#include "generated/default/snapshots/reposition_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/snapshots/ball_handler_world.h"
#include "tests/support/log_capture.h"

namespace {

using namespace title;
namespace bd = title::ball_handler_data;

class RepositionTest : public test::HandlerWorld {
  protected:
    // The cadence interval n = option x CAD + BACK, with CAD 0 and the option 1.
    void SetInterval(float n) { StoreF32(bd::kBack, n); }
};

TEST_F(RepositionTest, CadenceFollowsTheWholeSecondsOfThePeriodClock) {
    struct Case {
        float clock, interval;
        uint32_t expected;
        bool traps;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The clock is truncated toward zero before the division: 7.9 counts as 7 and is on the
    // cadence of 7, 8.0 leaves 1 and is not, -6.5 counts as -6 and divides by 3. With an interval
    // of 0 the division traps but still gives an answer: 1 when the truncated clock is 0 (0.5,
    // -0.9), otherwise 0.
    const Case cases[] = {
        {7.9f, 7.0f, 1, false},    {8.0f, 7.0f, 0, false},  {14.0f, 7.0f, 1, false}, {0.0f, 7.0f, 1, false},
        {13.7f, 1.0f, 1, false},   {-6.5f, 3.0f, 1, false}, {0.5f, 0.0f, 1, true},   {1.0f, 0.0f, 0, true},
        {-0.9f, 0.0f, 1, true},    {0.9f, 0.99f, 1, true},  // the interval truncates to 0
        {5.0f, -1.0f, 1, false},                            // -1 divides everything
        {-3.0e9f, -1.0f, 0, true},                          // the smallest integer over -1
        {nan, -1.0f, 0, true},                              // NaN converts to the smallest integer
        {3.0e9f, 7.0f, 0, false},  // saturates to the largest integer, 2^31 - 1 = 7k + 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "clock " << c.clock << ", interval " << c.interval);
        play_state()->clock = c.clock;
        SetInterval(c.interval);
        // Made anew for each case, so the count below covers this one call; a trap has to be
        // logged exactly once and must not stop the routine from returning.
        test::LogCapture capture;
        EXPECT_EQ(IsClockOnCadence(guest(), state()), c.expected);
        int traps = 0;
        for (const auto& line : capture.lines()) traps += line.text == "tw/td trap hit (type 0)";
        EXPECT_EQ(traps, c.traps ? 1 : 0);
    }
}

TEST_F(RepositionTest, TheIntervalGrowsWithTheOption) {
    StoreF32(bd::kCadenceFactor, 3.0f);
    SetInterval(1.0f);
    StoreF32(kOptionFloat, 2.0f);  // n = 7
    play_state()->clock = 21.5f;
    // 21.5 truncates to 21 = 3 x 7, on the cadence; 20 leaves 6 and is off it.
    EXPECT_EQ(IsClockOnCadence(guest(), state()), 1u);
    play_state()->clock = 20.0f;
    EXPECT_EQ(IsClockOnCadence(guest(), state()), 0u);
}

using Routine = void (*)(Guest&, GuestPtr<PlayerActionState>);

TEST_F(RepositionTest, BothDrawsZeroPutTheBandSpotsOnTheInnerLine) {
    struct Case {
        const char* name;
        Routine routine;
        // Reversing the attack negates x but leaves y alone, so A stays on the negative y side and
        // B on the positive side at both ends.
        float direction, x, y;
    };
    const Case cases[] = {
        {"A", &RepositionToSpotA, 1.0f, 4.0f, -6.0f},  {"B", &RepositionToSpotB, 1.0f, 4.0f, 6.0f},
        {"C", &RepositionToSpotC, 1.0f, 4.0f, 0.0f},   {"A", &RepositionToSpotA, -1.0f, -4.0f, -6.0f},
        {"B", &RepositionToSpotB, -1.0f, -4.0f, 6.0f}, {"C", &RepositionToSpotC, -1.0f, -4.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " attacking " << c.direction);
        fakes().targets.clear();
        fakes().log.clear();
        match()->attack_direction = c.direction;
        // 1000 counts as 0 because a draw is reduced modulo 1000, so both fractions are 0 here.
        Queue({0, 1000});
        c.routine(guest(), state());
        EXPECT_EQ(fakes().Count("draw"), 2);
        ASSERT_EQ(fakes().targets.size(), 1u);
        EXPECT_EQ(fakes().targets[0].x, c.x);
        EXPECT_EQ(fakes().targets[0].y, c.y);
        EXPECT_EQ(fakes().targets[0].height, 0.0f);
    }
}

TEST_F(RepositionTest, DrawsAThousandApartGiveTheSameSpot) {
    const Routine routines[] = {&RepositionToSpotA, &RepositionToSpotB, &RepositionToSpotC};
    for (Routine routine : routines) {
        fakes().targets.clear();
        // The first call uses up 999 and 999, the second 1999 and 2999; all four reduce to 999.
        Queue({999, 999, 1999, 2999});
        routine(guest(), state());
        routine(guest(), state());
        ASSERT_EQ(fakes().targets.size(), 2u);
        EXPECT_EQ(fakes().targets[0].x, fakes().targets[1].x);
        EXPECT_EQ(fakes().targets[0].y, fakes().targets[1].y);
    }
    // The last of the thousand draws, 999 U, on the A spot: x' = (DEEP - X0) u1 + X0 in one rounding, y = u2
    // YSPAN - YEDGE likewise.
    const float u = 999.0f * 0.001f;
    fakes().targets.clear();
    Queue({999, 999});
    RepositionToSpotA(guest(), state());
    // With DEEP - X0 = 6, X0 = 4, YSPAN = 3 and YEDGE = 6 the spot is about (9.994, -3.003), the
    // far corner of the band that starts at (4, -6). The comparison is exact, so std::fma is
    // needed: a separate multiply and add rounds twice and may differ in the last bit.
    EXPECT_EQ(fakes().targets[0].x, std::fma(6.0f, u, 4.0f));
    EXPECT_EQ(fakes().targets[0].y, std::fma(u, 3.0f, -6.0f));
}

TEST_F(RepositionTest, OnTheCadenceTheFlaggedSetterTakesTheTarget) {
    // This overwrites kBack, which is also the step from p1 to p2 and the weight of p1 in the shot
    // spot routine. The spot itself may therefore move, and the test looks at the flag alone: 10.5
    // truncates to 10 = 2 x 5, while 11 leaves 1.
    SetInterval(5.0f);
    const Routine routines[] = {&RepositionToShotSpot, &RepositionToSpotA, &RepositionToSpotB,
                                &RepositionToSpotC};
    for (Routine routine : routines) {
        fakes().targets.clear();
        play_state()->clock = 10.5f;
        routine(guest(), state());
        play_state()->clock = 11.0f;
        routine(guest(), state());
        ASSERT_EQ(fakes().targets.size(), 2u);
        EXPECT_TRUE(fakes().targets[0].flagged);
        EXPECT_FALSE(fakes().targets[1].flagged);
    }
}

TEST_F(RepositionTest, TheShotSpotTakesTheBetterWeightedOfTwo) {
    // Both draws 0: p1 = (X0, -YO) = (4, -5), p2 = p1 - BACK along x = (2, -5).
    // s1 = c1 x BACK (2); s2 = c2 x W2 (1.5), x NOTBEHIND (0.5) unless behind.
    struct Case {
        float c1, c2;
        int32_t own_points, other_points;
        float x;
    };
    // In order, s1 is 0.75 in every case and s2 is 0.75, 0.84375, 0.421875, 0.75 and 0.9375. The
    // second spot has to be strictly better, so both ties stay with p1. The second and third cases
    // differ in the score alone, which shows the halving when side 0 is not behind.
    const Case cases[] = {
        {0.375f, 0.5f, 0, 2, 4.0f},     // equal weights: p1
        {0.375f, 0.5625f, 0, 2, 2.0f},  // behind: W2 alone
        {0.375f, 0.5625f, 2, 2, 4.0f},  // level: W2 x NOTBEHIND
        {0.375f, 1.0f, 3, 2, 4.0f},     // ahead, equal again
        {0.375f, 1.25f, 3, 2, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.c1 << " / " << c.c2 << ", points " << c.own_points << ":" << c.other_points);
        fakes().targets.clear();
        fakes().log.clear();
        // Tells the two spots apart by x: 4 is p1, and the other one asked about is p2.
        fakes().spot_chance = [c](float x, float) { return x == 4.0f ? c.c1 : c.c2; };
        play_state()->points[0] = c.own_points;
        play_state()->points[1] = c.other_points;
        Queue({0, 0});
        RepositionToShotSpot(guest(), state());
        // Both draws come before either evaluation, and one target is set after both weights are
        // known.
        EXPECT_EQ(Logged({"draw", "evaluate", "target"}),
                  (std::vector<std::string>{"draw", "draw", "evaluate", "evaluate", "target"}));
        ASSERT_EQ(fakes().targets.size(), 1u);
        EXPECT_EQ(fakes().targets[0].x, c.x);
        EXPECT_EQ(fakes().targets[0].y, -5.0f);
    }
}

TEST_F(RepositionTest, TheShotSpotsFollowTheAttackDirection) {
    match()->attack_direction = -1.0f;
    fakes().spot_chance = [](float x, float) { return x == -2.0f ? 1.0f : 0.0f; };
    play_state()->points[1] = 5;  // side 0 behind
    // The first draw leaves x at the inner line, now -4, and p2 lies 2 nearer the middle at -2.
    // The second draw is a fraction of 0.5, which moves y from -5 to 0. Only p2 has a chance above
    // 0, so it wins with 1 x 1.5 against 0.
    Queue({0, 500});
    RepositionToShotSpot(guest(), state());
    ASSERT_EQ(fakes().targets.size(), 1u);
    EXPECT_EQ(fakes().targets[0].x, -2.0f);
    EXPECT_EQ(fakes().targets[0].y, 0.0f);
}

}  // namespace
