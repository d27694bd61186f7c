// The reaction to the marked opponent: the contact roll, the repositioning
// calls, the reaction style that always reacts, and the chance by sector.

#include "generated/default/snapshots/marked_reaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "generated/default/match/match_option_globals.h"
#include "generated/default/sim/direction_sector.h"
#include "generated/default/sim/marking_queries.h"
#include "generated/default/sim/player_reaction.h"
#include "runtime/cpu/function_table.h"
#include "tests/snapshots/play_routine_world.h"
#include "tests/support/scripted_random.h"

namespace test {
namespace {

using namespace title;

struct ReactionCalls {
    std::vector<std::pair<uint32_t, uint32_t>> positioning;  // player, flag
    std::vector<uint32_t> reactions;
};
ReactionCalls* reaction_calls = nullptr;

void FakePositioning(PPCContext& ctx, uint8_t*) {
    reaction_calls->positioning.push_back({ctx.r3.u32, ctx.r4.u32});
}
void FakeReaction(PPCContext& ctx, uint8_t*) { reaction_calls->reactions.push_back(ctx.r3.u32); }

// Owner in slot 0 at the origin, the marked opponent in slot 6.
class MarkedReactionTest : public PlayRoutineWorld {
  protected:
    MarkedReactionTest() : random_(base()) {
        reaction_calls = &calls_;
        // Both stand at synthetic entries, which only the resolver reaches.
        previous_positioning_ =
            tern::runtime::OverrideFunction(GuestAddressOf<&UpdatePlayerPositioning>(), FakePositioning);
        previous_reaction_ =
            tern::runtime::OverrideFunction(GuestAddressOf<&TryPlayerReaction>(), FakeReaction);
        Place(0, 0.0f, 0.0f);
        Place(6, 0.0f, 2.0f);
        StoreF32(kOptionFloat, 0.0f);
    }
    ~MarkedReactionTest() override {
        tern::runtime::OverrideFunction(GuestAddressOf<&UpdatePlayerPositioning>(), previous_positioning_);
        tern::runtime::OverrideFunction(GuestAddressOf<&TryPlayerReaction>(), previous_reaction_);
        reaction_calls = nullptr;
    }

    void React() { ReactToMarkedOpponent(guest(), State(0), SlotPlayer(6)); }
    void Busy() { SlotController(6)->state_word = 11; }
    void GiveBall() { SlotPlayer(6)->holds_ball = 1; }
    // Turns the marked opponent so that its facing sector minus the sector
    // from the owner toward it is `diff`.
    void Face(int32_t diff) {
        const GuestPtr<be<float>> r(SlotPlayer(6)->position);
        const int32_t toward = GetDirectionSector(guest(), Point(r[0], r[1], 0.0f));
        for (int k = 0; k < 16; ++k) {
            const float a = float(k) * 0.39269908f;
            const float x = std::sin(a), y = std::cos(a);
            if ((GetDirectionSector(guest(), Point(x, y, 0.0f)) - toward + 8) % 8 == diff) {
                SlotController(6)->facing[0] = x;
                SlotController(6)->facing[1] = y;
                return;
            }
        }
        FAIL() << "no facing for sector difference " << diff;
    }
    uint32_t Owner() { return SlotPlayer(0).address(); }
    // Whether a step with the next roll `roll` reacts.
    bool ReactsOnRoll(uint32_t roll) {
        calls_.reactions.clear();
        random_.Queue({roll});
        React();
        return !calls_.reactions.empty();
    }

    ReactionCalls calls_;
    ScriptedRandom random_;
    PPCFunc* previous_positioning_ = nullptr;
    PPCFunc* previous_reaction_ = nullptr;
};

TEST_F(MarkedReactionTest, TheContactRollIsTakenWheneverABusyOpponentIsClose) {
    Place(6, 0.5f, 0.0f);
    SlotPlayer(0)->reaction_count = 5;
    Busy();
    random_.Queue({39});
    React();
    EXPECT_EQ(random_.draws(), 1);
    ASSERT_EQ(calls_.positioning.size(), 1u);
    EXPECT_EQ(calls_.positioning[0], std::make_pair(Owner(), 0u));
    EXPECT_EQ(SlotPlayer(0)->reaction_count, 0);

    // A roll of 40 calls nothing, yet the draw is spent.
    calls_.positioning.clear();
    random_.Queue({140});
    React();
    EXPECT_EQ(random_.draws(), 2);
    EXPECT_TRUE(calls_.positioning.empty());
    EXPECT_TRUE(calls_.reactions.empty());
}

TEST_F(MarkedReactionTest, NoContactRollForAnIdleOrDistantOpponent) {
    Place(6, 0.5f, 0.0f);
    React();  // close but not busy
    Place(6, 1.0f, 0.0f);
    Busy();
    React();  // busy at exactly the contact range
    EXPECT_EQ(random_.draws(), 0);
    EXPECT_TRUE(calls_.positioning.empty());
}

TEST_F(MarkedReactionTest, AnOpponentHeldInMotionMakesTheOwnerReposition) {
    SlotController(6)->holds_ball = 1;
    SlotController(6)->move_countdown = 0.5f;
    React();
    ASSERT_EQ(calls_.positioning.size(), 1u);
    EXPECT_EQ(calls_.positioning[0], std::make_pair(Owner(), 1u));
    EXPECT_EQ(random_.draws(), 0);
}

TEST_F(MarkedReactionTest, StyleFourReactsOnEveryStepTheOpponentHoldsTheBallWithoutARoll) {
    SlotPlayer(0)->reaction_style = 4;
    GiveBall();
    Place(6, 10.0f, 0.0f);  // out of every range
    React();
    React();
    EXPECT_EQ(calls_.reactions, (std::vector<uint32_t>{Owner(), Owner()}));
    EXPECT_EQ(random_.draws(), 0);
}

struct SectorCase {
    int32_t diff;
    int32_t chance;
};

TEST_F(MarkedReactionTest, TheSectorDifferenceSetsTheChance) {
    // Both teams' first words positive: the base chance is 2.
    team(0)->pad_count = 1;
    team(1)->pad_count = 1;
    GiveBall();
    const SectorCase cases[] = {{0, 2}, {4, 20}, {3, 5}, {5, 5}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diff);
        Face(c.diff);
        EXPECT_TRUE(ReactsOnRoll(uint32_t(c.chance - 1)));
        EXPECT_FALSE(ReactsOnRoll(uint32_t(c.chance)));
    }
    // The counterpart scheme doubles it.
    SetScheme(0, 3);
    Face(4);
    EXPECT_TRUE(ReactsOnRoll(39));
    EXPECT_FALSE(ReactsOnRoll(40));
}

TEST_F(MarkedReactionTest, ABusyOpponentGivesTenWithinTheBusyRange) {
    GiveBall();
    Face(4);
    SlotController(6)->state_word = 6;
    SlotController(6)->air_countdown = 0.5f;
    Place(6, 0.0f, 1.5f);  // inside the busy range 2, outside the contact range
    EXPECT_TRUE(ReactsOnRoll(9));
    EXPECT_FALSE(ReactsOnRoll(10));
    Place(6, 0.0f, 2.0f);  // the busy range itself is out
    EXPECT_FALSE(ReactsOnRoll(0));
}

TEST_F(MarkedReactionTest, AChanceAtOrBelowZeroNeverReactsAndOneHundredAlways) {
    GiveBall();
    Face(4);
    // The owner's side counts nothing: the option weight takes the chance below zero.
    StoreF32(kOptionFloat, 3.0f);
    EXPECT_FALSE(ReactsOnRoll(0));

    // The opponent in live play, held longer than the threshold.
    play_state()->phase = 3;
    SlotController(6)->state_word = 3;
    SlotController(6)->holds_ball = 1;
    SlotPlayer(6)->float172[1] = 2.0f;
    EXPECT_TRUE(ReactsOnRoll(99));
}

TEST_F(MarkedReactionTest, NothingMoreWhileTheOpponentIsOutOfRangeOrMoving) {
    GiveBall();
    Face(4);
    Place(6, 0.0f, 3.0f);  // exactly the reaction range
    React();
    Place(6, 0.0f, 2.0f);
    SlotController(6)->move_countdown = 0.5f;
    React();
    EXPECT_EQ(random_.draws(), 0);
    EXPECT_TRUE(calls_.reactions.empty());
}

}  // namespace
}  // namespace test
