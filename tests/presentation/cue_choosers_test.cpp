// The announcement table and the level, period and clock driven choosers.

#include "generated/default/presentation/cue_choosers.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "generated/default/presentation/feed_data.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "tests/presentation/feed_world.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_game/demo_game.h"

namespace {

using namespace title;
namespace fd = title::feed_data;
using StartList = std::vector<test::CueStart>;

// The tests set the inputs a chooser reads (level test, period, clock, gate), fire it, and compare
// the recorded cue starts with an expected list, in order.
class CueChoosers : public test::FeedWorld {
  protected:
    void SetPeriod(int32_t period, float clock) {
        play_state->period = period;
        play_state->clock = clock;
    }
    // Read from guest memory, so the cases can give the clock as an offset and don't depend on the
    // threshold's value.
    float LateThreshold() const { return LoadF32(fd::kLateClockThreshold); }
};

TEST_F(CueChoosers, AnnouncementsFollowTheCodeTable) {
    struct Case {
        int32_t code;
        int32_t cue;    // announcement cue, 0 for none
        int32_t panel;  // panel, 0 for none
    };
    // Codes 1 to 3 have a cue but no panel, and 12 shares the cue and panel of 7. Codes 0, 4 and 5
    // and those outside the table, negative ones included, must do nothing.
    const Case cases[] = {{-1, 0, 0},   {0, 0, 0},  {1, 1, 0},    {2, 2, 0},  {3, 3, 0},        {4, 0, 0},
                          {5, 0, 0},    {6, 6, 6},  {7, 7, 7},    {8, 8, 8},  {9, 9, 9},        {10, 10, 10},
                          {11, 11, 11}, {12, 7, 7}, {13, 13, 13}, {14, 0, 0}, {INT32_MIN, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        ResetFeed();
        FireMatchCueFromTable(guest(), c.code);
        const StartList expected =
            c.cue == 0 ? StartList{} : StartList{Primary(fd::AnnouncementCueName(uint32_t(c.cue)))};
        EXPECT_EQ(Starts(), expected);
        const auto& panels = test::FeedRecorder().panels;
        if (c.panel == 0) {
            EXPECT_TRUE(panels.empty());
            // The checks below index the first panel, so cases without one leave here.
            continue;
        }
        ASSERT_EQ(panels.size(), 1u);
        EXPECT_EQ(panels[0].panel, "HUD_PANEL_" + std::to_string(c.panel)) << "a wide key";
        EXPECT_EQ(panels[0].manager, ui_manager);
        // starts_before is the number of cues already started when the panel appeared; 1 puts the
        // panel after its cue.
        EXPECT_EQ(panels[0].starts_before, 1u) << "the panel shows after the cue";
    }
}

TEST_F(CueChoosers, LevelStateSecondCueFollowsLevelPeriodAndClock) {
    struct Case {
        bool level;
        int32_t period;
        float clock_offset;  // from the late-clock threshold
        uint32_t second;
    };
    // The level test wins over the rest: period 5 with an early clock still gives the high cue.
    // Without it, period 3 or later gives the late cue whatever the clock says, and in period 2
    // the clock must be strictly under the threshold: offset -0.5 is late, 0.0 is early.
    const Case cases[] = {
        {true, 0, 100.0f, fd::kHighLevelCueName}, {true, 5, -10.0f, fd::kHighLevelCueName},
        {false, 3, 500.0f, fd::kLateCueName},     {false, 4, 0.0f, fd::kLateCueName},
        {false, 2, -0.5f, fd::kLateCueName},      {false, 2, 0.0f, fd::kEarlyCueName},
        {false, 0, 100.0f, fd::kEarlyCueName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " period " + std::to_string(c.period) + " clock " +
                     std::to_string(c.clock_offset));
        ResetFeed();
        SetLevelTest(c.level);
        SetPeriod(c.period, LateThreshold() + c.clock_offset);
        FireLevelStateCue(guest());
        // The first cue is the same in each case; just the second one depends on the inputs.
        EXPECT_EQ(Starts(), (StartList{Primary(fd::kLevelStateCueName, 0xF0010002), Secondary(c.second)}));
    }
}

TEST_F(CueChoosers, LevelStateOutsideAMatchChoosesTheEarlyCue) {
    // The arguments are mode, whether there is a match, and whether the step is live. With no
    // match, the choice falls to the early cue.
    SetGate(0, false, true);
    FireLevelStateCue(guest());
    EXPECT_EQ(Starts(),
              (StartList{Primary(fd::kLevelStateCueName, 0xF0010002), Secondary(fd::kEarlyCueName)}));
}

TEST_F(CueChoosers, LevelCueFiresTheLevelPairOnlyWhileTheLevelTestHolds) {
    SetLevelTest(true);
    FireLevelCue(guest());
    EXPECT_EQ(Starts(), (StartList{Primary(fd::kLevelCueName), Secondary(fd::kHighLevelCueName)}));

    ResetFeed();
    SetLevelTest(false);
    // With the level test off, the same call gives the level state pair instead. The clock is 1.0
    // under the threshold, so the second cue is the late one.
    SetPeriod(1, LateThreshold() - 1.0f);
    FireLevelCue(guest());
    EXPECT_EQ(Starts(),
              (StartList{Primary(fd::kLevelStateCueName, 0xF0010002), Secondary(fd::kLateCueName)}));

    ResetFeed();
    FireLevelStateCueIfLive(guest());
    // Just the number of starts is checked, so it doesn't matter which second cue was chosen.
    EXPECT_EQ(Starts().size(), 2u);
}

TEST_F(CueChoosers, LevelChangeCueByKindChanceAndSchedule) {
    struct Case {
        int32_t kind;
        int32_t percent;
        uint32_t schedule;
        int32_t result;
        uint32_t cue;  // 0: none
        bool scheduled;
    };
    // A percent of -1 can't pass the chance, so that case gives result 0 and leaves the timer
    // alone although it asks for a schedule; 100 must pass. Kinds 1 and 5 share the general cue.
    // The schedule 0x100 isn't zero, but its low byte is, and the timer is expected to stay at 0.
    const Case cases[] = {
        {5, 100, 0, 1, fd::kGeneralChangeCueName, false}, {2, -1, 1, 0, 0, false},
        {2, 100, 1, 1, fd::kKind2ChangeCueName, true},    {3, 100, 0x100, 1, fd::kKind3ChangeCueName, false},
        {1, 100, 0, 1, fd::kGeneralChangeCueName, false},
    };
    // A fixed seed makes the chance draws the same on each run.
    crt::Srand(21);
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " percent " + std::to_string(c.percent));
        ResetFeed();
        EXPECT_EQ(FireLevelChangeCue(guest(), c.kind, c.percent, c.schedule), c.result);
        EXPECT_EQ(Starts(), c.cue == 0 ? StartList{} : StartList{Primary(c.cue)});
        // The kind 3 case follows the one that sets the timer, so the 0 it expects also needs the
        // timer not to carry over between cases.
        EXPECT_EQ(LoadF32(fd::kDelayedCueTimer), c.scheduled ? LoadF32(fd::kLevelChangeDelay) : 0.0f);
    }
}

TEST_F(CueChoosers, GuestEntriesReachTheLevelChoosers) {
    SetLevelTest(true);
    CallGuest(guest(), 0x820dbd40);
    EXPECT_EQ(Starts(), (StartList{Primary(fd::kLevelCueName), Secondary(fd::kHighLevelCueName)}));
    ResetFeed();
    // The casts fix the argument types that CallGuest passes on. Kind 7 has no cue of its own and
    // gets the general one.
    EXPECT_EQ(CallGuest<int32_t>(guest(), 0x820dbdc0, int32_t(7), int32_t(100), int32_t(0)), 1);
    EXPECT_EQ(Starts(), StartList{Primary(fd::kGeneralChangeCueName)});
}

// Every panel the table can show has a text in the demo folder's string
// table: the overlay says the key's text, and a key without one shows nothing.
TEST_F(CueChoosers, EachPanelHasATextInTheDemoFolder) {
    const test::TempDir folder;
    demo_game::WriteDemoGame(folder.path());
    const std::string table = test::TempDir::Read(folder / "ui" / "frontend.str");
    // These are the panels from the code table. Code 12 is left out because it shows panel 7.
    for (uint32_t code : {6u, 7u, 8u, 9u, 10u, 11u, 13u}) {
        const std::string key = WideName(fd::AnnouncementPanelName(code));
        ASSERT_EQ(key, "HUD_PANEL_" + std::to_string(code));
        // The key must start a line, and the " = " after it keeps HUD_PANEL_1 from matching
        // HUD_PANEL_10. At least one character is needed between the quotes, so an empty text
        // fails.
        const std::regex line("(^|\\n)" + key + " = \"[^\"]+\"");
        EXPECT_TRUE(std::regex_search(table, line)) << key;
    }
}

}  // namespace
