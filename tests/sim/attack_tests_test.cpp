// Openings toward the attacked basket, the boost and the follow-up move.

#include "generated/default/sim/attack_tests.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/match/match_option_globals.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_moves.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/sim_calls.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace pd = title::play_data;
namespace cd = title::controller_data;
namespace sc = title::sim_calls;

// Results the two patched guest calls hand back, both zero unless a test sets them. Zero for both
// means the player under test is not boosted.
struct BoostFakes {
    uint32_t trailing = 0, ahead_on_momentum = 0;
};
// The patched entries are plain functions with no access to the fixture, so their results live in
// one static object that tests change through the returned reference. It outlives each fixture.
BoostFakes& Boost() {
    static BoostFakes fakes;
    return fakes;
}
// Ignores its arguments and reports whatever the test stored, which separates the boost decision
// from the real score and clock state.
uint32_t AttackTrailing(Guest&, uint32_t, uint32_t) { return Boost().trailing; }
uint32_t AttackMomentum(Guest&, uint32_t, uint32_t) { return Boost().ahead_on_momentum; }

struct Spot {
    float x, y;
};

// Places slot 1 five units in front of a basket at x = 10, moving toward it with an empty lane and
// no boost. Each test then changes one condition and checks which opening closes or appears. The
// distances in the test tables depend on the tuning values stored by the constructor, so changing
// one of those means recalculating the cases.
class AttackTest : public test::SimMatchWorld {
  protected:
    AttackTest() {
        // The fakes are static, so values left by an earlier test would leak into this one without
        // the reset.
        Boost() = {};
        Patch(sc::kIsTeamTrailingLate, &TranslatedEntry<&AttackTrailing>);
        Patch(sc::kCompareSideFloats, &TranslatedEntry<&AttackMomentum>);
        match()->attack_direction = 1.0f;
        StoreF32(pd::kBasketX, 10.0f);
        // This reach and kLanePointReachSq are squared distances: 4 means 2 units and 9 means 3
        // units.
        StoreF32(pd::kJumpReachSq, 4.0f);
        // Drive range without boost. The starting distance of 5 lies inside it, while the boost
        // test stands 7 away, between this 6 and the boosted 8.
        StoreF32(pd::kStealCueValue, 6.0f);
        StoreF32(pd::kDriveRangeBoosted, 8.0f);
        StoreF32(pd::kPredictLeadDistance, 0.5f);
        StoreF32(pd::kDriveLaneBaseA, 0.5f);  // radius A = 1 with the option at 1
        StoreF32(pd::kDriveLaneScaleB, 1.0f);
        StoreF32(pd::kDriveLaneBaseB, 1.0f);  // radius B = 2
        StoreF32(pd::kConst1590, 1.5f);
        StoreF32(pd::kLanePointReachSq, 9.0f);
        StoreF32(kOptionFloat, 1.0f);
        // Slots 5 to 9 are the opponents. At y = 5 they are farther from the line y = 0 than the
        // widest lane radius, 2, so they block nothing in either direction.
        for (int i = 5; i < 10; ++i) SetOpponent(i, {-10.0f, 5.0f});
        Place(1, 5.0f, 0.0f, 1.0f, 0.0f);
    }
    GuestPtr<Player> p() { return SlotPlayer(1); }
    // Velocity defaults to zero, so moving a player without giving one also stops it. Tests that
    // need movement toward the basket must pass it again.
    void Place(int slot, float x, float y, float vx = 0.0f, float vy = 0.0f) {
        Pose(slot)->position[0] = x;
        Pose(slot)->position[1] = y;
        Pose(slot)->velocity[0] = vx;
        Pose(slot)->velocity[1] = vy;
    }
    void SetOpponent(int slot, Spot s) { Place(slot, s.x, s.y); }
    // Parks all five opponents before placing the listed ones, so no blocker survives from the
    // previous case. Pass at most five spots, since a sixth would write to slot 10.
    void SetOpponents(const std::vector<Spot>& spots) {
        for (int i = 5; i < 10; ++i) SetOpponent(i, {-10.0f, 5.0f});
        for (size_t i = 0; i < spots.size(); ++i) SetOpponent(5 + int(i), spots[i]);
    }
};

TEST_F(AttackTest, OpponentsInTheLaneDecideTheDrive) {
    struct Case {
        const char* name;
        int32_t pads;  // the team's count word
        std::vector<Spot> opponents;
        uint32_t expected;
    };
    // The player runs along y = 0, so an opponent's y is its distance from the lane. With pads,
    // one opponent within 1 closes it, but between 1 and 2 it takes two: 1.5 alone passes, 1.5
    // with -1.9 fails. Without pads a single radius of 1.5 applies; 1.4 blocks, while exactly 1.5
    // is still open.
    const Case cases[] = {
        {"pads, nobody", 1, {}, 1},
        {"pads, one inside A", 1, {{7.0f, 0.9f}}, 0},
        {"pads, one inside B only", 1, {{7.0f, 1.5f}}, 1},
        {"pads, two inside B", 1, {{7.0f, 1.5f}, {8.0f, -1.9f}}, 0},
        {"pads, one beyond B", 1, {{7.0f, 2.1f}}, 1},
        {"no pads, one inside the lane radius", 0, {{7.0f, 1.4f}}, 0},
        {"no pads, one beyond it", 0, {{7.0f, 1.6f}}, 1},
        {"no pads, one within B of a pad side", 0, {{7.0f, 1.5f}}, 1},
    };
    for (const Case& k : cases) {
        team(0)->pad_count = k.pads;
        SetOpponents(k.opponents);
        EXPECT_EQ(IsOpenDriveToBasket(guest(), p()), k.expected) << k.name;
    }
}

TEST_F(AttackTest, BasketLineFailsTheDriveButPassesTheClearPathXTest) {
    struct Case {
        float x;
        uint32_t drive, clear;
    };
    // At x = 10 the two tests part: the drive needs the player strictly before the basket line,
    // while the clear path still accepts the line itself.
    const Case cases[] = {
        {10.0f, 0, 1},   // exactly kBasketX
        {9.99f, 1, 1},   //
        {10.01f, 0, 0},  // beyond the basket
        {-10.0f, 0, 0},  // the other end: inside the x test, out of range
    };
    for (const Case& k : cases) {
        Place(1, k.x, 0.0f, 1.0f, 0.0f);
        EXPECT_EQ(IsOpenDriveToBasket(guest(), p()), k.drive) << k.x;
        EXPECT_EQ(IsClearPathToBasket(guest(), p()), k.clear) << k.x;
    }
}

TEST_F(AttackTest, PadDrivenPlayerMustMoveTowardThePositiveBasket) {
    struct Case {
        const char* name;
        int32_t pad;
        float direction;
        float x, vx, vy;
        uint32_t expected;
    };
    // A pad of -1 marks a computer player, which passes without moving. With a pad of 0 the x
    // velocity must be positive, so sideways movement fails, as does standing still 1.5 from the
    // basket.
    const Case cases[] = {
        {"computer standing still", -1, 1.0f, 5.0f, 0.0f, 0.0f, 1},
        {"pad standing still", 0, 1.0f, 5.0f, 0.0f, 0.0f, 0},
        {"pad moving in", 0, 1.0f, 5.0f, 0.5f, 0.0f, 1},
        {"pad moving sideways only", 0, 1.0f, 5.0f, 0.0f, 0.5f, 0},
        {"pad moving away", 0, 1.0f, 5.0f, -0.5f, 0.0f, 0},
        {"pad within reach, still", 0, 1.0f, 8.5f, 0.0f, 0.0f, 0},  // no movement along the attack
        // Attacking -x: the movement test still looks toward +x, the attack test toward -x.
        {"pad attacking -x, moving toward it", 0, -1.0f, -5.0f, -0.5f, 0.0f, 0},
        {"computer attacking -x, moving toward it", -1, -1.0f, -5.0f, -0.5f, 0.0f, 1},
    };
    for (const Case& k : cases) {
        match()->attack_direction = k.direction;
        p()->pad = k.pad;
        Place(1, k.x, 0.0f, k.vx, k.vy);
        EXPECT_EQ(IsOpenDriveToBasket(guest(), p()), k.expected) << k.name;
    }
}

TEST_F(AttackTest, BoostWidensTheDriveRangeAndClosesTheClearPath) {
    // A distance of 7 fails the normal range of 6 and passes the boosted 8, so the momentum result
    // alone changes the answer.
    Place(1, 3.0f, 0.0f, 1.0f, 0.0f);  // 7 from the basket
    EXPECT_EQ(IsOpenDriveToBasket(guest(), p()), 0u);
    Boost().ahead_on_momentum = 1;
    EXPECT_EQ(IsOpenDriveToBasket(guest(), p()), 1u);

    // Two units away is within the clear path's reach of 3, so the boost is the only reason for
    // the first refusal; clearing it opens the path again.
    Place(1, 8.0f, 0.0f);
    EXPECT_EQ(IsClearPathToBasket(guest(), p()), 0u);
    Boost().ahead_on_momentum = 0;
    EXPECT_EQ(IsClearPathToBasket(guest(), p()), 1u);
}

TEST_F(AttackTest, BoostFromMomentumOrFromTheLateGameFlagWhenTrailing) {
    struct Case {
        uint32_t trailing;
        uint8_t late_flag;
        uint32_t momentum;
        uint32_t expected;
    };
    // Momentum is enough by itself. Trailing counts only together with the late flag, so 1, 1, 0
    // is boosted while 1, 0, 0 and 0, 1, 0 are not.
    const Case cases[] = {
        {0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1},
    };
    for (const Case& k : cases) {
        Boost().trailing = k.trailing;
        Boost().ahead_on_momentum = k.momentum;
        Record64(1)->flag60 = k.late_flag;
        EXPECT_EQ(IsPlayerBoosted(guest(), p()), k.expected) << k.trailing << int(k.late_flag) << k.momentum;
    }
}

TEST_F(AttackTest, ClearPathNeedsRangeAnOrdinaryPlayerAndAnEmptyLane) {
    Place(1, 8.0f, 0.0f);
    EXPECT_EQ(IsClearPathToBasket(guest(), p()), 1u);
    Record64(1)->word4 = 1;
    EXPECT_EQ(IsClearPathToBasket(guest(), p()), 0u);
    // Only the value 1 closed the path above. The value 2 is accepted, as the last opponent
    // position shows: 0.9 from the lane blocks, 1.1 does not, which brackets radius A = 1.
    Record64(1)->word4 = 2;
    SetOpponents({{9.0f, 0.9f}});
    EXPECT_EQ(IsClearPathToBasket(guest(), p()), 0u);
    SetOpponents({{9.0f, 1.1f}});
    EXPECT_EQ(IsClearPathToBasket(guest(), p()), 1u);
    Place(1, 6.9f, 0.0f);  // 3.1 away: beyond the squared range 9
    EXPECT_EQ(IsClearPathToBasket(guest(), p()), 0u);
}

TEST_F(AttackTest, UnusedRandomDrawsOnce) {
    // Must exist before the call so that the draw is counted. The test checks the number of draws,
    // not the value drawn.
    test::ScriptedRandom random(base());
    DrawUnusedPlayerRandom(guest(), p());
    EXPECT_EQ(random.draws(), 1);
}

// The follow-up move's chance shows in the move the controller starts: with
// the preference draw at 80, chance 100 prefers the angled move (2), chance 75
// does not (1), and chance 0 draws no preference at all.
class FollowUpTest : public AttackTest {
  protected:
    FollowUpTest() : random_(base()) {
        StoreF32(cd::kControllerBasketX, 10.0f);
        StoreF32(cd::kConst16C4, 30.0f);
        // Gives the whole table a kind these tests do not use, so only the entries set below can
        // be started: 0 and 1 share kind 0, and 2 is the angled kind 1.
        for (int32_t i = 0; i < cd::kMoveTableCount; ++i) Entry(i)->kind = 9;
        SetMove(0, 0);
        SetMove(1, 0);
        SetMove(2, 1);
        // The distance to the basket is the square root of 4 * 4 + 1 * 1, about 4.12. The
        // follow-up cases choose their ranges around this number.
        Place(1, 6.0f, 1.0f);
        SlotController(1)->moves_freely = 1;
        SlotController(1)->player = 0;
    }
    GuestPtr<ControllerMoveEntry> Entry(int32_t i) {
        return GuestPtr<ControllerMoveEntry>(cd::kMoveTable + cd::kMoveEntrySize * uint32_t(i));
    }
    // The wide distance and angle limits keep position from ruling an entry out, so the entries
    // differ only by kind and the random draws decide between them.
    void SetMove(int32_t i, int32_t kind) {
        const GuestPtr<ControllerMoveEntry> e = Entry(i);
        e->code = 33;
        e->kind = kind;
        e->min_distance = 0.0f;
        e->max_distance = 50.0f;
        e->side = 0;
        e->min_angle = 0.0f;
        e->max_angle = 180.0f;
        e->first = 0.5f;
        e->second = 0.25f;
        e->third = 0.25f;
        e->count_time = 0.75f;
    }
    test::ScriptedRandom random_;
};

TEST_F(FollowUpTest, BothTestsAreAskedAndChooseTheMoveChance) {
    struct Case {
        const char* name;
        float drive_range;       // kStealCueValue: 4.2 reaches the player, 4.0 does not
        int32_t attribute_word;  // 1 closes the clear path
        uint32_t expected;
        int32_t move;
        int draws;  // preference (chance above 0), pick, and a match-call roll for move 1
    };
    // A draw of 80 misses a chance of 75, and the next value, 1, picks move 1; against 100 it
    // succeeds and gives move 2. With chance 0 the 80 is used by the pick itself, which also lands
    // on move 2, so the draw count is what tells those two cases apart.
    const Case cases[] = {
        {"both: 75", 4.2f, 0, 1, 1, 3},
        {"drive only: 100", 4.2f, 1, 1, 2, 2},
        {"clear path only: 0", 4.0f, 0, 1, 2, 1},
        {"neither", 4.0f, 1, 0, -1, 0},
    };
    for (const Case& k : cases) {
        StoreF32(pd::kStealCueValue, k.drive_range);
        // The squared distance is 17, so 20 keeps the player in clear path range in every case and
        // leaves the attribute word to decide that test.
        StoreF32(pd::kLanePointReachSq, 20.0f);
        Record64(1)->word4 = k.attribute_word;
        // A move started by the previous case would keep the controller busy and make the next one
        // start nothing, so both fields return to idle first.
        SlotController(1)->move_countdown = 0.0f;
        SlotController(1)->move_index = -1;
        random_.ResetCount();
        random_.Queue({80, 1});
        EXPECT_EQ(UpdatePlayerFollowUp(guest(), p()), k.expected) << k.name;
        EXPECT_EQ(int32_t(SlotController(1)->move_index), k.move) << k.name;
        EXPECT_EQ(random_.draws(), k.draws) << k.name;
    }
}

TEST_F(FollowUpTest, AMovingControllerStartsNothing) {
    // The drive is open here, since the default range of 6 covers 4.12. The refusal therefore
    // comes from the running countdown, and it must happen before any random value is drawn or the
    // current move is replaced.
    SlotController(1)->move_countdown = 0.5f;
    SlotController(1)->move_index = 4;
    EXPECT_EQ(UpdatePlayerFollowUp(guest(), p()), 0u);
    EXPECT_EQ(int32_t(SlotController(1)->move_index), 4);
    EXPECT_EQ(random_.draws(), 0);
}

}  // namespace
