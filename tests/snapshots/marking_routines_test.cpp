// The marking routines: the step factors of modes 2 to 7 for court set-ups in
// both attack directions, and the target sequence of mode 8.

#include "generated/default/snapshots/marking_routines.h"

#include <gtest/gtest.h>

#include "generated/default/sim/direction_sector.h"
#include "tests/snapshots/play_routine_world.h"

namespace test {
namespace {

using namespace title;
namespace prd = play_routine_data;

using Routine = void (*)(Guest&, GuestPtr<PlayerActionState>, GuestPtr<Player>, GuestPtr<be<float>>);

// Positions and directions in the attack frame; the owner is slot 0, the
// reference player slot 6. No case puts an opponent on the owner's way, so
// the target reaches the controller as the routine built it.
struct StepCase {
    const char* what;
    int mode;
    float px, py, pz;
    float rx, ry;
    float lx, ly, lz;
    float fx, fy;  // the expected step factors
    float tz;      // the expected target height
};

// Indexed directly by a case's mode. Entries 0 and 1 are null and the tests call through the table
// without a check, so a case has to use a mode from 2 to 7.
constexpr Routine kRoutines[] = {nullptr,      nullptr,      PlayRoutine2, PlayRoutine3,
                                 PlayRoutine4, PlayRoutine5, PlayRoutine6, PlayRoutine7};

class MarkingRoutinesTest : public PlayRoutineWorld {};

// In the case labels P is the owner, R the reference player, L the direction argument and N the
// near distance of 1.5. Each label names the branch its numbers are meant to reach, so changing a
// constant can move a case into another branch.
TEST_F(MarkingRoutinesTest, ModesTwoToSevenStepByTheirFactorsInEitherAttackDirection) {
    // Step 2, near 1.5, W 3, MX 1, MY 0.5, XG 2, XH 1, YF -0.5; depth line 8,
    // depth limit 12; lanes 3 / -3; YB -4, YC 4, YD -6, YE 6, YI -1.5, YJ -0.5, YK 0.5.
    const StepCase cases[] = {
        {"2: far in y steps toward R's y although L points away", 2, 0, 0, 0, 3, 5, 0, -1, 0, 1, 1, 0},
        {"2: far in y below", 2, 0, 0, 0, 3, -5, 0, 1, 0, 1, -1, 0},
        {"2: near in y, L below the dead band", 2, 0, 0, 0, 3, 1, 0.6f, -0.8f, 0, 1, -1, 0},
        {"2: near in y, L above the dead band", 2, 0, 0, 0, 3, 1, 0, 0.8f, 0.25f, 1, 1, 0.5f},
        {"2: near in y, L inside the dead band", 2, 0, 0, 0, 3, 1.2f, 0.8f, 0.3f, 0, 1, 0, 0},
        {"2: far short of the line, L backward", 2, 0, 0, 0, 3, 5, -0.6f, 0.8f, 0, 0, 1, 0},
        {"2: near short of the line, L backward", 2, 6.5f, 0, 0, 9, 5, -0.6f, 0.8f, 0, 0, 1, 0},
        {"2: beyond R copies L's x", 2, 7.5f, 0, 0, 5, 3, 0.6f, 0.8f, 0, 0.6f, 1, 0},
        {"2: beyond R and past the line with L forward", 2, 9, 0, 0, 5, 3, 0.6f, 0.8f, 0, 0, 1, 0},
        {"2: behind R, short of the line", 2, 6.5f, 0, 0, 9, 5, 0.6f, 0.8f, 0, 1, 1, 0},
        {"2: behind R, at the line", 2, 8, 0, 0, 9, 5, 0.6f, 0.8f, 0, 0, 1, 0},
        {"3: above YE", 3, 7.5f, 6.5f, 0, 9, 0, 0, 0, 0, 0, -1, 0},
        {"3: below YD, short of the line", 3, 5, -6.5f, 0, 9, 0, 0, 0, 0, 1, 1, 0},
        {"3: R above the lane, P below YC, past the line", 3, 9.5f, 2, 0, 7, 5, 0, 0, 0, -1, 1, 0},
        {"3: R below the lane, P above YB", 3, 8, -3.5f, 0, 5, -5, 0, 0, 0, 0, -1, 0},
        {"3: R near in y follows L's y", 3, 8, 0, 0, 5, 1, 0.6f, -0.8f, 0.5f, 0, -1, 1},
        {"3: R far in y", 3, 8, 0, 0, 5, 2.5f, 0, -0.8f, 0, 0, 1, 0},
        {"4: band above, inside it", 4, 6, 3.5f, 0, 8, 7, 0.6f, 0.8f, 0, 1, 1, 0},
        {"4: equal bounds take MX as nearness", 4, 6.8f, 3, 0, 8, 5, -0.6f, 0.8f, 0, 1, 0, 0},
        {"4: distinct bounds take N", 4, 6.8f, 3, 0, 8, 7, -0.6f, 0.8f, 0, -1, 1, 0},
        {"4: band below, above it", 4, 10, 0, 0, 8, -7, 0.6f, 0.8f, 0, -1, -1, 0},
        {"5: above N, short of R", 5, 8, 2, 1, 11, -1, 9, 9, 9, 1, -1, 3},
        {"5: below YI, past the depth limit", 5, 12.5f, -2, 0.5f, 14, 3, 9, 9, 9, 0, 1, 1.5f},
        {"6: R short of the line", 6, 5, 2, 0, 6, 4, 0.6f, 0.8f, 0, 1, -1, 0},
        {"6: R past the line, near in x", 6, 9.5f, -2, 0, 10, -4, -0.6f, 0.8f, 0, -1, 1, 0},
        {"6: R past the line, far in x, inside the band", 6, 6, -1, 0, 10, -4, 0.6f, 0.8f, 0, 1, 0, 0},
        {"7: R above, near in x", 7, 9.5f, 2, 0, 10, 5, 0.6f, 0.8f, 0, 1, 1, 0},
        {"7: R below, far in x", 7, 12, -2, 0, 10, -5, 0.6f, 0.8f, 0, -1, -1, 0},
    };
    // Depth along x is mirrored between the two directions, y is not. In "5: above N, short of R"
    // the owner stands at x 8 or -8 and a factor of 1 puts the target at 10 or -10, while y goes
    // from 2 to 0 both times.
    for (const float d : {1.0f, -1.0f}) {
        match()->attack_direction = d;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", direction " << d);
            Place(0, d * c.px, c.py, c.pz);
            Place(6, d * c.rx, c.ry);
            // Wipes the kind left by the previous case. If the routine sets no target, the
            // assertion on -1 stops the test before a stale target is compared.
            SlotController(0)->target_kind = -1;
            kRoutines[c.mode](guest(), State(0), SlotPlayer(6), Point(d * c.lx, c.ly, c.lz));
            const RoutineTarget t = TargetOf(0);
            ASSERT_NE(t.kind, -1);
            // The 2 is the configured step. The comparison is exact, so a routine that rounds
            // differently from position plus step times factor fails here.
            EXPECT_EQ(t.x, d * (c.px + 2.0f * c.fx));
            EXPECT_EQ(t.y, c.py + 2.0f * c.fy);
            // The case stores the finished height, not a factor. With L's z at 0.25, mode 2
            // expects 0 + 2 * 0.25 = 0.5. The mode 5 cases pass 9 as L's z yet expect 3 from an
            // owner height of 1 and 1.5 from 0.5, so L's height must not enter there.
            EXPECT_EQ(t.z, c.tz);
        }
    }
}

// Guards the order of tests inside the routines. In some rules a later match overwrites an earlier
// one, in others the first match ends the choice, so reordering or merging the branches changes
// these results.
TEST_F(MarkingRoutinesTest, WhereTwoTestsOfARuleBothHoldTheWrittenOrderDecides) {
    // A negative margin lets both bounds of a pair hold at once.
    StoreF32(prd::kDepthLineMargin, -1.0f);
    StoreF32(prd::kTimerReset, -2.0f);
    struct OrderCase {
        const char* what;
        int mode;
        float px, py, rx, ry;
        float fx, fy;
    };
    const OrderCase cases[] = {
        {"3: fx, the later NEG wins", 3, 8, 0, 5, 2.5f, -1, 1},
        {"6: fy, the later NEG wins", 6, 6, 0, 10, -4, 1, -1},
        {"6: fx short of the line, the first one wins", 6, 8, 0, 7.5f, 4, 1, -1},
        {"7: fy, the first one wins", 7, 9.5f, 5, 10, 2, 1, 1},
        {"4: fy, the first one wins", 4, 6, 3, 8, 7, 1, 1},
    };
    // The target kind is not reset between cases. A leftover target still fails, because the five
    // expected points differ: (6, 2), (8, -2), (10, -2), (11.5, 7) and (8, 5).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Place(0, c.px, c.py);
        Place(6, c.rx, c.ry);
        kRoutines[c.mode](guest(), State(0), SlotPlayer(6), Point(-0.6f, 0.8f, 0.0f));
        const RoutineTarget t = TargetOf(0);
        EXPECT_EQ(t.x, c.px + 2.0f * c.fx);
        EXPECT_EQ(t.y, c.py + 2.0f * c.fy);
    }
}

class SequenceRoutineTest : public PlayRoutineWorld {
  protected:
    // Ball and owner share the origin and R is 5 away, a 3-4-5 triangle that gives a simple unit
    // vector. A timer of exactly zero already counts as run out, so the routine may start.
    SequenceRoutineTest() {
        Place(0, 0.0f, 0.0f);
        Place(6, 4.0f, 3.0f);
        ball_state()->position[0] = 0.0f;
        ball_state()->position[1] = 0.0f;
        ball_state()->position[2] = 0.0f;
        SlotPlayer(0)->routine_timer = 0.0f;
    }
    // Tests that expect no start rely on this flag being clear in a new world, since nothing here
    // resets it.
    bool Started() { return SlotController(0)->sequence_active != 0; }
};

TEST_F(SequenceRoutineTest, StartsBoxesAroundThePointAStepShortOfRFromTheBall) {
    PlayRoutine8(guest(), State(0), SlotPlayer(6), Point(0.6f, 0.8f, 0.0f));
    const auto c = SlotController(0);
    ASSERT_TRUE(Started());
    EXPECT_EQ(float(SlotPlayer(0)->routine_timer), 0.5f);
    // Ball to R is (4, 3): unit (0.8, 0.6), so the point is (2.4, 1.8).
    const float qx = 4.0f - 2.0f * (4.0f / 5.0f);
    const float qy = 3.0f - 2.0f * (3.0f / 5.0f);
    // The approach box reaches 1.5 to each side of the point, so x runs from 0.9 to 3.9 and y from
    // 0.3 to 3.3. The zone box reaches 3, giving -0.6 to 5.4 and -1.2 to 4.8, and so encloses it.
    EXPECT_FLOAT_EQ(c->approach_min[0], qx - 1.5f);
    EXPECT_FLOAT_EQ(c->approach_min[1], qy - 1.5f);
    EXPECT_FLOAT_EQ(c->approach_max[0], qx + 1.5f);
    EXPECT_FLOAT_EQ(c->approach_max[1], qy + 1.5f);
    EXPECT_FLOAT_EQ(c->zone_min[0], qx - 3.0f);
    EXPECT_FLOAT_EQ(c->zone_min[1], qy - 3.0f);
    EXPECT_FLOAT_EQ(c->zone_max[0], qx + 3.0f);
    EXPECT_FLOAT_EQ(c->zone_max[1], qy + 3.0f);
    // The exit sector comes from the direction argument, not from the line between ball and R.
    EXPECT_EQ(int32_t(c->exit_sector), DirectionSectorOf(0.6f, 0.8f));
    EXPECT_EQ(int32_t(c->target_kind), 1);  // R is more than N ahead: the speed flag
}

TEST_F(SequenceRoutineTest, AStandingROwnerAheadPassesNoSectorAndNoFlag) {
    // The owner is now at x 5 with R behind it at 4, so the speed flag must stay off. The
    // direction has only a z part, which gives no sector.
    Place(0, 5.0f, 0.0f);
    PlayRoutine8(guest(), State(0), SlotPlayer(6), Point(0.0f, 0.0f, 0.7f));
    ASSERT_TRUE(Started());
    EXPECT_EQ(int32_t(SlotController(0)->exit_sector), -1);
    EXPECT_EQ(int32_t(SlotController(0)->target_kind), 0);
}

TEST_F(SequenceRoutineTest, ARunningTimerABallLevelInXOrNoReferenceStartNothing) {
    // Any time left blocks the start, and the routine leaves the timer as it was: counting down is
    // not its job.
    SlotPlayer(0)->routine_timer = 0.25f;
    PlayRoutine8(guest(), State(0), SlotPlayer(6), Point(0.6f, 0.8f, 0.0f));
    EXPECT_FALSE(Started());
    EXPECT_EQ(float(SlotPlayer(0)->routine_timer), 0.25f);

    // A negative timer would permit a start, so the null reference alone is what stops this call.
    // It returns before the reload.
    SlotPlayer(0)->routine_timer = -0.25f;
    PlayRoutine8(guest(), State(0), GuestPtr<Player>(0u), Point(0.6f, 0.8f, 0.0f));
    EXPECT_FALSE(Started());
    EXPECT_EQ(float(SlotPlayer(0)->routine_timer), -0.25f);

    // Level in x with a y offset: the timer reloads, the sequence does not start.
    ball_state()->position[0] = 4.0f;
    // Ball and R both have x 4 but differ by 3 in y, so the test is on x alone and not on
    // distance. The reload comes before this check, hence 0.5.
    PlayRoutine8(guest(), State(0), SlotPlayer(6), Point(0.6f, 0.8f, 0.0f));
    EXPECT_FALSE(Started());
    EXPECT_EQ(float(SlotPlayer(0)->routine_timer), 0.5f);
}

}  // namespace
}  // namespace test
