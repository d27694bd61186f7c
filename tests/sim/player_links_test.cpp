// The player's links to the ball, the pads and its roster records.

#include "generated/default/sim/player_links.h"

#include <gtest/gtest.h>

#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/team.h"
#include "generated/default/snapshots/wander_follow.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;

// Checks the routines that tie a player to the ball, to a pad and to its roster records, by
// reading the linked objects after a call. The pad number and the ball flag are kept on both the
// player and its controller, and the team also keeps the slot that each pad drives, so the tests
// compare these copies with each other. SetPadOf writes the player's and controller's copies
// directly, while DrivePad uses the game's own hand-over. The last test goes on to run wander
// steps, to see how long a pass receiver keeps its target.
class PlayerLinksTest : public test::SimMatchWorld {
  protected:
    void PlaceAt(int slot, float x, float y) {
        Pose(slot)->position[0] = x;
        Pose(slot)->position[1] = y;
        Pose(slot)->position[2] = 0.5f;
    }
    // Leaves the team's pad_slot alone, so a caller that clears pads this way must clear the
    // team's two entries as well. The ball flag is dropped on the player only.
    void SetPadOf(int slot, int32_t pad) {
        SlotPlayer(slot)->pad = pad;
        SlotController(slot)->pad = pad;
        SlotPlayer(slot)->holds_ball = 0;
    }
    // Pad `pad` drives the player of `slot` on its team.
    void DrivePad(int slot, int pad) {
        HandPadToTeamPlayer(guest(), GuestPtr<Team>(SlotPlayer(slot)->team), SlotPlayer(slot), pad);
    }
};

// The pad configurations of a new holder on side 1 (slots 5..9).
TEST_F(PlayerLinksTest, PadHandOverToTheNewHolder) {
    struct Case {
        const char* name;
        int32_t pad_count;
        int pad0_slot, pad1_slot;  // -1: the pad is not in use
        int last_holder;
        int taker;
        int32_t expect_pad0_slot, expect_pad1_slot;
        int32_t expect_taker_pad;
    };
    // With two pads, the one that is not on the last holder moves: pad 0 stays on slot 6 and pad 1
    // goes from 7 to 8. A single pad moves to the taker wherever it was, even from the last
    // holder. A taker that already has a pad changes nothing, and a side without pads leaves the
    // taker at -1.
    const Case cases[] = {
        {"pad-driven taker keeps its pad", 2, 6, 7, 6, 6, 6, 7, 0},
        {"no pads on the side", 0, -1, -1, 6, 8, -1, -1, -1},
        {"both pads, pad 0 on the last holder", 2, 6, 7, 6, 8, 6, 8, 1},
        {"only pad 0, on the last holder", 1, 6, -1, 6, 8, 8, -1, 0},
        {"only pad 1, elsewhere", 1, -1, 9, 6, 8, -1, 8, 1},
    };
    for (const Case& k : cases) {
        const GuestPtr<Team> t = team(1);
        // The cases share one team, so the pads and ball flags left by the previous hand-over go
        // first. DrivePad then builds the new layout from an empty one.
        for (int s = 5; s < 10; ++s) SetPadOf(s, -1);
        t->pad_count = k.pad_count;
        t->pad_slot[0] = -1;
        t->pad_slot[1] = -1;
        if (k.pad0_slot >= 0) DrivePad(k.pad0_slot, 0);
        if (k.pad1_slot >= 0) DrivePad(k.pad1_slot, 1);
        ball()->last_slot = k.last_holder;
        PlaceAt(k.taker, 3.0f, -2.0f);
        // Any value but 0 would do: it shows that taking the ball ends a wait that was still
        // running.
        SlotPlayer(k.taker)->wait_steps = 9;

        MarkPlayerHasBall(guest(), SlotPlayer(k.taker));

        EXPECT_EQ(int32_t(t->pad_slot[0]), k.expect_pad0_slot) << k.name;
        EXPECT_EQ(int32_t(t->pad_slot[1]), k.expect_pad1_slot) << k.name;
        EXPECT_EQ(int32_t(SlotPlayer(k.taker)->pad), k.expect_taker_pad) << k.name;
        EXPECT_EQ(SlotPlayer(k.taker)->holds_ball, 1) << k.name;
        EXPECT_EQ(SlotController(k.taker)->holds_ball, 1) << k.name;
        EXPECT_EQ(int32_t(SlotPlayer(k.taker)->wait_steps), 0) << k.name;
        EXPECT_EQ(int32_t(ball_state()->presentation_mode), kBallPlacedMode) << k.name;
        EXPECT_EQ(float(ball_state()->position[0]), 3.0f) << k.name;
        EXPECT_EQ(float(ball_state()->position[1]), -2.0f) << k.name;
        EXPECT_EQ(float(ball_state()->position[2]), 0.5f) << k.name;
    }
}

TEST_F(PlayerLinksTest, ReleasingAPadAimsThePlayerWhereItStands) {
    DrivePad(2, 1);
    // The player moves after the pad is handed over, so a target at this spot can only have been
    // written by the release.
    PlaceAt(2, -4.0f, 1.5f);
    ReleasePlayerPad(guest(), SlotPlayer(2));
    EXPECT_EQ(int32_t(SlotPlayer(2)->pad), -1);
    EXPECT_EQ(int32_t(SlotController(2)->pad), -1);
    EXPECT_EQ(float(SlotController(2)->target[0]), -4.0f);
    EXPECT_EQ(float(SlotController(2)->target[1]), 1.5f);
}

TEST_F(PlayerLinksTest, PassReceiverTargetArmsTheJumpCountdownOnlyWithTheFlag) {
    const auto point = Point(1.0f, 2.0f, 0.0f);
    SetPassReceiverTarget(guest(), SlotPlayer(3), point, 12, 0x100);  // only the low byte counts
    EXPECT_EQ(int32_t(SlotPlayer(3)->wait_steps), 12);
    EXPECT_EQ(int32_t(SlotPlayer(3)->word116), 0);
    EXPECT_EQ(float(SlotController(3)->target[1]), 2.0f);
    SetPassReceiverTarget(guest(), SlotPlayer(3), point, 12, 1);
    EXPECT_EQ(int32_t(SlotPlayer(3)->word116), 7);
}

TEST_F(PlayerLinksTest, RosterRecordsReachTheControllerOnlyWhenPresent) {
    const auto r64 = Record64(13);
    // The two values differ so that a swap would show: owned_buffer must arrive as roster_word and
    // word4 as roster_class.
    r64->owned_buffer = 0x55u;
    r64->word4 = 3;
    AttachRosterRecords(guest(), SlotPlayer(8), Record28(13).address(), r64.address(), 13);
    EXPECT_EQ(int32_t(SlotPlayer(8)->word88), int32_t(r64.address()));
    EXPECT_EQ(SlotPlayer(8)->foul_record, Record28(13).address());
    EXPECT_EQ(int32_t(SlotPlayer(8)->presentation_id), 13);
    EXPECT_EQ(int32_t(SlotController(8)->roster_class), 3);
    EXPECT_EQ(SlotController(8)->roster_word, 0x55u);

    // Null records clear the player's own links, but the controller keeps the class and word it
    // took from the earlier record.
    AttachRosterRecords(guest(), SlotPlayer(8), 0, 0, 4);
    EXPECT_EQ(int32_t(SlotPlayer(8)->word88), 0);
    EXPECT_EQ(SlotPlayer(8)->foul_record, 0u);
    EXPECT_EQ(int32_t(SlotController(8)->roster_class), 3);
    EXPECT_EQ(SlotController(8)->roster_word, 0x55u);
}

}  // namespace

namespace {

// A computer receiver is switched to wandering as the ball leaves the passer;
// the pass's step count is its wait, so it keeps to the meeting point until
// the ball can have arrived, and only then wanders off.
TEST_F(PlayerLinksTest, APassReceiverKeepsToTheMeetingPointForThePassSteps) {
    const GuestPtr<Player> receiver = SlotPlayer(3);
    // The action has to be set first, because it provides the state object that StepWander works
    // on.
    SetPlayerAction(guest(), receiver, 1, 1);
    const GuestPtr<PlayerActionState> wander(uint32_t(receiver->action));
    const GuestPtr<be<float>> meeting(Alloc(12));
    meeting[0] = 4.0f;
    meeting[1] = 2.0f;
    SetPassReceiverTarget(guest(), receiver, meeting, 3, 0);
    // A wait of 3 covers three steps, which leave 2, 1 and 0 with the target unchanged. Only the
    // fourth step, which finds the wait at 0, picks a new target.
    for (int32_t left = 2; left >= 0; --left) {
        StepWander(guest(), wander);
        EXPECT_EQ(int32_t(receiver->wait_steps), left);
        EXPECT_EQ(float(SlotController(3)->target[0]), 4.0f);
        EXPECT_EQ(float(SlotController(3)->target[1]), 2.0f);
    }
    StepWander(guest(), wander);
    EXPECT_NE(float(SlotController(3)->target[1]), 2.0f) << "the wait is over: the receiver wanders";
}

}  // namespace
