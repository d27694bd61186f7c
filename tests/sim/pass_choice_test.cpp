// Choosing the pass receiver and passing.

#include "generated/default/sim/pass_choice.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/player_action.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace pd = title::play_data;

struct Mate {
    int slot;
    float x, y;
};

// Fixture with the passer, slot 1, at the origin and the attack running along +x. Slots 5 to 9
// stay at (-12, 6) in all tests, so the result depends on the teammates a case places and on the
// limits stored here.
class PassChoiceTest : public test::SimMatchWorld {
  protected:
    PassChoiceTest() {
        match()->attack_direction = 1.0f;
        StoreF32(pd::kConst15CC, 10.0f);
        // The score must stay strictly below this limit: on the aim (1, 0) a mate at (5, 1) is
        // exactly 1 unit off the line and is refused.
        StoreF32(pd::kPassScoreLimit, 1.0f);
        StoreF32(pd::kPassLeadLimit, 20.0f);
        StoreF32(pd::kBehindStartScore, 1000.0f);
        StoreF32(pd::kPassSpeed, 12.0f);
        for (int i = 0; i < 10; ++i) Place(i, -12.0f, 6.0f);
        Place(1, 0.0f, 0.0f);
    }
    GuestPtr<Player> passer() { return SlotPlayer(1); }
    void Place(int slot, float x, float y) {
        Pose(slot)->position[0] = x;
        Pose(slot)->position[1] = y;
    }
    // Teammates not listed stand behind the passer, off every aim.
    void Team0(const std::vector<Mate>& mates) {
        // Slot 1 is left out so the passer keeps his place. Parking the other four again also
        // wipes the positions of the case before.
        for (int i : {0, 2, 3, 4}) Place(i, -8.0f, 7.0f);
        for (const Mate& m : mates) Place(m.slot, m.x, m.y);
    }
    uint32_t Choose(float ax, float ay) { return ChoosePassReceiver(guest(), passer(), ax, ay); }
    uint32_t Slot(int i) { return SlotPlayer(i).address(); }
};

TEST_F(PassChoiceTest, NearestToTheAimWinsAndTiesKeepTheLowerSlot) {
    struct Case {
        const char* name;
        std::vector<Mate> mates;
        int expected;  // -1: none
    };
    // On the aim (1, 0), distance off the line decides, not distance to the passer: 0.2 at x = 7
    // beats 0.8 at x = 5. The tie lists slot 3 first to show that the order of placing does not
    // matter. In the third case no score passes, so the smaller lead, 3 against 5, picks slot 4.
    const Case cases[] = {
        {"nearest to the aim", {{2, 5.0f, 0.8f}, {3, 7.0f, 0.2f}}, 3},
        {"equal scores", {{3, 5.0f, -0.5f}, {2, 5.0f, 0.5f}}, 2},
        {"a score equal to the limit is not chosen: the lead decides", {{2, 5.0f, 1.0f}, {4, 3.0f, 6.0f}}, 4},
        {"the passer himself is never a candidate", {}, -1},
    };
    for (const Case& k : cases) {
        Team0(k.mates);
        EXPECT_EQ(Choose(1.0f, 0.0f), k.expected < 0 ? 0u : Slot(k.expected)) << k.name;
    }
}

// The lead is the x distance from the passer times the attack direction. The smallest lead from 0
// up to the limit wins, so level (0) beats 3, while -1 and 21 are refused.
TEST_F(PassChoiceTest, FallbackTakesTheNearestTeammateAhead) {
    struct Case {
        const char* name;
        float direction;
        std::vector<Mate> mates;
        int expected;
    };
    // Aim across the court (0, -1): every teammate is off the aim.
    const Case cases[] = {
        {"nearest ahead", 1.0f, {{0, 8.0f, 5.0f}, {2, 3.0f, 5.0f}, {3, -2.0f, 5.0f}}, 2},
        {"level beats ahead", 1.0f, {{0, 0.0f, 5.0f}, {2, 3.0f, 5.0f}}, 0},
        {"behind never", 1.0f, {{0, -1.0f, 5.0f}, {2, -3.0f, 5.0f}}, -1},
        {"beyond the lead limit", 1.0f, {{2, 21.0f, 5.0f}}, -1},
        {"ahead along -x", -1.0f, {{0, 8.0f, 5.0f}, {2, -3.0f, 5.0f}, {3, -6.0f, 5.0f}}, 2},
    };
    for (const Case& k : cases) {
        // With direction -1 the parked slot 4 at x = -8 has a lead of 8, so a listed mate has to
        // be closer than that to win; here slot 2 leads by 3.
        match()->attack_direction = k.direction;
        Team0(k.mates);
        EXPECT_EQ(Choose(0.0f, -1.0f), k.expected < 0 ? 0u : Slot(k.expected)) << k.name;
    }
}

TEST_F(PassChoiceTest, PassHandsTheBallToTheReceiverAndClearsThePasser) {
    const uint32_t object = Alloc(12);
    const uint32_t record = Alloc(24);
    Store32(object + 8, record);
    Store8(record + 20, 1);
    // The pass reaches the record through two pointers, from the application to the object and
    // from its word 8 to the record, and clears byte 20 there.
    Store32(kTitleAppAddress + 0x8c, object);
    GiveBallToPlayer(guest(), ball(), passer());
    passer()->byte29 = 1;
    passer()->byte30 = 1;
    Team0({{3, 5.0f, 0.0f}, {2, 0.0f, 5.0f}});

    PassBallToward(guest(), passer(), 0.0f, 0.0f);  // no direction: along the attack
    EXPECT_EQ(Load8(record + 20), 0);
    EXPECT_EQ(int32_t(ball()->receiver_slot), 3);
    EXPECT_EQ(int32_t(ball()->holder_slot), -1);
    EXPECT_EQ(int32_t(SlotPlayer(3)->action_code), 1);
    EXPECT_EQ(int32_t(passer()->action_code), 1);
    EXPECT_EQ(passer()->holds_ball, 0);
    EXPECT_EQ(passer()->byte29, 0);
    EXPECT_EQ(passer()->byte30, 0);
    EXPECT_EQ(SlotController(1)->holds_ball, 0);
    EXPECT_EQ(int32_t(SlotController(1)->state_word), 3);
}

TEST_F(PassChoiceTest, NobodyFitsThePassGoesToMemberZeroEvenThePasser) {
    Team0({});
    PassBallToward(guest(), passer(), 0.0f, -1.0f);
    EXPECT_EQ(int32_t(ball()->receiver_slot), 0);

    // The passer is member 0: a pass to himself.
    ResetBall(guest(), ball());
    Place(0, 0.0f, 0.0f);
    // Slot 1 still stands at the origin, level with the new passer. Left there, his lead of 0
    // would make him the receiver.
    Place(1, -8.0f, 7.0f);
    PassBallToward(guest(), SlotPlayer(0), 0.0f, -1.0f);
    EXPECT_EQ(int32_t(ball()->receiver_slot), 0);
}

TEST_F(PassChoiceTest, WithoutAMemberZeroThePassIsReportedAndNothingChanges) {
    Team0({});
    // With nobody fitting, member zero is the last resort, so emptying that entry leaves no
    // receiver. The ball and action 5 are set up first to show that the pass stops before it
    // touches either.
    team(0)->players[0] = 0;
    GiveBallToPlayer(guest(), ball(), passer());
    SetPlayerAction(guest(), passer(), 5, 1);
    PassBallToward(guest(), passer(), 0.0f, -1.0f);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(int32_t(ball()->holder_slot), 1);
    EXPECT_EQ(passer()->holds_ball, 1);
    EXPECT_EQ(int32_t(passer()->action_code), 5);
}

}  // namespace
