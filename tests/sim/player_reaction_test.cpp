// The marking's reaction routines: the chance-gated reaction of live play and
// the repositioning onto the ball.

#include "generated/default/sim/player_reaction.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/sim/sim_calls.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;

// Tests a chance-gated reaction, which fires a fixed chain of cues in live play, and the routine
// that aims a player at the ball. The random numbers are scripted and the cue entries replaced, so
// a roll has a known outcome and the order of its effects can be read back. Three of the entries
// write into a static log here, and two more go to the cue recorder. Both have to be emptied
// before each case, and the draw count restarted, as the cases share one fixture.
constexpr uint32_t kRaisePresentationMood = 0x820d9e08;
constexpr uint32_t kFireLevelChangeCue = 0x820dbdc0;
constexpr uint32_t kFireChanceCue = 0x820dabf0;

struct ReactionLog {
    std::vector<uint32_t> calls;  // entries reached, in order
    std::vector<float> mood_seconds;
    std::vector<int32_t> chance_percents;
};
ReactionLog& Log() {
    static ReactionLog log;
    return log;
}
void RecordMood(Guest&, float seconds) {
    Log().calls.push_back(kRaisePresentationMood);
    Log().mood_seconds.push_back(seconds);
}
// Checks its argument on the spot instead of logging it: a schedule other than 0 fails the test
// that is running at that moment.
int32_t RecordLevelCue(Guest&, int32_t, int32_t, uint32_t schedule) {
    Log().calls.push_back(kFireLevelChangeCue);
    EXPECT_EQ(schedule, 0u);
    return 0;
}

int32_t RecordChanceCue(Guest&, int32_t percent) {
    Log().calls.push_back(kFireChanceCue);
    Log().chance_percents.push_back(percent);
    return 0;
}

class PlayerReactionTest : public test::SimMatchWorld {
  protected:
    PlayerReactionTest()
        : random_(base()), cues_(base(), {sim_calls::kFireLiveCue2, sim_calls::kFireMatchCue05}) {
        Log() = {};
        Patch(kRaisePresentationMood, &TranslatedEntry<&RecordMood>);
        Patch(kFireLevelChangeCue, &TranslatedEntry<&RecordLevelCue>);
        Patch(kFireChanceCue, &TranslatedEntry<&RecordChanceCue>);
        play_state()->phase = 3;
    }

    test::ScriptedRandom random_;
    test::CueRecorder cues_;
};

TEST_F(PlayerReactionTest, TheReactionDrawsOnceInLivePlayAndActsBelowItsChance) {
    struct Case {
        const char* name;
        int32_t phase;
        // The raw random number, which the routine reduces modulo 100: 109 leaves 9 and acts,
        // while 10 is not below the chance of 10 and does nothing.
        uint32_t roll;
        // Phases 4 and 5 expect no draw, so the phase is tested before the roll. Their queued 0
        // would act if it were drawn.
        int draws;
        bool acts;
    };
    // The chance is 10 in a hundred.
    const Case cases[] = {
        {"a low roll", 3, 3, 1, true},
        {"the last roll that acts", 3, 109, 1, true},
        {"the chance itself", 3, 10, 1, false},
        {"a high roll", 3, 99, 1, false},
        {"waiting for a restart", 4, 0, 0, false},
        {"the restart taken", 5, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log() = {};
        cues_.Clear();
        random_.ResetCount();
        play_state()->phase = c.phase;
        // State 2 and a countdown of 0 are start values that a reaction must change, to state 1
        // and a positive time. A case that does not act must leave the state at 2.
        SlotController(6)->state_word = 2;
        SlotController(6)->facing_hold_countdown = 0.0f;
        random_.Queue({c.roll});
        TryPlayerReaction(guest(), SlotPlayer(6));
        EXPECT_EQ(random_.draws(), c.draws);
        if (c.acts) {
            // The held facing (with its two cues, in order), then the mood,
            // the level-change cue and the chance cue.
            EXPECT_EQ(cues_.fired(),
                      (std::vector<uint32_t>{sim_calls::kFireLiveCue2, sim_calls::kFireMatchCue05}));
            EXPECT_EQ(Log().calls,
                      (std::vector<uint32_t>{kRaisePresentationMood, kFireLevelChangeCue, kFireChanceCue}));
            // The chance cue is passed a chance of its own, 20, which is separate from the 10 in a
            // hundred that let the reaction start.
            EXPECT_EQ(Log().chance_percents, (std::vector<int32_t>{20}));
            EXPECT_EQ(int32_t(SlotController(6)->state_word), 1);
            EXPECT_GT(float(SlotController(6)->facing_hold_countdown), 0.0f);
        } else {
            EXPECT_TRUE(cues_.fired().empty());
            EXPECT_TRUE(Log().calls.empty());
            EXPECT_EQ(int32_t(SlotController(6)->state_word), 2);
        }
    }
}

TEST_F(PlayerReactionTest, PositioningSendsThePlayerToTheBall) {
    ball_state()->position[0] = 3.5f;
    ball_state()->position[1] = -2.0f;
    ball_state()->position[2] = 1.25f;
    for (uint32_t flag : {0u, 1u, 0x100u}) {
        SCOPED_TRACE(flag);
        SlotController(2)->target[0] = 0.0f;
        // Neither outcome gives a 7, so a kind of 0 or 1 proves that the call wrote the field. The
        // x target is also set back, since the previous flag left it on the ball.
        SlotController(2)->target_kind = 7;
        UpdatePlayerPositioning(guest(), SlotPlayer(2), flag);
        EXPECT_EQ(float(SlotController(2)->target[0]), 3.5f);
        EXPECT_EQ(float(SlotController(2)->target[1]), -2.0f);
        EXPECT_EQ(float(SlotController(2)->target[2]), 1.25f);
        // Only the flag's low byte asks for the flagged target.
        EXPECT_EQ(int32_t(SlotController(2)->target_kind), (flag & 0xFF) != 0 ? 1 : 0);
    }
}

}  // namespace
