// The score summary over fixture records: who won for the schedule, what it
// records in the selected team's schedule, its texts, and how it continues
// offline and online.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/app/achievements.h"
#include "generated/default/app/app_system_events.h"
#include "generated/default/app/match_event_sink.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/menus/menu_scene11.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/menu_scene17.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/progress_storage.h"
#include "generated/default/ui/ui_input_data.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/users/game_pad.h"
#include "runtime/cpu/function_table.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;

// Serves as the team's id and also as the index into the group record table and the schedule
// records.
constexpr int32_t kSelectedTeam = 4;

// What the replacement functions below were asked to do. They only count or note their arguments,
// so no save starts and no achievement is queued. An achievement entry is the user index followed
// by the achievement id.
struct SummaryCalls {
    int saves = 0;
    int collects = 0;
    int sink_resets = 0;
    std::vector<std::pair<int32_t, int32_t>> achievements;
};
SummaryCalls g_summary;

void SummarySave(Guest&, uint32_t, uint8_t) { ++g_summary.saves; }
void SummaryAchievement(Guest&, int32_t user, int32_t id) { g_summary.achievements.emplace_back(user, id); }
void SummaryCollect(Guest&) { ++g_summary.collects; }
void SummarySinkReset(Guest&, uint32_t) { ++g_summary.sink_resets; }
std::vector<uint32_t> g_summary_refreshes;
std::vector<std::pair<uint32_t, uint8_t>> g_summary_run_bytes;
void SummaryRefresh(Guest&, uint32_t, uint32_t mode) { g_summary_refreshes.push_back(mode); }
void SummaryRunByte(Guest&, uint32_t object, uint8_t value) {
    g_summary_run_bytes.emplace_back(object, value);
}

// Sets up a finished state that a summary can open on: two teams, two local players, schedule mode
// and a schedule record. Tests change single fields before OpenSummary, because the scene works
// out the result while it opens.
class ScoreSummaryTest : public test::SceneKit {
  protected:
    ScoreSummaryTest() {
        g_summary = {};
        g_summary_refreshes.clear();
        g_summary_run_bytes.clear();
        // TranslatedEntry adapts a typed function to the form the function table holds, so the
        // replacements can take ordinary arguments.
        Replace(GuestAddressOf<&SetObjectByte64>(), &TranslatedEntry<&SummaryRunByte>);
        Replace(GuestAddressOf<&StartProgressSaveThread>(), &TranslatedEntry<&SummarySave>);
        Replace(GuestAddressOf<&QueueUserAchievement>(), &TranslatedEntry<&SummaryAchievement>);
        Replace(GuestAddressOf<&CollectSessionMembers>(), &TranslatedEntry<&SummaryCollect>);
        Replace(GuestAddressOf<&ResetFloat48ToDefault>(), &TranslatedEntry<&SummarySinkReset>);
        Replace(GuestAddressOf<&RefreshUserSlotsFromUi>(), &TranslatedEntry<&SummaryRefresh>);
        // Tests find these elements by id. The named frames of Countdown, 0 and 10, are the range
        // the online test expects to be played.
        WriteScene("summary.scn",
                   "MenuScene17 summary rect=0,0,640,480\n"
                   "  Text TeamA rect=0,0,100,20\n"
                   "  Text TeamB rect=0,20,100,20\n"
                   "  RangeControl Period rect=0,40,100,20\n"
                   "  RangeControl ScoreA rect=0,60,40,20\n"
                   "  RangeControl ScoreAShadow rect=0,80,40,20\n"
                   "  RangeControl ScoreB rect=50,60,40,20\n"
                   "  RangeControl ScoreBShadow rect=50,80,40,20\n"
                   "  RangeControl Heading rect=0,100,100,20\n"
                   "  RangeControl HeadingShadow rect=0,120,100,20\n"
                   "  Button Continue rect=0,200,100,40\n"
                   "  Element Countdown rect=0,300,20,20 timeline=20 frames=count:0,count_end:10\n");
        WriteScene("featured.scn", "TestScene followup\n");
        WriteScene("base.scn", "Scene base\n");
        WriteStringTable({{"SUMMARY_FINAL", "Final"},
                          {"SUMMARY_BREAK", "Half time"},
                          {"PERIOD_1", "Q1"},
                          {"PERIOD_2", "Q2"},
                          {"PERIOD_3", "Q3"},
                          {"PERIOD_4", "Q4"},
                          {"PERIOD_EXTRA", "OT"}});
        manager_ = GetUiManager(guest());
        for (int32_t id : {kSelectedTeam, 7}) {
            auto team = New<RosterTeam>();
            team->id = id;
            const std::u16string name = id == kSelectedTeam ? u"Ravens" : u"Hawks";
            for (size_t c = 0; c < name.size(); ++c) team->name[uint32_t(c)] = name[c];
            // The table holds one 32-bit address per id, so team 4 sits at byte 16 and team 7 at
            // byte 28.
            Store32(kGroupRecordTable + 4 * uint32_t(id), team.address());
        }
        SideTeamRecord(*manager_, 0) = Load32(kGroupRecordTable + 4 * kSelectedTeam);
        SideTeamRecord(*manager_, 1) = Load32(kGroupRecordTable + 4 * 7);
        side_a_ = Alloc(4);
        side_b_ = Alloc(4);
        SideControlPtr(*manager_, 0) = side_a_;
        SideControlPtr(*manager_, 1) = side_b_;
        // Each word says which side a local player is on: 0 for the first, 1 for the second, 2 for
        // neither. By default player one is on the first side and player two on none.
        Store32(side_a_, 0);
        Store32(side_b_, 2);
        // Not zero, so that an achievement noted for user 2 cannot come from a default value.
        ActiveUserIndex(*manager_) = 2;
        SecondUserIndex(*manager_) = kNoController;
        ScheduleModeFlag(*manager_) = 1;
        SelectedItemIndex(*manager_) = kSelectedTeam;
        // A record the manager already has is kept, which is why the fields the tests rely on are
        // set again below.
        if (ScheduleRecords(*manager_)[kSelectedTeam] == 0u)
            ScheduleRecords(*manager_)[kSelectedTeam] = New<ScheduleRecord>().address();
        schedule_ = GuestPtr<ScheduleRecord>(ScheduleRecords(*manager_)[kSelectedTeam]);
        // A different opponent for each game shows which one was chosen: 128 can only be game 28.
        for (int32_t i = 0; i < int32_t(kScheduleGames); ++i) schedule_->others[i] = 100 + i;
        schedule_->flags[kScheduleCompleted] = 0;
        GetSceneSideRecord()->replay_pick = 0;
        // The scene that a summary is navigated from, and that it goes back to online.
        base_ = Open("base.scn");
        Show(base_);
    }
    ~ScoreSummaryTest() override {
        // Undoes SetOnline, so that the next test starts offline.
        OnlineManagerPtr(GetOnlineManager(guest()))->state = 0;
        // Goes backwards so that, if one address was replaced twice, the function put back last is
        // the original.
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    // Keeps the function that was there before, for the destructor to restore.
    void Replace(uint32_t address, PPCFunc* fake) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }

    // Opened without its transitions; `navigate` moves the front end from the base scene to it.
    GuestPtr<MenuScene17Object> OpenSummary(int32_t first, int32_t second, int32_t period, bool over,
                                            bool navigate = false) {
        auto record = New<SummaryRecord>();
        record->first_score = first;
        record->second_score = second;
        record->period = period;
        record->match_over = over ? 1 : 0;
        // The record is handed over as the scene's creation data; scores, period and match end all
        // come from it.
        scene_ = Open("summary.scn", record.address());
        EXPECT_NE(scene_, 0u);
        if (navigate) xui::UiNavigateForward(guest(), base_, 0, scene_, kAnyUser);
        // Removes the entries made by opening and navigating, so a test sees only what it causes
        // itself.
        xui::ClearLogs();
        return GuestPtr<MenuScene17Object>(ObjectOf(scene_));
    }
    std::string TextOf(const char* id) { return State(Element(scene_, id)).text; }
    uint32_t FollowUp() { return SceneHandle(guest(), SceneHandleName::kSummaryFollowUp); }
    // The two bytes the follow-up scene was created with.
    std::pair<uint8_t, uint8_t> FollowUpBytes() {
        // The first word of an init message is the address of the creation block. Messages without
        // one are passed over, and only the follow-up scene's own message counts.
        for (const test::SeenMessage& m : Seen())
            if (m.element == FollowUp() && m.id == xui::kMsgInit && !m.words.empty() && m.words[0] != 0)
                return {Load8(m.words[0]), Load8(m.words[0] + 1)};
        ADD_FAILURE() << "no creation block";
        // Neither byte can match an expected 0 or 1, so a comparison with this result fails as
        // well.
        return {0xFF, 0xFF};
    }
    void SetOnline() { OnlineManagerPtr(GetOnlineManager(guest()))->state = 1; }

    GuestPtr<UiManager> manager_;
    GuestPtr<ScheduleRecord> schedule_;
    uint32_t side_a_ = 0;
    uint32_t side_b_ = 0;
    uint32_t base_ = 0;
    uint32_t scene_ = 0;
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

// A local win needs schedule mode, a finished match and a local player on the winning side. The
// scores are then ordered by winner: at 60 to 75 with player one on side 1, the winning score is
// 75 and the losing one 60.
TEST_F(ScoreSummaryTest, TheWinnerRuleDecidesWhetherALocalPlayerWonAndWithWhichScores) {
    struct Case {
        const char* what;
        int32_t first, second;
        uint32_t a, b;
        bool schedule, over;
        uint8_t local;
        int32_t winning, losing;
    } cases[] = {
        {"a tie counts for the second side", 70, 70, 0, 2, true, true, 0, 0, 0},
        {"tie, a player on side 1", 70, 70, 2, 1, true, true, 1, 70, 70},
        {"first side wins for player one", 80, 70, 0, 2, true, true, 1, 80, 70},
        {"first side wins for player two", 80, 70, 1, 0, true, true, 1, 80, 70},
        {"second side wins for player one", 60, 75, 1, 2, true, true, 1, 75, 60},
        {"first side wins, nobody on it", 80, 70, 1, 1, true, true, 0, 0, 0},
        {"not in schedule mode", 80, 70, 0, 2, false, true, 0, 0, 0},
        {"between periods", 80, 70, 0, 2, true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store32(side_a_, c.a);
        Store32(side_b_, c.b);
        ScheduleModeFlag(*manager_) = c.schedule ? 1 : 0;
        // Opened after the sides and the mode are set, since the result is checked straight after
        // opening, before any message is sent.
        GuestPtr<MenuScene17Object> summary = OpenSummary(c.first, c.second, 3, c.over);
        EXPECT_EQ(summary->local_side_won, c.local);
        // The comparison is strict, so 70 to 70 goes to the second side.
        EXPECT_EQ(summary->first_side_won, c.first > c.second ? 1 : 0);
        // Without a local win the two scores are not part of the rule and stay unchecked.
        if (c.local) {
            EXPECT_EQ(summary->winning_score, c.winning);
            EXPECT_EQ(summary->losing_score, c.losing);
        }
        // Nothing is recorded for a result no local player won.
        schedule_->position = 3;
        Send(scene_, xui::kMsgTransitionEnd, {1});
        // A recorded win moves the position from 3 to 4.
        EXPECT_EQ(int32_t(schedule_->position), c.local ? 4 : 3);
    }
}

// Games are numbered from 0 to 28. A win in game 0 moves the position to 1 and features opponent
// 101. A win in game 28 leaves no next opponent, so the featured one becomes -1, the schedule is
// marked completed and the achievement is queued once.
TEST_F(ScoreSummaryTest, AWinGoesIntoTheNextGameOfTheSelectedSchedule) {
    struct Case {
        int32_t next;
        int32_t position_after;
        int32_t featured;
        uint8_t completed;
        size_t achievements;
        int saves;
    } cases[] = {
        {0, 1, 101, 0, 0, 1},
        {27, 28, 128, 0, 0, 1},
        {28, 29, -1, 1, 1, 1},
        {29, 29, -1, 0, 0, 0},  // the schedule is used up: nothing written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        g_summary = {};
        schedule_->position = c.next;
        // Known values before each case, because the same record is used throughout and the last
        // case must find them unchanged.
        schedule_->current = -1;
        schedule_->flags[kScheduleCompleted] = 0;
        OpenSummary(88, 77, 3, true);
        Send(scene_, xui::kMsgTransitionEnd, {1});
        EXPECT_EQ(int32_t(schedule_->position), c.position_after);
        EXPECT_EQ(int32_t(schedule_->current), c.featured);
        EXPECT_EQ(schedule_->flags[kScheduleCompleted], c.completed);
        // Position 29 lies past the result arrays, so that case has no entry to look at.
        if (c.next < int32_t(kScheduleGames)) {
            EXPECT_EQ(int32_t(schedule_->first_results[c.next]), 88);
            EXPECT_EQ(int32_t(schedule_->second_results[c.next]), 77);
        }
        ASSERT_EQ(g_summary.achievements.size(), c.achievements);
        if (c.achievements) {
            // User 2 is the active user set by the fixture.
            EXPECT_EQ(g_summary.achievements[0], std::make_pair(2, kScheduleAchievement));
        }
        EXPECT_EQ(g_summary.saves, c.saves);
        // Other transition ends record nothing.
        Send(scene_, xui::kMsgTransitionEnd, {3});
        EXPECT_EQ(int32_t(schedule_->position), c.position_after);
    }
}

// Finishing the schedule does not depend on which side player one was on, but the user of the
// achievement does: the request is still made once, with user -1 in place of the active user.
TEST_F(ScoreSummaryTest, TheAchievementGoesToNobodyWhenPlayerOneIsNotOnSideZero) {
    schedule_->position = 28;
    Store32(side_a_, 1);
    Store32(side_b_, 1);
    OpenSummary(70, 80, 3, true);  // player one's side 1 wins
    Send(scene_, xui::kMsgTransitionEnd, {1});
    EXPECT_EQ(schedule_->flags[kScheduleCompleted], 1);
    ASSERT_EQ(g_summary.achievements.size(), 1u);
    EXPECT_EQ(g_summary.achievements[0].first, -1);
}

// The stored result is 80 to 70, a margin of 10. A replay at 90 to 70 has 20 and replaces it; 85
// to 75 has 10 and 81 to 75 has 6, so both are dropped. The last case has a margin of 50, but its
// pick is not a played game, so nothing is written.
TEST_F(ScoreSummaryTest, AReplayKeepsOnlyAWiderMarginAndNeedsAGameOfTheSchedule) {
    struct Case {
        const char* what;
        int32_t picked;
        int32_t first, second;
        int32_t own_after, opponent_after;
        int saves;
    } cases[] = {
        {"wider margin", 6, 90, 70, 90, 70, 1},
        {"equal margin", 6, 85, 75, 80, 70, 0},
        {"narrower margin", 6, 81, 75, 80, 70, 0},
        {"the next game's pick", kNextGamePick, 120, 70, 80, 70, 0},
    };
    GetSceneSideRecord()->replay_pick = 1;
    // Past game 6, so the replayed game lies in the played part. A replay must leave this position
    // alone.
    schedule_->position = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_summary = {};
        // Restored for each case, because the first one overwrites it.
        schedule_->first_results[6] = 80;
        schedule_->second_results[6] = 70;
        PickedGameIndex(*manager_) = c.picked;
        OpenSummary(c.first, c.second, 3, true);
        Send(scene_, xui::kMsgTransitionEnd, {1});
        EXPECT_EQ(int32_t(schedule_->first_results[6]), c.own_after);
        EXPECT_EQ(int32_t(schedule_->second_results[6]), c.opponent_after);
        EXPECT_EQ(int32_t(schedule_->position), 12);
        EXPECT_EQ(g_summary.saves, c.saves);
    }
}

TEST_F(ScoreSummaryTest, AMissingScheduleRecordsNothing) {
    // An index of -1 would read before the record array, so the selection has to be checked before
    // the lookup, and the record after it.
    for (int32_t selected : {-1, 30, 9}) {
        SCOPED_TRACE(selected);
        SelectedItemIndex(*manager_) = selected;  // 9 has no record
        ScheduleRecords(*manager_)[9] = 0;
        OpenSummary(80, 70, 3, true);
        Send(scene_, xui::kMsgTransitionEnd, {1});
        // The count is not cleared between passes, so a save in any of them fails.
        EXPECT_EQ(g_summary.saves, 0);
    }
}

// Periods count from 0: 3 is the fourth quarter, and from 4 on the text is the overtime word with
// the period minus 3, so 5 gives "OT 2". A period of -1 gives an empty text. The heading follows
// the match end, not the period.
TEST_F(ScoreSummaryTest, TextsShowTheTeamsHeadingPeriodAndScores) {
    struct Case {
        int32_t period;
        bool over;
        const char* period_text;
        const char* heading;
    } cases[] = {
        {0, false, "Q1", "Half time"}, {3, true, "Q4", "Final"},     {4, true, "OT 1", "Final"},
        {5, true, "OT 2", "Final"},    {-1, false, "", "Half time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        OpenSummary(102, 9, c.period, c.over);
        EXPECT_EQ(TextOf("Period"), c.period_text);
        EXPECT_EQ(TextOf("Heading"), c.heading);
        EXPECT_EQ(TextOf("HeadingShadow"), c.heading);
    }
    // Teams and scores are the same in all cases, so they are read once, from the last summary
    // opened.
    EXPECT_EQ(TextOf("TeamA"), "Ravens");
    EXPECT_EQ(TextOf("TeamB"), "Hawks");
    EXPECT_EQ(TextOf("ScoreA"), "102");
    EXPECT_EQ(TextOf("ScoreAShadow"), "102");
    EXPECT_EQ(TextOf("ScoreB"), "9");
    EXPECT_EQ(TextOf("ScoreBShadow"), "9");
}

TEST_F(ScoreSummaryTest, OfflineContinueResumesBetweenPeriodsAndOpensTheFollowUpAtTheEnd) {
    GuestPtr<MenuScene17Object> summary = OpenSummary(50, 40, 1, false);
    EXPECT_TRUE(State(Element(scene_, "Continue")).shown);
    EXPECT_EQ(GetSceneSideRecord()->summary_done, 0);
    uint32_t handled = 0;
    Press(scene_, Element(scene_, "Continue"), 0, &handled);
    // The press is left unhandled even though the flags are set, and no follow-up scene opens.
    EXPECT_EQ(handled, 0u);
    EXPECT_EQ(GetSceneSideRecord()->summary_done, 1);
    EXPECT_EQ(GetSceneSideRecord()->continue_flag, 1);
    EXPECT_EQ(FollowUp(), 0u);

    // The match event sink is reset only when there is one.
    EXPECT_EQ(g_summary.sink_resets, 0);
    // Written only now, so the first press ran without a sink and the second one with it.
    Store32(kMatchEventSinkGlobal, Alloc(sizeof(MatchEventSink)));
    Press(scene_, Element(scene_, "Continue"), 0, &handled);
    EXPECT_EQ(g_summary.sink_resets, 1);

    summary = OpenSummary(80, 70, 3, true);
    Press(scene_, Element(scene_, "Continue"), 0, &handled);
    EXPECT_EQ(handled, 1u);
    ASSERT_NE(FollowUp(), 0u);
    // Both bytes are 1 here; the first is the local win and drops to 0 outside schedule mode.
    EXPECT_EQ(FollowUpBytes(), std::make_pair(uint8_t(1), uint8_t(1)));

    // Outside schedule mode the follow-up gets local side won 0.
    ScheduleModeFlag(*manager_) = 0;
    // With the stored handle cleared, FollowUp can only return the scene opened by the next press,
    // not the one from before.
    Store32(SceneHandleWord(guest(), SceneHandleName::kSummaryFollowUp), 0);
    OpenSummary(80, 70, 3, true);
    Press(scene_, Element(scene_, "Continue"), 0, &handled);
    EXPECT_EQ(FollowUpBytes(), std::make_pair(uint8_t(0), uint8_t(1)));
}

TEST_F(ScoreSummaryTest, OnlineTheCountdownContinuesAndAPressIsOnlyConsumed) {
    // Must come before the opening, which already decides that the session members are collected
    // and the button is hidden.
    SetOnline();
    // Navigates from the base scene, so that there is a scene to go back to when the countdown
    // ends.
    OpenSummary(50, 60, 2, false, true);
    EXPECT_EQ(g_summary.collects, 1);
    EXPECT_FALSE(State(Element(scene_, "Continue")).shown);
    uint32_t handled = 0;
    Press(scene_, Element(scene_, "Continue"), 0, &handled);
    // Consumed, but without effect: online only the countdown may continue, so both flags stay 0.
    EXPECT_EQ(handled, 1u);
    EXPECT_EQ(GetSceneSideRecord()->summary_done, 0);
    EXPECT_EQ(GetSceneSideRecord()->continue_flag, 0);

    Send(scene_, xui::kMsgTransitionEnd, {1});
    ASSERT_FALSE(xui::TimelineLog().empty());
    // The range is that of the two named frames, 0 and 10, in the fixture's scene.
    EXPECT_EQ(xui::TimelineLog().back(), "play Countdown 0 0 10");

    // Another element's timeline end is not the countdown's.
    Send(scene_, xui::kMsgTimelineEnd, {Element(scene_, "Heading")}, &handled);
    EXPECT_EQ(handled, 0u);
    // The log must hold only the step back caused by the countdown.
    xui::ClearLogs();
    Send(scene_, xui::kMsgTimelineEnd, {Element(scene_, "Countdown")}, &handled);
    EXPECT_EQ(handled, 1u);
    EXPECT_EQ(GetSceneSideRecord()->summary_done, 1);
    EXPECT_EQ(GetSceneSideRecord()->continue_flag, 1);
    EXPECT_EQ(xui::NavigationLog(), std::vector<std::string>{"back summary base user 255"});

    // At the match's end the countdown opens the follow-up.
    OpenSummary(60, 50, 3, true);
    // Still 1 from the first opening: a summary at the match's end does not collect the members,
    // even online.
    EXPECT_EQ(g_summary.collects, 1);
    Send(scene_, xui::kMsgTimelineEnd, {Element(scene_, "Countdown")}, &handled);
    EXPECT_NE(FollowUp(), 0u);
}

TEST_F(ScoreSummaryTest, OfflineTheCountdownDoesNothing) {
    OpenSummary(50, 60, 1, false);
    uint32_t handled = 0;
    // The same message that continues an online summary. Offline it must stay unhandled, since
    // there the button continues.
    Send(scene_, xui::kMsgTimelineEnd, {Element(scene_, "Countdown")}, &handled);
    EXPECT_EQ(handled, 0u);
    EXPECT_EQ(GetSceneSideRecord()->summary_done, 0);
}

TEST_F(ScoreSummaryTest, TheShownFlagLastsFromTheTransitionStartToItsEnd) {
    OpenSummary(50, 60, 1, false);
    // Only a transition start with 1 marks the summary as shown; 2 leaves it off.
    Send(scene_, xui::kMsgTransitionStart, {2});
    EXPECT_EQ(GetSceneSideRecord()->summary_shown, 0);
    // Either end clears the shown flag, but only 2 sets the scene's own flag. Both passes use the
    // same scene, so 4 goes first, while that flag is still unset.
    for (uint32_t end : {4u, 2u}) {
        SCOPED_TRACE(end);
        Send(scene_, xui::kMsgTransitionStart, {1});
        EXPECT_EQ(GetSceneSideRecord()->summary_shown, 1);
        EXPECT_EQ(GetCurrentSceneHandle(guest()), scene_);
        Send(scene_, xui::kMsgTransitionEnd, {end});
        EXPECT_EQ(GetSceneSideRecord()->summary_shown, 0);
        EXPECT_EQ(State(scene_).flag, end == 2);
    }
}

TEST_F(ScoreSummaryTest, GoingAwayBetweenPeriodsRefreshesUsersAndStopsTheUiWorkers) {
    const uint32_t pad = Alloc(128);
    // One 32-bit address per user, so user 2 is at byte 8.
    Store32(ui_data::kUiInputDeviceTable + 4 * 2, pad);  // only user 2 has one
    OpenSummary(50, 60, 1, false);
    Send(scene_, xui::kMsgDestroy);
    EXPECT_EQ(g_summary_refreshes, std::vector<uint32_t>{1});
    // One entry for the one user with a device; the users with an empty slot are skipped, not
    // called with null.
    EXPECT_EQ(g_summary_run_bytes, (std::vector<std::pair<uint32_t, uint8_t>>{{pad, 0}}));

    // At the match's end the next scenes take over: nothing here.
    g_summary_refreshes.clear();
    g_summary_run_bytes.clear();
    OpenSummary(50, 60, 3, true);
    Send(scene_, xui::kMsgDestroy);
    EXPECT_TRUE(g_summary_refreshes.empty());
    EXPECT_TRUE(g_summary_run_bytes.empty());
}

// Opening a summary takes away the leave to open the pause; going away
// between periods gives it back while the match is there, never at the
// match's end or once the match was left.
TEST_F(ScoreSummaryTest, GoingAwayBetweenPeriodsLetsThePauseOpenAgain) {
    // The column armed is the byte expected after the scene is gone: 1 only when the match is not
    // over and the title still has one.
    struct Case {
        const char* what;
        bool over;
        uint32_t match;
        uint8_t armed;
    };
    const uint32_t match = Alloc(16);
    for (const Case& c : {Case{"between periods", false, match, 1},
                          Case{"at the match's end", true, match, 0}, Case{"with no match", false, 0u, 0}}) {
        // Set before the opening and left in place until the scene is destroyed, as the destroy
        // message is where it matters.
        TheTitleApp()->match = c.match;
        // Starts at 0, so a 1 afterwards must come from the scene going away.
        OverlaySceneByte(manager_).store(0);
        OpenSummary(50, 60, 1, c.over);
        Send(scene_, xui::kMsgDestroy);
        EXPECT_EQ(OverlaySceneByte(manager_).load(), c.armed) << c.what;
    }
    // The app object is not owned by the fixture, so the match address is taken out again by hand.
    TheTitleApp()->match = 0;
}

}  // namespace
