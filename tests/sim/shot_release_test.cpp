// The shot release sequence and its fixed-timing variant.

#include "generated/default/sim/shot_release.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/sim/ball.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/sim_calls.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace pd = title::play_data;
namespace cd = title::controller_data;
namespace sc = title::sim_calls;

// Written by ReleaseEvaluate at record + 4 and read back there by ReleaseChance, so finding it in
// mark_seen shows that both got the same record, evaluation first. The value is exact in binary,
// so comparing with EXPECT_EQ is sound.
constexpr float kEvaluatedMark = 0.375f;

struct ReleaseLog {
    std::vector<std::string> calls;
    uint32_t position = 0, rating = 0, boosted = 0, pads = 0;
    float timing = 0, scale = 0, mark_seen = 0;
    float chance = 0.5f;
    std::vector<uint32_t> posted_scores;
};
// The patched entries are plain functions with no object to hold their state, so they share this
// static log. It outlives each test, which is why the fixture's constructor resets it.
ReleaseLog& Release() {
    static ReleaseLog log;
    return log;
}
uint32_t ReleaseEvaluate(Guest&, uint32_t record, uint32_t position, uint32_t rating, uint32_t boosted,
                         uint32_t pads) {
    ReleaseLog& log = Release();
    log.calls.push_back("evaluate");
    log.position = position;
    log.rating = rating;
    log.boosted = boosted;
    log.pads = pads;
    StoreF32(record + 4, kEvaluatedMark);
    return 0;
}
float ReleaseChance(Guest&, uint32_t record, float timing, float scale) {
    ReleaseLog& log = Release();
    log.calls.push_back("chance");
    log.mark_seen = LoadF32(record + 4);
    log.timing = timing;
    log.scale = scale;
    return log.chance;
}
// The score is logged on its own because it tells whether the roll had already been decided when
// the launch ran.
void ReleasePost(Guest&, uint32_t, uint32_t score, float, int32_t) {
    Release().calls.push_back("launch");
    Release().posted_scores.push_back(score);
}
void ReleaseShotCue(Guest&, int32_t) {}
// A fixed 1, so that the `boosted` argument the evaluation receives can be told from the log's
// initial 0.
uint32_t ReleaseBoosted(Guest&, uint32_t, uint32_t) { return 1; }

// Sets up slot 3 as a shooter with the ball and replaces the calls around the release with logging
// entries, leaving the order of calls, the roll and the hand-over of the ball to the real code.
class ShotReleaseTest : public test::SimMatchWorld {
  protected:
    ShotReleaseTest() : random_(base()) {
        Release() = {};
        Patch(sc::kEvaluatePlayerRecord, &TranslatedEntry<&ReleaseEvaluate>);
        Patch(sc::kComputeScaledFloatDelta, &TranslatedEntry<&ReleaseChance>);
        // A moment before the end of the period with the score level: every
        // shot of the side in possession is a catch-up chance.
        play_state()->clock = 1.0e-6f;
        Patch(sc::kPostHolderMatchEvents, &TranslatedEntry<&ReleasePost>);
        Patch(sc::kFireShotKindCue, &TranslatedEntry<&ReleaseShotCue>);
        Patch(sc::kCompareSideFloats, &TranslatedEntry<&ReleaseBoosted>);
        match()->attack_direction = 1.0f;
        play_state()->phase = 3;
        StoreF32(pd::kHeadingAxisPos, 100.0f);
        StoreF32(pd::kConst15C0, 0.5f);
        StoreF32(cd::kConstB528, 0.25f);
        team(0)->pad_count = 1;
        Pose(3)->position[0] = 6.0f;
        GiveBallToPlayer(guest(), ball(), shooter());
    }
    GuestPtr<Player> shooter() { return SlotPlayer(3); }
    GuestPtr<PlayerController> c() { return SlotController(3); }
    test::ScriptedRandom random_;
};

TEST_F(ShotReleaseTest, TimedStateReleasesInOrderWithItsTimingAndScale) {
    struct Case {
        const char* name;
        int32_t state;
        float air, state8;
        float timing, scale;
    };
    // Only the countdown belonging to the state is set, and it is the expected timing. State 8
    // expects 0.125 and 1.0, so swapped timing and scale arguments would show there.
    const Case cases[] = {
        {"state 6", 6, 0.25f, 0.0f, 0.25f, 0.25f},
        {"state 8", 8, 0.0f, 0.125f, 0.125f, 1.0f},
    };
    for (const Case& k : cases) {
        Release().calls.clear();
        Release().posted_scores.clear();
        // The release in the previous case took the ball away, so each case has to hand it back
        // first.
        GiveBallToPlayer(guest(), ball(), shooter());
        c()->state_word = k.state;
        c()->air_countdown = k.air;
        c()->state8_countdown = k.state8;
        random_.ResetCount();
        // The queued draw is above 99 on purpose: 149 counts as 49 only after reduction modulo
        // 100, and taken whole it would miss.
        random_.Queue({149});  // 49: below a chance of 50 percent
        ReleaseShot(guest(), shooter());
        EXPECT_EQ(Release().calls, (std::vector<std::string>{"evaluate", "chance", "launch"})) << k.name;
        EXPECT_EQ(Release().position, shooter()->position) << k.name;
        EXPECT_EQ(Release().rating, uint32_t(int32_t(shooter()->word88))) << k.name;
        EXPECT_EQ(Release().boosted, 1u) << k.name;
        EXPECT_EQ(Release().pads, 1u) << k.name;
        EXPECT_EQ(Release().mark_seen, kEvaluatedMark) << k.name;  // the chance reads the evaluation
        EXPECT_EQ(Release().timing, k.timing) << k.name;
        EXPECT_EQ(Release().scale, k.scale) << k.name;
        EXPECT_EQ(random_.draws(), 1) << k.name;
        EXPECT_EQ(float(ball()->roll_chance), 0.5f) << k.name;
        // The launch saw the roll it follows.
        EXPECT_EQ(Release().posted_scores, std::vector<uint32_t>{1}) << k.name;
        EXPECT_EQ(ball()->in_flight, 1) << k.name;
        EXPECT_EQ(shooter()->holds_ball, 0) << k.name;
        EXPECT_EQ(c()->holds_ball, 0) << k.name;
    }
}

TEST_F(ShotReleaseTest, NothingIsReleasedOutsideATimedShotState) {
    struct Case {
        int32_t state;
        float air, state8;
    };
    // The first two rows run only the other state's countdown, and the last two run both
    // countdowns in states that have no timed shot. The ball must stay put throughout, so it is
    // given only once, by the constructor.
    const Case cases[] = {{6, 0.0f, 1.0f}, {8, 1.0f, 0.0f}, {3, 1.0f, 1.0f}, {2, 1.0f, 1.0f}};
    for (const Case& k : cases) {
        c()->state_word = k.state;
        c()->air_countdown = k.air;
        c()->state8_countdown = k.state8;
        ReleaseShot(guest(), shooter());
        EXPECT_TRUE(Release().calls.empty()) << k.state;
        // A refused release must not use up a draw, since that would shift every later roll in the
        // sequence.
        EXPECT_EQ(random_.draws(), 0) << k.state;
        EXPECT_EQ(shooter()->holds_ball, 1) << k.state;
        EXPECT_EQ(int32_t(ball()->holder_slot), 3) << k.state;
    }
}

TEST_F(ShotReleaseTest, FixedTimingScalesTheChanceInAnyState) {
    // ReleaseShot refuses state 3 even with both countdowns running, so a launch from here shows
    // that the fixed variant doesn't look at the state.
    c()->state_word = 3;
    Release().chance = 0.75f;
    random_.Queue({37});  // 37 is below 37.5 but not below 75
    ReleaseShotFixedTiming(guest(), shooter());
    EXPECT_EQ(Release().calls, (std::vector<std::string>{"evaluate", "chance", "launch"}));
    EXPECT_EQ(Release().timing, 0.5f);
    EXPECT_EQ(Release().scale, 0.5f);
    // The chance call's result is halved once more before the roll: 0.75 * 0.5 = 0.375. The draw
    // of 37 succeeds only if the fraction of 37.5 is kept, as 37 is not below 37.
    EXPECT_EQ(float(ball()->roll_chance), 0.75f * 0.5f);
    EXPECT_EQ(ball()->roll_success, 1);
    EXPECT_EQ(shooter()->holds_ball, 0);
}

TEST_F(ShotReleaseTest, ShooterWithoutTheBallFlagStillShoots) {
    // The constructor gave the ball to the shooter, so the ball still names him as holder while
    // his own flag is down. The release must go ahead and leave both flags at 0. No draw is queued
    // because the roll's outcome isn't checked.
    shooter()->holds_ball = 0;
    c()->holds_ball = 1;
    c()->state_word = 6;
    c()->air_countdown = 0.25f;
    ReleaseShot(guest(), shooter());
    EXPECT_EQ(ball()->in_flight, 1);
    EXPECT_EQ(shooter()->holds_ball, 0);
    EXPECT_EQ(c()->holds_ball, 0);
}

}  // namespace
