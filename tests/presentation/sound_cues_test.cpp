// Cue starts in the two banks, the group fades and the chance, cooldown,
// delay and held variants.

#include "generated/default/presentation/sound_cues.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/presentation/feed_data.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "tests/presentation/feed_world.h"

namespace {

using namespace title;
namespace fd = title::feed_data;
using StartList = std::vector<test::CueStart>;

class SoundCues : public test::FeedWorld {
  protected:
    GuestPtr<char> Cue(uint32_t name) { return GuestPtr<char>(name); }
    // The draws a fresh generator seeded with `seed` gives.
    static std::vector<int32_t> Draws(uint32_t seed, int n) {
        // Seeds the generator, records the draws and seeds it again, so the code under test sees
        // the same sequence from its start. The generator is shared, so nothing else may draw in
        // between.
        crt::Srand(seed);
        std::vector<int32_t> draws;
        for (int i = 0; i < n; ++i) draws.push_back(crt::Rand());
        crt::Srand(seed);
        return draws;
    }
};

TEST_F(SoundCues, EachStarterUsesItsBankAndGroupKey) {
    // A key of 0 means that the cue is started outside any group; the other two starters each tie
    // their cue to one of the groups that FadeCueGroups moves.
    struct Case {
        const char* starter;
        void (*fire)(Guest&, GuestPtr<char>);
        uint32_t name;
        bool secondary;
        uint32_t key;
    };
    const Case cases[] = {
        {"FireNamedCue", FireNamedCue, fd::kMatchCue02Name, false, 0},
        {"FireSecondaryCue", FireSecondaryCue, fd::kLateCueName, true, 0xF0010001},
        {"FirePrimaryGroupCue", FirePrimaryGroupCue, fd::kMatchCue02Name, false, 0xF0010002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starter);
        // The recorded starts are cleared for each case, so every comparison expects a list of
        // exactly one.
        ResetFeed();
        c.fire(guest(), Cue(c.name));
        EXPECT_EQ(Starts(), StartList{c.secondary ? Secondary(c.name, c.key) : Primary(c.name, c.key)});
    }
}

// Nothing merges or suppresses repeated starts. The two entries name the same cue and differ only
// in the group key.
TEST_F(SoundCues, TheSameCueFiredTwiceStartsTwoInstances) {
    FireNamedCue(guest(), Cue(fd::kMatchCue02Name));
    FirePrimaryGroupCue(guest(), Cue(fd::kMatchCue02Name));
    EXPECT_EQ(Starts(), (StartList{Primary(fd::kMatchCue02Name), Primary(fd::kMatchCue02Name, 0xF0010002)}));
}

TEST_F(SoundCues, ANameMissingFromItsBankStartsNothingAndIsReported) {
    ClearReports();
    FireNamedCue(guest(), GuestPtr<char>(GuestText("no_such_cue")));
    EXPECT_TRUE(Starts().empty());
    EXPECT_GT(ReportCount(), 0u);
    // A primary cue is not in the secondary bank.
    FireSecondaryCue(guest(), Cue(fd::kMatchCue02Name));
    EXPECT_TRUE(Starts().empty());
    // A negative index handed straight to a starter starts nothing either.
    ClearReports();
    // The index starters are called directly here, past the name lookup, so they have to reject a
    // negative index themselves, with one report each.
    StartSecondaryCue(guest(), -1);
    StartPrimaryGroupCue(guest(), -1);
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(ReportCount(), 2u);
}

// A nonzero flag fades the groups to 0 and a zero flag brings them back to 1. The order within
// each pair is fixed, with 0xF0010001 before 0xF0010002 in both directions.
TEST_F(SoundCues, FadingOutThenBackMovesGroupOneFirstEachTime) {
    FadeCueGroups(guest(), 1);
    FadeCueGroups(guest(), 0);
    const std::vector<test::GroupFade> expected = {{0xF0010001, 0.0f, 1.0f, 0},
                                                   {0xF0010002, 0.0f, 1.0f, 0},
                                                   {0xF0010001, 1.0f, 1.0f, 0},
                                                   {0xF0010002, 1.0f, 1.0f, 0}};
    EXPECT_EQ(test::FeedRecorder().fades, expected);
    // Only the low byte of the flag counts.
    test::FeedRecorder().fades.clear();
    // The low byte of 0x100 is 0, so this counts as a zero flag and fades the groups in to 1.
    FadeCueGroups(guest(), 0x100);
    EXPECT_EQ(test::FeedRecorder().fades[0].level, 1.0f);
}

TEST_F(SoundCues, RestoreCueGroupsFadesBothGroupsIn) {
    RestoreCueGroups(guest());
    // Stops the test if a fade is missing, since the next line indexes the list.
    ASSERT_EQ(test::FeedRecorder().fades.size(), 2u);
    EXPECT_EQ(test::FeedRecorder().fades[0].level, 1.0f);
}

// The draw is taken modulo 100, so it lies in 0..99 and a percent of 100 always fires. Because
// equality fires too, a percent of 0 still does so on a draw of 0, and only a negative one rules
// the cue out.
TEST_F(SoundCues, ChanceCueFiresWhenTheDrawIsAtMostThePercent) {
    crt::Srand(7);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(FireChanceCue(guest(), 100), 1);
    EXPECT_EQ(Starts().size(), 200u);
    EXPECT_EQ(Starts().front(), Primary(fd::kChanceCueName));
    ResetFeed();
    for (int i = 0; i < 200; ++i) EXPECT_EQ(FireChanceCue(guest(), -1), 0);
    EXPECT_TRUE(Starts().empty());

    // At the boundary: a draw equal to the percent fires, one above does not.
    const int32_t draw = Draws(99, 1)[0] % 100;
    EXPECT_EQ(FireChanceCue(guest(), draw), 1);
    // The call above used up the draw, so the generator is seeded again to give the same one.
    // Should the draw be 0, the percent becomes -1, which still does not fire.
    crt::Srand(99);
    EXPECT_EQ(FireChanceCue(guest(), draw - 1), 0);
}

TEST_F(SoundCues, CooldownCueFiresOnceUntilItsTimerRunsOut) {
    FireCooldownCue(guest());
    FireCooldownCue(guest());
    EXPECT_EQ(Starts(), StartList{Primary(fd::kMatchCue08Name)});
    // The second call neither fired nor changed the timer, which still holds the full cooldown.
    EXPECT_EQ(LoadF32(fd::kCooldownCueTimer), LoadF32(fd::kCueCooldown));
    // Firing does not run the timer down, so the test sets it by hand. A timer at exactly 0 counts
    // as run out.
    StoreF32(fd::kCooldownCueTimer, 0.0f);
    FireCooldownCue(guest());
    EXPECT_EQ(Starts().size(), 2u);
}

TEST_F(SoundCues, LiveCue3WaitsASecondBetweenFirings) {
    FireLiveCue3(guest());
    FireLiveCue3(guest());
    EXPECT_EQ(Starts(), StartList{Primary(fd::kLiveCue3Name)});
    EXPECT_EQ(LoadF32(fd::kSecondCooldownTimer), 1.0f);
    // A timer that has gone slightly below 0, as subtracting frame times can leave it, must also
    // allow the next firing.
    StoreF32(fd::kSecondCooldownTimer, -0.01f);
    FireLiveCue3(guest());
    EXPECT_EQ(Starts().size(), 2u);
}

TEST_F(SoundCues, HeldEventCueFiresThenHoldsItsTimer) {
    FireHeldEventCue(guest());
    EXPECT_EQ(Starts(), StartList{Primary(fd::kHeldEventCueName)});
    // The cue starts at once and the hold time is set afterwards or alongside it; the hold does
    // not delay this first start.
    EXPECT_EQ(LoadF32(fd::kHeldEventTimer), LoadF32(fd::kHeldEventHoldTime));
}

TEST_F(SoundCues, ZeroDelayFiresTheDelayedCueAtOnce) {
    crt::Srand(3);
    ScheduleDelayedCue(guest(), 100, 0.0f);
    EXPECT_EQ(Starts(), StartList{Primary(fd::kDelayedCueName)});
    // The timer stays at 0, so an immediate firing leaves nothing pending that could fire a second
    // time.
    EXPECT_EQ(LoadF32(fd::kDelayedCueTimer), 0.0f);
}

TEST_F(SoundCues, APositiveDelayWaitsAndAPendingOneIsNeverReplacedNorDrawnFor) {
    // Two draws are recorded: the first is used by the one call that is accepted, and the second
    // must still be the next one at the end of the test.
    const std::vector<int32_t> draws = Draws(11, 2);
    ScheduleDelayedCue(guest(), 100, 2.5f);
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(LoadF32(fd::kDelayedCueTimer), 2.5f);
    // With nothing pending, a delay of 0 would fire at once. Here the 2.5 s already waiting blocks
    // it, and the later 7.0 as well.
    ScheduleDelayedCue(guest(), 100, 0.0f);
    ScheduleDelayedCue(guest(), 100, 7.0f);
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(LoadF32(fd::kDelayedCueTimer), 2.5f);
    // Only the first call drew.
    EXPECT_EQ(crt::Rand(), draws[1]);
}

TEST_F(SoundCues, ANegativeDelayDrawsAMultipleOfTheDelayStep) {
    // The first draw decides the chance and the second picks the delay, so the order of the two
    // matters.
    const std::vector<int32_t> draws = Draws(5, 2);
    ScheduleDelayedCue(guest(), 100, -1.0f);
    EXPECT_TRUE(Starts().empty());
    // The second draw modulo 30 gives 0 to 29 delay steps; the size of the negative argument plays
    // no part.
    EXPECT_EQ(LoadF32(fd::kDelayedCueTimer), LoadF32(fd::kDelayStep) * float(draws[1] % 30));
}

// A percent of -1 fails for any draw, so neither the immediate nor the delayed form may start the
// cue or set the timer.
TEST_F(SoundCues, AFailedChanceSchedulesNothing) {
    ScheduleDelayedCue(guest(), -1, 0.0f);
    ScheduleDelayedCue(guest(), -1, 3.0f);
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(LoadF32(fd::kDelayedCueTimer), 0.0f);
}

}  // namespace
