// A pad's step turned into its player's actions: passes, pad hand-overs, the
// stick at the court bounds, the direction buttons and the sprint.

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/sim_match_world.h"

namespace {

using namespace title;

// The step under test, called by its guest address; functions it calls are swapped for the
// recorders below.
constexpr uint32_t kUpdatePlayerAction = 0x82099460;

struct PadCall {
    uint32_t entry, a, b;
};
// Holds both sides of a test: receiver, mate and slot_player are answers set beforehand, calls and
// target are what the step did.
struct PadLog {
    std::vector<PadCall> calls;
    uint32_t receiver = 0;  // what the pass choice answers
    uint32_t mate = 0;      // what both switch choices answer
    uint32_t slot_player = 0;
    float target[2] = {};
    void Add(uint32_t entry, uint32_t a = 0, uint32_t b = 0) { calls.push_back({entry, a, b}); }
    int Count(uint32_t entry) const {
        int n = 0;
        for (const PadCall& c : calls) n += c.entry == entry ? 1 : 0;
        return n;
    }
};
// A static log, because the patched functions are plain functions with no fixture to reach; the
// fixture's constructor resets it.
PadLog& PadSteps() {
    static PadLog log;
    return log;
}

constexpr uint32_t kTarget = 0x820c10f0;
constexpr uint32_t kTargetFlagged = 0x820c1128;
constexpr uint32_t kState3 = 0x820c3a58;
constexpr uint32_t kChooseReceiver = 0x82098140;
constexpr uint32_t kHandBall = 0x82096700;
constexpr uint32_t kHandPad = 0x8209a1e8;
constexpr uint32_t kNearBall = 0x8209a428;
constexpr uint32_t kChooseMate = 0x8209a500;
constexpr uint32_t kNotice = 0x820a7b90;
constexpr uint32_t kSelectPlay = 0x8209b698;
constexpr uint32_t kSlotPlayer = 0x82090518;
constexpr uint32_t kUiManager = 0x820a7fb8;
constexpr uint32_t kIsLive = 0x82092f48;
constexpr uint32_t kJump = 0x82096940;
constexpr uint32_t kSteal = 0x82098dd0;

// Copies the point at the call, so the last target can still be read after a test clears calls.
void PadTarget(Guest&, uint32_t, uint32_t point) {
    PadSteps().Add(kTarget);
    PadSteps().target[0] = LoadF32(point);
    PadSteps().target[1] = LoadF32(point + 4);
}
void PadTargetFlagged(Guest&, uint32_t, uint32_t) { PadSteps().Add(kTargetFlagged); }
void PadState3(Guest&, uint32_t) { PadSteps().Add(kState3); }
uint32_t PadChooseReceiver(Guest&, uint32_t, float, float) {
    PadSteps().Add(kChooseReceiver);
    return PadSteps().receiver;
}
// Reports success but moves no ball: holds_ball stays set, so in the pass test the next press
// still comes from the holder.
uint32_t PadHandBall(Guest&, uint32_t from, uint32_t to) {
    PadSteps().Add(kHandBall, from, to);
    return 1;
}
// Leaves the pad field alone, so a test that goes on with the new player has to set his pad
// itself.
void PadHandPad(Guest&, uint32_t, uint32_t player, int32_t pad) {
    PadSteps().Add(kHandPad, player, uint32_t(pad));
}
// Both switch choices give the same answer and leave no record, so a test sees only the hand-over
// that follows.
uint32_t PadNearBall(Guest&, uint32_t, uint32_t) { return PadSteps().mate; }
uint32_t PadChooseMate(Guest&, uint32_t, uint32_t) { return PadSteps().mate; }
void PadNotice(Guest&, uint32_t, uint32_t, uint32_t possession, int32_t value) {
    PadSteps().Add(kNotice, possession, uint32_t(value));
}
// Writes the play into the team as well: the direction test reads it back as team_play, and its
// second round needs it there to find nothing changed.
void PadSelectPlay(Guest&, uint32_t team, int32_t play) {
    PadSteps().Add(kSelectPlay, team, uint32_t(play));
    Store32(team + 248, uint32_t(play));
}
uint32_t PadSlotPlayer(Guest&, uint32_t) { return PadSteps().slot_player; }
uint32_t PadUiManager(Guest&) { return 0; }
uint32_t PadNotLive(Guest&, uint32_t) { return 0; }
void PadJump(Guest&, uint32_t, uint32_t) { PadSteps().Add(kJump); }
void PadSteal(Guest&, uint32_t) { PadSteps().Add(kSteal); }

class PadActionTest : public test::SimMatchWorld {
  protected:
    // Sets up phase 3 with side 0 in possession and attacking +x, everyone at x = -5, no ball
    // holder and pad 0 on player 0. The log is reset first, so nothing from an earlier test is
    // counted.
    PadActionTest() {
        PadSteps() = {};
        Patch(kTarget, &TranslatedEntry<&PadTarget>);
        Patch(kTargetFlagged, &TranslatedEntry<&PadTargetFlagged>);
        Patch(kState3, &TranslatedEntry<&PadState3>);
        Patch(kChooseReceiver, &TranslatedEntry<&PadChooseReceiver>);
        Patch(kHandBall, &TranslatedEntry<&PadHandBall>);
        Patch(kHandPad, &TranslatedEntry<&PadHandPad>);
        Patch(kNearBall, &TranslatedEntry<&PadNearBall>);
        Patch(kChooseMate, &TranslatedEntry<&PadChooseMate>);
        Patch(kNotice, &TranslatedEntry<&PadNotice>);
        Patch(kSelectPlay, &TranslatedEntry<&PadSelectPlay>);
        Patch(kSlotPlayer, &TranslatedEntry<&PadSlotPlayer>);
        Patch(kUiManager, &TranslatedEntry<&PadUiManager>);
        Patch(kIsLive, &TranslatedEntry<&PadNotLive>);
        Patch(kJump, &TranslatedEntry<&PadJump>);
        Patch(kSteal, &TranslatedEntry<&PadSteal>);
        match()->attack_direction = 1.0f;
        match()->selection_active = 0;
        play_state()->phase = 3;
        team(0)->has_possession = 1;
        team(1)->has_possession = 0;
        // Clears the marks of held buttons, waits and sprints that the tests read back, so each
        // test starts from a known state.
        for (int i = 0; i < 10; ++i) {
            SlotPlayer(i)->holds_ball = 0;
            SlotPlayer(i)->byte30 = 0;
            SlotPlayer(i)->wait_steps = 0;
            SlotPlayer(i)->action_code = 1;
            SlotPlayer(i)->byte29 = 0;
            SlotPlayer(i)->byte129 = 0;
            SlotPlayer(i)->byte188 = 0;
            Store8(SlotPlayer(i).address() + 56, 0);
            SlotController(i)->state_word = 1;
            SlotController(i)->action_flag = 0;
            Pose(i)->position[0] = -5.0f;
            Pose(i)->position[1] = 0.0f;
            Pose(i)->position[2] = 0.0f;
        }
        SlotPlayer(0)->pad = 0;
        meter_ = Point(1.0f, 0.0f, 0.0f);
        SlotPlayer(0)->foul_record = meter_.address();
        input_ = Point(0.0f, 0.0f, 0.0f).address();
        ball()->holder_slot = -1;
    }
    // The holder is kept both on the player and on the ball, so both are set together. An earlier
    // holder is not cleared.
    void GiveBall(int slot) {
        SlotPlayer(slot)->holds_ball = 1;
        ball()->holder_slot = slot;
        ball()->last_slot = slot;
    }
    // Writes one pad record, stick x and y as signed bytes and then 16 button bits, and runs one
    // step on it. The step edits the record in place, which is how tests see a stick or button
    // taken away. Each call rewrites the record, so a button is held only by being passed again.
    void Press(int slot, uint16_t buttons, int8_t x = 0, int8_t y = 0, uint32_t buttons_only = 0) {
        Store8(input_, uint8_t(x));
        Store8(input_ + 1, uint8_t(y));
        Store16(input_ + 2, buttons);
        CallGuest(guest(), kUpdatePlayerAction, SlotPlayer(slot).address(), input_, buttons_only);
    }
    uint32_t input_ = 0;
    GuestPtr<be<float>> meter_;
};

// byte188 marks a press already used, byte29 a pass waiting for the release. At x = -5 the press
// passes at once and sets byte188, which blocks a second pass until a step without the button
// clears it. At x = 5 the press only sets byte29, and the release makes the pass.
TEST_F(PadActionTest, APressedPassGoesOnceAndAHeldOneGoesOnRelease) {
    GiveBall(0);
    PadSteps().receiver = SlotPlayer(1).address();
    Press(0, 0x0001, 0, 100);
    ASSERT_EQ(PadSteps().Count(kHandBall), 1);
    EXPECT_EQ(PadSteps().calls.back().b, SlotPlayer(1).address());
    EXPECT_EQ(SlotPlayer(0)->byte188, 1);
    Press(0, 0x0001, 0, 100);  // still held
    EXPECT_EQ(PadSteps().Count(kHandBall), 1);
    Press(0, 0x0000);
    EXPECT_EQ(SlotPlayer(0)->byte188, 0);

    // Beyond the pass line the ball is held until the button is let go.
    PadSteps().calls.clear();
    // Side 0 attacks +x, so going from -5 to 5 crosses the line. Only calls was cleared, so the
    // receiver set at the start still answers.
    Pose(0)->position[0] = 5.0f;
    Press(0, 0x0001, 0, 100);
    EXPECT_EQ(PadSteps().Count(kHandBall), 0);
    EXPECT_EQ(PadSteps().Count(kState3), 1);
    EXPECT_EQ(SlotPlayer(0)->byte29, 1);
    Press(0, 0x0000, 0, 100);
    EXPECT_EQ(PadSteps().Count(kHandBall), 1);
    EXPECT_EQ(SlotPlayer(0)->byte29, 0);
}

// Nobody has the ball here, so the button that passes for a holder switches players instead. The
// byte at offset 56 of the new player is set with the hand-over and keeps the held button from
// handing the pad on until it is let go.
TEST_F(PadActionTest, HoldingTheSwitchButtonHandsThePadOnce) {
    PadSteps().mate = SlotPlayer(1).address();
    SlotPlayer(1)->pad = 0;
    Press(0, 0x0001);
    ASSERT_EQ(PadSteps().Count(kHandPad), 1);
    EXPECT_EQ(PadSteps().calls.front().entry, kHandPad);
    EXPECT_EQ(PadSteps().calls.front().a, SlotPlayer(1).address());
    EXPECT_EQ(Load8(SlotPlayer(1).address() + 56), 1);
    PadSteps().mate = SlotPlayer(2).address();
    Press(1, 0x0001);  // the new player, button still held
    EXPECT_EQ(PadSteps().Count(kHandPad), 1);
    Press(1, 0x0000);
    EXPECT_EQ(Load8(SlotPlayer(1).address() + 56), 0);
    Press(1, 0x0001);
    EXPECT_EQ(PadSteps().Count(kHandPad), 2);
}

// The press still sets selection_active; a mate of 0 means there is nobody to hand the pad to.
TEST_F(PadActionTest, NoTeammateToCallForTheBallLeavesThePadWhereItIs) {
    GiveBall(0);
    PadSteps().mate = 0;
    Press(0, 0x0080);
    EXPECT_EQ(match()->selection_active, 1);
    EXPECT_EQ(PadSteps().Count(kHandPad), 0);
}

TEST_F(PadActionTest, TheStickStopsPushingPastTheCourtBounds) {
    struct Case {
        const char* name;
        bool holds;
        float x, y;
        int8_t sx, sy;
        int8_t kept_x, kept_y;
    };
    // Bounds 14 - 0.5 with the ball, 14 + 0.5 without; y 7.5 - margin and -7.5.
    const Case cases[] = {
        {"free player beyond +x pushing out", false, 14.6f, 0.0f, 100, 0, 0, 0},
        {"free player beyond +x pushing back", false, 14.6f, 0.0f, -100, 0, -100, 0},
        {"free player inside +x", false, 14.4f, 0.0f, 100, 0, 100, 0},
        {"holder beyond its nearer bound", true, 13.6f, 0.0f, 100, 0, 0, 0},
        {"beyond -x pushing out", false, -14.6f, 0.0f, -100, 0, 0, 0},
        {"beyond +y pushing out", false, 0.0f, 8.1f, 0, 100, 0, 0},
        {"beyond -y pushing out", false, 0.0f, -7.6f, 0, -100, 0, 0},
        {"beyond -y pushing back", false, 0.0f, -7.6f, 0, 100, 0, 100},
    };
    // A push outward is dropped and one back in is kept. At x = 13.6 a holder is past 14 - 0.5 =
    // 13.5, while a free player may go to 14.5; at y = 8.1 a free player is past 7.5 + 0.5 = 8.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlotPlayer(0)->holds_ball = c.holds ? 1 : 0;
        Pose(0)->position[0] = c.x;
        Pose(0)->position[1] = c.y;
        Press(0, 0x0000, c.sx, c.sy);
        EXPECT_EQ(int8_t(Load8(input_)), c.kept_x);
        EXPECT_EQ(int8_t(Load8(input_ + 1)), c.kept_y);
    }
}

// A player of the other side holds the ball. Phase 7 zeroes the stick and removes the 0x0080 bit
// but keeps 0x0001; phase 6 leaves the stick bytes as they are, yet the direction button selects
// no play.
TEST_F(PadActionTest, AStoppedPeriodTakesTheStickAndTheCallAway) {
    GuestPtr<Player> holder = SlotPlayer(5);
    holder->holds_ball = 1;
    PadSteps().slot_player = holder.address();
    play_state()->phase = 7;
    Press(0, 0x0081, 50, 50);
    EXPECT_EQ(Load8(input_), 0);
    EXPECT_EQ(Load8(input_ + 1), 0);
    EXPECT_EQ(Load16(input_ + 2), 0x0001);
    // The logged target starts at 0, so -5 shows that one was set at the player's own x.
    EXPECT_EQ(PadSteps().target[0], -5.0f);  // no stick target

    PadSteps().calls.clear();
    play_state()->phase = 6;
    Press(0, 0x0101, 50, 50);
    EXPECT_EQ(PadSteps().Count(kTarget), 1);  // holds his place, nothing else
    EXPECT_EQ(PadSteps().Count(kSelectPlay), 0);
    EXPECT_EQ(Load8(input_), 50);
}

// Both presses carry the same stick and button; only the last argument differs. With it the wait
// stays at 3, without it the wait drops to 2, and as it has not run out the stick still sets no
// target.
TEST_F(PadActionTest, AButtonsOnlyStepLeavesTheStickAndItsCountdownAlone) {
    SlotPlayer(0)->wait_steps = 3;
    Press(0, 0x0100, 50, 0, 1);
    EXPECT_EQ(int32_t(SlotPlayer(0)->wait_steps), 3);
    EXPECT_EQ(PadSteps().Count(kTarget), 0);
    EXPECT_EQ(PadSteps().Count(kSelectPlay), 0);
    Press(0, 0x0100, 50, 0, 0);
    EXPECT_EQ(int32_t(SlotPlayer(0)->wait_steps), 2);
    EXPECT_EQ(PadSteps().Count(kTarget), 0);
}

TEST_F(PadActionTest, DirectionButtonsChooseThePlayOrTheDefence) {
    struct Case {
        uint16_t bit;
        int32_t play, defence;
    };
    // The side in possession picks a play, the other side a defence, with different numbers for
    // the same button. The last row presses 0x0100 and 0x0200 together and expects the values of
    // 0x0100 alone.
    const Case cases[] = {{0x0100, 1, 0}, {0x0200, 0, 1}, {0x0400, 3, 2}, {0x0800, 2, 3}, {0x0300, 1, 0}};
    for (int side = 0; side < 2; ++side) {
        const int slot = side == 0 ? 0 : 5;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "side " << side << " bit " << c.bit);
            // No row uses -1, so the first round is a change for each button.
            team(0)->team_play = -1;
            team(1)->defence = -1;
            // The second round repeats the press with no release between: the play is selected
            // again, but no notice goes out.
            for (int round = 0; round < 2; ++round) {
                PadSteps().calls.clear();
                Press(slot, c.bit);
                const int32_t value = side == 0 ? c.play : c.defence;
                EXPECT_EQ(PadSteps().Count(kNotice), round == 0 ? 1 : 0);  // only on a change
                if (side == 0) {
                    ASSERT_EQ(PadSteps().Count(kSelectPlay), 1);
                    EXPECT_EQ(int32_t(team(0)->team_play), value);
                } else {
                    EXPECT_EQ(int32_t(team(1)->defence), value);
                }
            }
        }
    }
}

// A level of 0.25 is too low to begin a sprint but enough to keep one going. With byte129 at 0 no
// flagged target is set, with 1 there is one, and the mark keeps its value in both cases. byte84
// and byte0 end at 1 either way.
TEST_F(PadActionTest, ARunningSprintGoesOnWhereANewOneCannotStart) {
    meter_[0] = 0.25f;  // between the floor and the start level
    for (uint8_t running : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(running));
        PadSteps().calls.clear();
        SlotPlayer(0)->byte129 = running;
        Press(0, 0x0020, 50, 0);
        EXPECT_EQ(PadSteps().Count(kTargetFlagged), running);
        EXPECT_EQ(SlotPlayer(0)->byte129, running);
        EXPECT_EQ(SlotPlayer(0)->byte84, 1);
        EXPECT_EQ(SlotPlayer(0)->byte0, 1);
    }
}

}  // namespace
