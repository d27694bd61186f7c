// The play-routine dispatcher on court set-ups: the mode and reference player
// it picks, the lead-run flags and the routine timer it keeps in the owner.

#include "generated/default/snapshots/play_routine_step.h"

#include <gtest/gtest.h>

#include "generated/default/sim/direction_sector.h"
#include "tests/snapshots/play_routine_world.h"

namespace test {
namespace {

using namespace title;
using namespace play_routines;

// Slot 0 is the owner on side 0; under scheme 0 it marks slot 5. Every test
// starts with teammate 1 far ahead (no lead run) and the ball at the centre.
class PlayRoutineStepTest : public PlayRoutineWorld {
  protected:
    PlayRoutineStepTest() {
        SetScheme(0, 0);
        Place(0, 0.0f, 0.0f);
        Place(1, 20.0f, 0.0f);
        for (int i = 0; i < 3; ++i) ball_state()->position[i] = 0.0f;
    }

    struct Picked {
        int mode;
        int reference;  // slot, -1 for none
    };
    Picked Choose() {
        const PlayRoutineChoice c = ChoosePlayRoutine(guest(), State(0), direction_);
        return {c.mode, SlotOf(c.reference)};
    }
    int SlotOf(uint32_t player) {
        for (int i = 0; i < kPlayerSlotCount; ++i) {
            if (SlotPlayer(i).address() == player) return i;
        }
        return player == 0 ? -1 : 99;
    }
    void PutInLivePlayWithBall(int slot) {
        play_state()->phase = 3;
        SlotController(slot)->state_word = 3;
        SlotController(slot)->holds_ball = 1;
    }
    void NobodyAheadOfOwner() { Place(1, -13.0f, 6.5f); }

    GuestPtr<be<float>> direction_ = Point(9.0f, 9.0f, 9.0f);
};

struct ClassCase {
    const char* what;
    int32_t scheme;
    float rx, ry;     // the marked player, slot 5
    bool r_holds;     // its ball flag
    int ball_target;  // slot the ball is on its way to, -1 none
    int holder;       // ball holder slot, -1 none
    float holder_y;
    int want;
};

TEST_F(PlayRoutineStepTest, ClassifiesTheMarkedPlayersPlaceOnTheCourt) {
    // Depth line 8, depth margin 2, lanes 3 / -3, outer lines 6 / -6.
    const ClassCase cases[] = {
        {"well short of the depth line", 0, 5, 0, false, -1, -1, 0, 2},
        {"holds the ball short of the line", 0, 7, 0, true, -1, -1, 0, 3},
        {"ball on its way to it, short of the line", 0, 7, 0, false, 5, -1, 0, 3},
        {"holds the ball past the line, between the lanes", 0, 9, 0, true, -1, -1, 0, 5},
        {"holds the ball past the line, outside the lanes", 0, 9, 4, true, -1, -1, 0, 4},
        {"on the ball's side of the lanes", 0, 7, -1, false, -1, 7, 4, 6},
        {"past the line beside the upper lane", 0, 9, 4, false, -1, -1, 0, 7},
        {"past the line beside the lower lane", 0, 9, -4, false, -1, -1, 0, 7},
        {"past the line beyond the outer line", 0, 9, 6.5f, false, -1, -1, 0, 8},
        {"near the line, away from the ball", 0, 7, 0, false, -1, -1, 0, 8},
        {"scheme 3: it holds the ball", 3, 9, 0, true, -1, -1, 0, 0},
        {"scheme 3: the ball is on its way to it", 3, 9, 0, false, 5, -1, 0, 0},
        {"scheme 3: short of the line", 3, 5, 0, false, -1, -1, 0, 8},
        {"scheme 3: otherwise as any scheme", 3, 9, 4, false, -1, -1, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetScheme(0, c.scheme);
        Place(5, c.rx, c.ry);
        SlotPlayer(5)->holds_ball = c.r_holds ? 1 : 0;
        ball()->receiver_slot = c.ball_target;
        ball()->holder_slot = c.holder;
        if (c.holder >= 0) Place(c.holder, -13.0f, c.holder_y);
        const Picked p = Choose();
        EXPECT_EQ(p.mode, c.want);
        EXPECT_EQ(p.reference, 5);
        if (c.holder >= 0) Place(c.holder, -13.0f, 7.0f - 0.5f * float(c.holder));
    }
}

TEST_F(PlayRoutineStepTest, WithoutAMarkAndWithoutLeadOrBallConditionTheZoneRoutineRuns) {
    SetScheme(0, 2);  // zone marking; every opponent stands far outside the owner's zone
    const Picked p = Choose();
    EXPECT_EQ(p.mode, 1);
    EXPECT_EQ(p.reference, -1);
}

TEST_F(PlayRoutineStepTest, SchemeThreeWithNoMarkAndNoBallTargetRunsModeZeroAndMovesNobody) {
    SetScheme(0, 3);
    SlotPlayer(5)->team_position = 4;  // no counterpart for the owner's line-up place
    const Picked p = Choose();
    EXPECT_EQ(p.mode, 0);
    EXPECT_EQ(p.reference, -1);

    RunPlayRoutineStep(guest(), State(0));
    EXPECT_EQ(TargetOf(0).kind, -1);
    EXPECT_EQ(SlotController(0)->sequence_active, 0);
}

TEST_F(PlayRoutineStepTest, LiveBallPlayByTheReferenceOverridesLeadRunAndBallModes) {
    NobodyAheadOfOwner();
    EXPECT_EQ(Choose().mode, 9);
    PutInLivePlayWithBall(5);
    EXPECT_EQ(Choose().mode, 0);
    EXPECT_EQ(Choose().reference, 5);

    // The ball deep in the owner's half sends it after the ball's player.
    ball_state()->position[0] = -5.0f;
    ball()->holder_slot = 7;
    PutInLivePlayWithBall(7);
    const Picked p = Choose();
    EXPECT_EQ(p.mode, 0);
    EXPECT_EQ(p.reference, 7);
    SlotController(7)->state_word = 0;
    EXPECT_EQ(Choose().mode, 10);
}

TEST_F(PlayRoutineStepTest, ATeammateLevelWithTheOwnerIsNotAhead) {
    Place(0, -3.0f, 0.0f);
    Place(1, -3.0f, 2.0f);
    ball_state()->position[0] = -5.0f;  // the ball's depth is behind both
    // Neither ahead of the owner (a lead run) nor counted ahead of the ball
    // (so the ball condition holds): mode 10, with no ball player to follow.
    const Picked p = Choose();
    EXPECT_EQ(p.mode, 10);
    EXPECT_EQ(p.reference, -1);
    EXPECT_EQ(LeadRunActiveOf(SlotPlayer(0)), 1);

    Place(1, -2.875f, 2.0f);
    EXPECT_EQ(Choose().mode, 2);
    EXPECT_EQ(LeadRunActiveOf(SlotPlayer(0)), 0);

    RunPlayRoutineStep(guest(), State(0));
    EXPECT_NE(TargetOf(0).kind, -1);
}

TEST_F(PlayRoutineStepTest, ALeadRunOncePastTheDepthLineWaitsForATeammateToGetAhead) {
    NobodyAheadOfOwner();
    const auto owner = SlotPlayer(0);
    struct Step {
        const char* what;
        float owner_x, mate_x;
        int want;
        uint8_t active, done;
    };
    const Step steps[] = {
        {"short of the line: lead run", 5, -13, 9, 1, 0},
        {"past the line: done", 9, -13, 2, 1, 1},
        {"back short of the line: still done", 5, -13, 2, 1, 1},
        {"a teammate ahead clears both", 5, 6, 2, 0, 0},
        {"alone in front again: lead run", 5, -13, 9, 1, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        Place(0, s.owner_x, 0.0f);
        Place(1, s.mate_x, 6.5f);
        EXPECT_EQ(Choose().mode, s.want);
        EXPECT_EQ(LeadRunActiveOf(owner), s.active);
        EXPECT_EQ(LeadRunDoneOf(owner), s.done);
    }
}

TEST_F(PlayRoutineStepTest, TheRoutineTimerRestartsOnANewMotionSectorAndOtherwiseOnlyFalls) {
    const auto owner = SlotPlayer(0);
    const float reset = LoadF32(play_routine_data::kTimerReset);
    const float step = LoadF32(play_routine_data::kTimerStep);
    const auto expected = Point(0.0f, 0.0f, 0.0f);

    Place(5, 5.0f, 0.0f, 0.0f, 1.0f, 0.0f);  // moving toward +x
    Choose();
    const int32_t sector = MarkMoveSectorOf(owner);
    EXPECT_EQ(sector, DirectionSectorOf(1.0f, 0.0f));
    EXPECT_EQ(float(owner->routine_timer), reset - step);
    SelectControllerEntry(guest(), expected, sector);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(float(direction_[i]), float(expected[i]));

    owner->routine_timer = -1.0f;  // the same sector: no restart, below zero it keeps falling
    Choose();
    EXPECT_EQ(float(owner->routine_timer), -1.0f - step);

    Place(5, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f);  // standing: zero direction, sector kept
    Choose();
    EXPECT_EQ(MarkMoveSectorOf(owner), sector);
    EXPECT_EQ(float(owner->routine_timer), -1.0f - step - step);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(float(direction_[i]), 0.0f);

    Place(5, 5.0f, 0.0f, 0.0f, 0.0f, -1.0f);  // a new sector restarts it
    Choose();
    EXPECT_NE(MarkMoveSectorOf(owner), sector);
    EXPECT_EQ(float(owner->routine_timer), reset - step);
}

}  // namespace
}  // namespace test
