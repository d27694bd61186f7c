// Each gated trigger fires its own cue; the few that do more do it in order.

#include "generated/default/presentation/cue_triggers.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/sound_cues.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "tests/presentation/feed_world.h"

namespace {

using namespace title;
namespace fd = title::feed_data;
using StartList = std::vector<test::CueStart>;

// Adds nothing to the feed world; it gives these tests a suite of their own.
class CueTriggers : public test::FeedWorld {};

TEST_F(CueTriggers, EachTriggerStartsItsOwnPrimaryCue) {
    struct Case {
        const char* trigger;
        // Triggers that need more than the guest don't fit this type, which is why the ranged one
        // is fired separately after the loop.
        void (*fire)(Guest&);
        uint32_t cue;
    };
    const Case cases[] = {
        {"FireMatchCue01", FireMatchCue01, fd::kMatchCue01Name},
        {"FireMatchCue02", FireMatchCue02, fd::kMatchCue02Name},
        {"FireLiveCue1", FireLiveCue1, fd::kLiveCue1Name},
        {"FireMatchCue03", FireMatchCue03, fd::kMatchCue03Name},
        {"FireMatchCue04", FireMatchCue04, fd::kMatchCue04Name},
        {"FireLiveCue2", FireLiveCue2, fd::kLiveCue2Name},
        {"FireMatchCue05", FireMatchCue05, fd::kMatchCue05Name},
        {"FireMatchCue10", FireMatchCue10, fd::kMatchCue10Name},
        {"FireMatchCue11", FireMatchCue11, fd::kMatchCue11Name},
        {"FireMatchCue06", FireMatchCue06, fd::kMatchCue06Name},
        {"FireMatchCue07", FireMatchCue07, fd::kMatchCue07Name},
        {"FireFixedMatchCue", FireFixedMatchCue, fd::kFixedMatchCueName},
        {"FireLiveCue4", FireLiveCue4, fd::kLiveCue4Name},
        {"FireMatchCue08", FireMatchCue08, fd::kMatchCue08Name},
        {"FireMatchCueDelegated", FireMatchCueDelegated, fd::kChanceCueName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        // Drops what the previous trigger recorded; otherwise the starts would pile up and the
        // comparison with a single cue would fail.
        ResetFeed();
        c.fire(guest());
        EXPECT_EQ(Starts(), StartList{Primary(c.cue)});
        // A plain trigger leaves the group levels alone, unlike the fading triggers tested further
        // down.
        EXPECT_TRUE(test::FeedRecorder().fades.empty());
    }
    ResetFeed();
    FireMatchCueRanged(guest(), 2, 3.0f);
    EXPECT_EQ(Starts(), StartList{Primary(fd::kRangedCueName)});
}

TEST_F(CueTriggers, MatchCue09GoesToTheSecondaryBankInGroupOne) {
    FireMatchCue09(guest());
    // Both the bank and the group key differ from a plain trigger's, so each is spelled out here.
    EXPECT_EQ(Starts(), StartList{Secondary(fd::kMatchCue09Name, 0xF0010001)});
}

TEST_F(CueTriggers, ThePairStartsItsTwoCuesInOrder) {
    FireMatchCuePair(guest());
    // The vectors are compared element by element, so swapping the two cues would fail.
    EXPECT_EQ(Starts(), (StartList{Primary(fd::kPairFirstCueName), Primary(fd::kPairSecondCueName)}));
}

TEST_F(CueTriggers, MatchCue08DoesNotTouchTheCooldown) {
    // Fired twice in a row on purpose: if this trigger set or obeyed the cooldown, the second call
    // would start nothing. FireMoodCue can start the same cue but does obey it.
    FireMatchCue08(guest());
    FireMatchCue08(guest());
    EXPECT_EQ(Starts().size(), 2u);
    EXPECT_EQ(LoadF32(fd::kCooldownCueTimer), 0.0f);
}

TEST_F(CueTriggers, GroupsStartFadingOutBeforeTheCueStarts) {
    struct Case {
        const char* trigger;
        // A lambda without captures converts to this pointer type, which lets the trigger that
        // takes a cue name share the table with the plain one.
        void (*fire)(Guest&);
        uint32_t cue;
    };
    const Case cases[] = {
        {"FireMatchCueWithGroup", FireMatchCueWithGroup, fd::kGroupFadeCueName},
        {"FireNamedCueWithFade",
         [](Guest& g) { FireNamedCueWithFade(g, GuestPtr<char>(fd::kMatchCue07Name)); }, fd::kMatchCue07Name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        ResetFeed();
        c.fire(guest());
        // The second value is the level: 0 takes both groups down, while the mood cue's fades use
        // 1 to bring them back. The order of the two groups is checked as well.
        const std::vector<test::GroupFade> fades = {{0xF0010001, 0.0f, 1.0f, 0}, {0xF0010002, 0.0f, 1.0f, 0}};
        EXPECT_EQ(test::FeedRecorder().fades, fades);
        EXPECT_EQ(Starts(), StartList{Primary(c.cue)});
    }
}

TEST_F(CueTriggers, MoodCueFiresTheCooldownCueThenHoldsTheMoodAndFadesIn) {
    // The cooldown timer is at zero here, so the cue starts in addition to the mood change and the
    // fades.
    FireMoodCue(guest());
    EXPECT_EQ(Starts(), StartList{Primary(fd::kMatchCue08Name)});
    EXPECT_EQ(Load32(fd::kPresentationMood), 2u);
    const std::vector<test::GroupFade> fades = {{0xF0010001, 1.0f, 1.0f, 1}, {0xF0010002, 1.0f, 1.0f, 1}};
    EXPECT_EQ(test::FeedRecorder().fades, fades);
}

TEST_F(CueTriggers, MoodCueDuringACooldownFiresNothingYetSetsTheMoodAndFadesIn) {
    // Any time left on the cooldown holds back the cue, but not the mood or the fades. A change
    // that returns early during a cooldown would break this.
    StoreF32(fd::kCooldownCueTimer, 0.5f);
    FireMoodCue(guest());
    EXPECT_TRUE(Starts().empty());
    EXPECT_EQ(Load32(fd::kPresentationMood), 2u);
    // Asserted because the lines below index both fades.
    ASSERT_EQ(test::FeedRecorder().fades.size(), 2u);
    EXPECT_EQ(test::FeedRecorder().fades[0].group_key, 0xF0010001u);
    EXPECT_EQ(test::FeedRecorder().fades[0].level, 1.0f);
    EXPECT_EQ(test::FeedRecorder().fades[1].group_key, 0xF0010002u);
}

TEST_F(CueTriggers, GuestEntriesReachTheirTriggers) {
    // Gameplay fires the triggers through their guest entries.
    struct Case {
        // A guest address, as used by guest code for an indirect call. Each must lead to the same
        // trigger as the native name does.
        uint32_t entry;
        uint32_t cue;
    };
    const Case cases[] = {
        {0x820da6c0, fd::kMatchCue01Name},   {0x820da718, fd::kRangedCueName},
        {0x820da798, fd::kMatchCue02Name},   {0x820da8c0, fd::kLiveCue1Name},
        {0x820da918, fd::kMatchCue03Name},   {0x820da970, fd::kMatchCue04Name},
        {0x820da9c8, fd::kPairFirstCueName}, {0x820daa28, fd::kLiveCue2Name},
        {0x820daa80, fd::kMatchCue05Name},   {0x820daad8, fd::kMatchCue11Name},
        {0x820dab30, fd::kMatchCue10Name},   {0x820dab88, fd::kHeldEventCueName},
        {0x820dabf0, fd::kChanceCueName},    {0x820dad48, fd::kLiveCue3Name},
        {0x820dadc8, fd::kMatchCue06Name},   {0x820daf98, fd::kMatchCue07Name},
        {0x820db0c0, fd::kLiveCue4Name},     {0x820db118, fd::kMatchCue08Name},
        {0x820db218, fd::kGroupFadeCueName}, {0x820db278, fd::kMatchCue08Name},
        {0x820db2d8, fd::kChanceCueName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.entry);
        ResetFeed();
        // r3 carries the first integer argument, and 100 makes the chance pass. It is set again on
        // each pass because a call may overwrite the register.
        ctx().r3.u64 = 100;  // the chance entry's percent
        CallIndirect(ctx(), base(), c.entry);
        // Calling front() on an empty vector is undefined, so a silent entry must stop the test
        // here.
        ASSERT_FALSE(Starts().empty());
        // Just the first cue is compared, since some entries start more than one; the pair, for
        // example, starts two.
        EXPECT_EQ(Starts().front(), Primary(c.cue));
    }
    ResetFeed();
    // This entry takes a cue name, so it can't go through the loop, which sets nothing but r3.
    CallGuest(guest(), 0x820db328, GuestPtr<char>(fd::kMatchCue07Name));
    EXPECT_EQ(Starts(), StartList{Primary(fd::kMatchCue07Name)});
    ResetFeed();
    // With a chance of 100 and a delay of 0 the delayed cue starts within the call itself, so
    // there is no need to advance a timer.
    CallGuest(guest(), 0x820dbb70, int32_t(100), 0.0f);
    EXPECT_EQ(Starts(), StartList{Primary(fd::kDelayedCueName)});
    ResetFeed();
    CallGuest(guest(), 0x820da3c8);
    // This entry is checked by its fades, one for each of the two groups, and not by a cue.
    EXPECT_EQ(test::FeedRecorder().fades.size(), 2u);
}

}  // namespace
