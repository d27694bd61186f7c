// The schedule scene and its game list over a fixture schedule of 29 games,
// five of them played: set-up, picks into the game scene, the list's row
// texts and highlights, and the completion scene.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "generated/default/app/roster_team.h"
#include "generated/default/menus/menu_scene11.h"
#include "generated/default/menus/menu_scene13.h"
#include "generated/default/menus/schedule_texts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/progress_storage.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_messages.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;

// Id 3 lies below the next game's index, so the shift past the team's own id falls among the
// played games: game 2 is against team 2, game 3 against team 4, game 5 against team 6.
constexpr int32_t kOwnTeam = 3;
// Games 0 to 4 have results, game 5 is the next one to play and later games stay locked. The
// expected texts, margins and frames below all follow from this value.
constexpr int32_t kNextGame = 5;
// Eight rows of 40 units fill the list's height of 320 and reach row 7, the locked row used in the
// selection test.
constexpr uint32_t kVisibleRows = 8;

// A global, because the replacement is a plain function with no way to reach the fixture. The
// constructor sets it back to 0 for each test.
int g_schedule_saves = 0;
void CountScheduleSave(Guest&, uint32_t, uint8_t) { ++g_schedule_saves; }

std::string TeamName(int32_t id) { return "Team" + std::to_string(id); }

// Builds the scene as text, with nesting given by indentation. The element names must match those
// the tests look up and the scene code binds to.
std::string ScheduleFile() {
    std::string file =
        "MenuScene11 schedule rect=0,0,640,480\n"
        "  Text ScheduleTeam rect=0,0,200,20\n"
        "  Text ScheduleOpponent rect=0,20,200,20\n"
        "  RangeControl Margin rect=0,40,50,20\n"
        "  RangeControl MarginShadow rect=60,40,50,20\n"
        "  MenuScene13 ScheduleList rect=0,100,300,320\n";
    for (uint32_t i = 0; i < kVisibleRows; ++i) {
        const std::string n = std::to_string(i);
        file += "    ListRow row" + n + " rect=0," + std::to_string(40 * i) + ",300,40\n";
        // Each state has a start frame and an end frame, numbered in pairs, so a timeline log line
        // names the state by its numbers: "play vis2 8 8 9" is pick_played on row 2.
        file += "      Visual vis" + n +
                " rect=0,0,300,40 timeline=20 frames=next:0,next_end:1,plain:2,plain_end:3,played:4,"
                "played_end:5,locked:6,locked_end:7,pick_played:8,pick_played_end:9,pick_next:10,"
                "pick_next_end:11\n";
        // The score controls belong to the row and sit beside its Visual. Their names repeat in
        // every row, so they have to be looked up from the row element and not from the scene.
        file += "      RangeControl OwnScore rect=0,0,20,20\n";
        file += "      RangeControl OpponentScore rect=30,0,20,20\n";
    }
    return file;
}

class ScheduleSceneTest : public test::SceneKit {
  protected:
    // Fills the guest state the scene reads before any scene is opened: the roster table, the two
    // sides, the user indices and the own team's schedule.
    ScheduleSceneTest() {
        g_schedule_saves = 0;
        // The save is counted instead of started, which lets the completion test check how often
        // it is asked for without a thread running.
        Replace(GuestAddressOf<&StartProgressSaveThread>(), &TranslatedEntry<&CountScheduleSave>);
        // Every roster slot gets a team whose id equals its index, so a name such as "Team6" tells
        // directly which table entry was used.
        for (int32_t id = 0; id < int32_t(kRosterTeamCount); ++id) {
            auto team = New<RosterTeam>();
            team->id = id;
            const std::u16string name = tern::text::Utf8ToUtf16(TeamName(id));
            for (size_t c = 0; c < name.size(); ++c) team->name[uint32_t(c)] = name[c];
            // The table holds 32-bit guest addresses, hence the step of 4 bytes per id.
            Store32(kGroupRecordTable + 4 * uint32_t(id), team.address());
        }
        manager_ = GetUiManager(guest());
        // Side 0 is the team whose schedule is shown. Side 1 starts empty so that a test can see
        // the scene fill in the opponent.
        SideTeamRecord(*manager_, 0) = Load32(kGroupRecordTable + 4 * kOwnTeam);
        SideTeamRecord(*manager_, 1) = 0;
        // Each side's control word is a separate guest word that the manager points to. Keeping
        // the addresses lets the tests read the words directly.
        side_a_ = Alloc(4);
        side_b_ = Alloc(4);
        SideControlPtr(*manager_, 0) = side_a_;
        SideControlPtr(*manager_, 1) = side_b_;
        // Users 0 and 1 are the two players. Any other index, such as 3 in the pick test, counts
        // as neither.
        ActiveUserIndex(*manager_) = 0;
        SecondUserIndex(*manager_) = 1;
        // A record the manager already holds for this team is kept and overwritten below. One is
        // created just when the slot is empty.
        if (ScheduleRecords(*manager_)[kOwnTeam] == 0u)
            ScheduleRecords(*manager_)[kOwnTeam] = New<ScheduleRecord>().address();
        schedule_ = GuestPtr<ScheduleRecord>(ScheduleRecords(*manager_)[kOwnTeam]);
        // The opponents run through all ids except the own one, ending with team 29 at game 28. A
        // played game i ends 80 + i to 70, a margin of 10 + i; unplayed games hold 0 to 0.
        for (int32_t i = 0; i < int32_t(kScheduleGames); ++i) {
            schedule_->others[i] = i < kOwnTeam ? i : i + 1;
            schedule_->first_results[i] = i < kNextGame ? 80 + i : 0;
            schedule_->second_results[i] = i < kNextGame ? 70 : 0;
        }
        // The position is a game index while current is a team id: here 5 and 6.
        schedule_->position = kNextGame;
        schedule_->current = schedule_->others[kNextGame];
        // Both completion flags start clear. The completion test sets the first one itself before
        // it opens the scene.
        schedule_->flags[kScheduleCompleted] = 0;
        schedule_->flags[kScheduleCompletionShown] = 0;
        // Picks and the completion path open scenes by file name, so these files have to exist
        // before a test presses anything.
        WriteScene("schedule.scn", ScheduleFile());
        WriteScene("matchoptions.scn", "TestScene game\n");
        WriteScene("scheduledone.scn", "TestScene done\n");
        WriteScene("base.scn", "Scene base\n");
        // The schedule is later entered from this scene, which gives the navigation a place it
        // came from.
        base_ = Open("base.scn");
        Show(base_);
    }
    // Puts the functions back in reverse order. If one address was replaced twice, the first saved
    // entry, which is the real function, is then written last.
    ~ScheduleSceneTest() override {
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    // Installs a function and keeps the one it displaced, so the destructor can undo it. The
    // override outlives the test unless it is undone.
    void Replace(uint32_t address, PPCFunc* fake) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }

    // Opens the scene and enters it from the base scene, then fills scene_ and list_, which the
    // other helpers depend on. Call it before SceneObject or ListObject.
    uint32_t OpenSchedule() {
        scene_ = Open("schedule.scn");
        EXPECT_NE(scene_, 0u);
        xui::UiNavigateForward(guest(), base_, 0, scene_, kAnyUser);
        list_ = Element(scene_, "ScheduleList");
        // Set-up itself plays timelines and sends messages. Clearing here leaves the logs with
        // what the test causes.
        xui::ClearLogs();
        ClearReports();
        return scene_;
    }
    GuestPtr<MenuScene11Object> SceneObject() { return GuestPtr<MenuScene11Object>(ObjectOf(scene_)); }
    // The address of the object behind the list, as the handlers called directly expect it.
    // Messages go to the element handle in list_ instead.
    uint32_t ListObject() { return ObjectOf(list_); }
    // What the scene opened into the game scene's word, and its creation value.
    uint32_t GameScene() { return SceneHandle(guest(), SceneHandleName::kScheduleGame); }
    // Returns the first word of the first init message the element saw. The all-ones result means
    // there was none, and no case expects that value.
    static uint32_t InitWordOf(uint32_t element) {
        for (const test::SeenMessage& m : Seen())
            if (m.element == element && m.id == xui::kMsgInit && !m.words.empty()) return m.words[0];
        return 0xFFFFFFFF;
    }
    // Keeps the log order, so front() is the first mark a row got and back() the one that stays.
    // The prefix match is unambiguous as the row numbers have one digit.
    static std::vector<std::string> Plays(const std::string& prefix) {
        std::vector<std::string> plays;
        for (const std::string& line : xui::TimelineLog())
            if (line.rfind("play " + prefix, 0) == 0) plays.push_back(line);
        return plays;
    }

    GuestPtr<UiManager> manager_;
    GuestPtr<ScheduleRecord> schedule_;
    uint32_t side_a_ = 0;
    uint32_t side_b_ = 0;
    uint32_t base_ = 0;
    uint32_t scene_ = 0;
    uint32_t list_ = 0;
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

TEST_F(ScheduleSceneTest, SetUpListsTheGamesSumsTheMarginsAndSelectsTheNextGame) {
    // Cleared beforehand, so the value 1 checked at the end must come from the set-up.
    ScheduleModeFlag(*manager_) = 0;
    OpenSchedule();
    const xui::ElementState list = State(list_);
    ASSERT_EQ(list.items.size(), kScheduleGames);
    EXPECT_EQ(list.items[0], "Team0");
    EXPECT_EQ(list.items[3], "Team4");  // the team's own id is left out
    EXPECT_EQ(list.items[28], "Team29");
    // The selection starts on the first game without a result, and that row must also have been
    // scrolled into view.
    EXPECT_EQ(list.selection, kNextGame);
    EXPECT_TRUE(xui::UiIsItemVisible(list_, kNextGame));
    // Margins 10 to 14 over the five played games.
    EXPECT_EQ(State(Element(scene_, "Margin")).text, "60");
    EXPECT_EQ(State(Element(scene_, "MarginShadow")).text, "60");
    EXPECT_EQ(State(Element(scene_, "ScheduleTeam")).text, TeamName(kOwnTeam));
    // Game 5 comes after the own id in the list, so its opponent is team 6 and not team 5.
    EXPECT_EQ(uint32_t(SideTeamRecord(*manager_, 1)), Load32(kGroupRecordTable + 4 * (kNextGame + 1)));
    EXPECT_EQ(State(Element(scene_, "ScheduleOpponent")).text, "vs. " + TeamName(kNextGame + 1));
    EXPECT_EQ(ScheduleModeFlag(*manager_), 1);
    // Set-up selects a row by itself, which must not count as a pick, since the completion scene
    // depends on this flag.
    EXPECT_EQ(SceneObject()->game_picked, 0);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ScheduleSceneTest, APickSetsTheReplayAndControlWordsAndOpensTheGameSceneOnlyForAPlayer) {
    // A case that expects 7, -5 and 9 expects no write at all, as those are the markers stored
    // before the press. For a pick that opens the scene, the presser's own side word becomes 0 and
    // the other one 2.
    struct Case {
        const char* what;
        int32_t row;
        uint8_t user;
        bool opens;
        uint8_t replay;
        int32_t picked;
        uint32_t side_a, side_b, init;
    } cases[] = {
        {"played game by player one", 2, 0, true, 1, 2, 0, 2, 1},
        {"next game by player two", kNextGame, 1, true, 0, kNextGamePick, 2, 0, 5},
        {"future game", kNextGame + 2, 0, false, 7, -5, 9, 9, 0},
        // Neither player: taken, and nothing changes.
        {"played game by another user", 2, 3, false, 7, -5, 9, 9, 0},
    };
    OpenSchedule();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, as the scene opened by an earlier case would otherwise look like
        // the result of this one.
        Store32(SceneHandleWord(guest(), SceneHandleName::kScheduleGame), 0);
        GetSceneSideRecord()->replay_pick = 7;
        PickedGameIndex(*manager_) = -5;
        Store32(side_a_, 9);
        Store32(side_b_, 9);
        SideTeamRecord(*manager_, 1) = 0;
        SceneObject()->game_picked = 0;
        // Moves the list's selection to the row. The press carries no row, so the scene has to
        // take the game from the selection.
        UiSendQuery2008(guest(), list_, uint32_t(c.row));
        uint32_t handled = 0;
        Press(scene_, list_, c.user, &handled);
        // The press is taken even when it opens nothing, so a locked row or a stranger's press
        // goes no further.
        EXPECT_EQ(handled, 1u);
        EXPECT_EQ(GetSceneSideRecord()->replay_pick, c.replay);
        EXPECT_EQ(int32_t(PickedGameIndex(*manager_)), c.picked);
        EXPECT_EQ(Load32(side_a_), c.side_a);
        EXPECT_EQ(Load32(side_b_), c.side_b);
        EXPECT_EQ(SceneObject()->game_picked, c.opens ? 1 : 0);
        if (c.opens) {
            ASSERT_NE(GameScene(), 0u);
            EXPECT_EQ(InitWordOf(GameScene()), c.init);
            // The same shift as in the fixture: row 2 stays team 2, row 5 becomes team 6.
            const int32_t opponent = c.row < kOwnTeam ? c.row : c.row + 1;
            EXPECT_EQ(uint32_t(SideTeamRecord(*manager_, 1)),
                      Load32(kGroupRecordTable + 4 * uint32_t(opponent)));
        } else {
            // A refused pick leaves the opponent empty too, so side 1 is not written before the
            // checks on row and user have passed.
            EXPECT_EQ(GameScene(), 0u);
            EXPECT_EQ(uint32_t(SideTeamRecord(*manager_, 1)), 0u);
        }
    }
}

TEST_F(ScheduleSceneTest, APressOnAnotherElementIsLeftToTheFramework) {
    OpenSchedule();
    uint32_t handled = 0;
    // The Margin control is in the scene but is not the list, so the scene must leave handled at 0
    // and open nothing.
    Press(scene_, Element(scene_, "Margin"), 0, &handled);
    EXPECT_EQ(handled, 0u);
    EXPECT_EQ(GameScene(), 0u);
}

TEST_F(ScheduleSceneTest, RowNumberIsClampedAndPicksItsFormat) {
    struct Case {
        int32_t n;
        int32_t shown;
        const char* text;
    } cases[] = {{0, 1, "01"}, {-3, 1, "01"}, {1, 1, "01"}, {9, 9, "09"}, {10, 10, "10"}, {12, 10, "10"}};
    OpenSchedule();
    GuestPtr<MenuScene13Object> list(ListObject());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // The number is held between 1 and 10: -3 becomes 1 and 12 becomes 10. Numbers below 10
        // get a leading zero, so 9 and 10 test both sides of the change in format.
        MenuScene13::SetRowNumber(guest(), list.address(), c.n);
        EXPECT_EQ(int32_t(list->row_number), c.shown);
        EXPECT_EQ(tern::memory::ReadGuestWide(list.At(&MenuScene13Object::row_text).address()),
                  tern::text::Utf8ToUtf16(c.text));
    }
}

// Figures exist for columns 2 to 4 and texts for columns 0 and 1. Row 1 is game 1, 81 to 70, hence
// "+11"; row 7 is past the own id, hence "Team8". Column 1 gives "01" for row 7, so it does not
// count from the requested row.
TEST_F(ScheduleSceneTest, RowRequestsAnswerEachColumnAndRefuseTheRest) {
    struct Case {
        bool figure;  // 2015, else 2017
        uint32_t row;
        uint32_t column;
        uint32_t status;
        const char* text;
        size_t reports;
    } cases[] = {
        {true, 1, 2, 0, "81", 0},
        {true, 1, 3, 0, "70", 0},
        {true, 1, 4, 0, "+11", 0},
        {true, 1, 5, kScheduleListFailure, nullptr, 1},
        {true, 1, 1, kScheduleListFailure, nullptr, 1},
        {false, 7, 0, 0, "Team8", 0},
        {false, 7, 1, 0, "01", 0},
        {false, 7, 2, kScheduleListFailure, nullptr, 1},
    };
    OpenSchedule();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.figure) + " column " + std::to_string(c.column));
        // Cleared per case so that the count shows one report for a refused column and none for an
        // answered one.
        ClearReports();
        // The block starts with the row and the column. The address of the answer comes back at
        // byte 12 for a figure and at byte 16 for a text, so 20 bytes hold either form.
        const uint32_t block = Alloc(20);
        Store32(block, c.row);
        Store32(block + 4, c.column);
        const uint32_t handled = Alloc(4);
        const uint32_t status = c.figure ? MenuScene13::GetRowFigure(guest(), ListObject(), block, handled)
                                         : MenuScene13::GetRowText(guest(), ListObject(), block, handled);
        EXPECT_EQ(status, c.status);
        // A refused request must leave handled at 0 as well as return the failure status.
        EXPECT_EQ(Load32(handled), c.text ? 1u : 0u);
        EXPECT_EQ(ReportCount(), c.reports);
        if (c.text) {
            EXPECT_EQ(tern::memory::ReadGuestWide(Load32(block + (c.figure ? 12 : 16))),
                      tern::text::Utf8ToUtf16(c.text));
        }
    }
    // Through the framework's message too.
    uint32_t handled = 0;
    EXPECT_EQ(Send(list_, xui::kMsgItemText, {1, 2, 0, 0}, &handled), 0u);
    EXPECT_EQ(handled, 1u);
    const uint32_t handled_word = Alloc(4);
    // A null block gives the bad-argument status, which is distinct from the failure status for an
    // unknown column.
    EXPECT_EQ(MenuScene13::GetRowFigure(guest(), ListObject(), 0, handled_word), kScheduleListBadArgument);
    EXPECT_EQ(MenuScene13::GetRowText(guest(), ListObject(), 0, handled_word), kScheduleListBadArgument);
}

TEST_F(ScheduleSceneTest, WithoutALiveScheduleSceneRowRequestsFailAndNotificationsDoNothing) {
    // The list sits in a plain test scene here, so it exists without the schedule scene it
    // normally asks for its games.
    WriteScene("lonelist.scn", "TestScene lone\n  MenuScene13 ScheduleList rect=0,0,100,100\n");
    const uint32_t lone = Open("lonelist.scn");
    ASSERT_NE(lone, 0u);
    const uint32_t list = ObjectOf(Element(lone, "ScheduleList"));
    // The failures below mean something just when no schedule scene is live, hence the check
    // first.
    ASSERT_EQ(ScheduleSceneInstance(), 0u);
    const uint32_t block = Alloc(20);
    const uint32_t handled = Alloc(4);
    // Columns 0 and 1 both succeed with a live scene, so the failure here comes from the missing
    // scene and not from the column.
    for (uint32_t column : {0u, 1u}) {
        Store32(block + 4, column);
        EXPECT_EQ(MenuScene13::GetRowText(guest(), list, block, handled), kScheduleListFailure) << column;
    }
    Store32(block + 4, 2);
    EXPECT_EQ(MenuScene13::GetRowFigure(guest(), list, block, handled), kScheduleListFailure);
    EXPECT_EQ(Load32(handled), 0u);
    uint32_t notified = 0;
    // Code 2 is the selection change that the list handles inside a live schedule scene. Here it
    // must pass through unhandled.
    Send(Element(lone, "ScheduleList"), xui::kMsgNotify, {2, 0, 0, 0}, &notified);
    EXPECT_EQ(notified, 0u);
}

TEST_F(ScheduleSceneTest, ASelectionChangeMarksRowsShowsPlayedScoresAndTheOpponent) {
    OpenSchedule();
    // Row 2 is a played game, row 5 the next one and row 7 locked. A locked row has no picked look
    // of its own and plays the locked frames 6 to 7.
    struct Case {
        int32_t row;
        const char* selected_play;
        const char* opponent;
    } cases[] = {
        {2, "play vis2 8 8 9", "vs. Team2"},
        {kNextGame, "play vis5 10 10 11", "vs. Team6"},
        {7, "play vis7 6 6 7", nullptr},  // locked: the opponent text stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // A known text is written first, so the locked case can show that the opponent was left
        // alone and not rewritten with the same words.
        xui::UiSetText(Element(scene_, "ScheduleOpponent"), GuestWideText(u"unchanged"));
        UiSendQuery2008(guest(), list_, uint32_t(c.row));
        // Changing the selection may log plays of its own. After this the log holds what the
        // notification causes.
        xui::ClearLogs();
        uint32_t handled = 0;
        Send(list_, xui::kMsgNotify, {2, list_, 0, 0}, &handled);
        EXPECT_EQ(handled, 1u);
        const std::vector<std::string> selected = Plays("vis" + std::to_string(c.row));
        EXPECT_EQ(selected.back(), c.selected_play);
        // The first play is checked because in the second case row 5 is also the selected row and
        // plays pick_next, frames 10 to 11, afterwards.
        EXPECT_EQ(Plays("vis5").front(), "play vis5 0 0 1");  // the next game
        EXPECT_EQ(Plays("vis6").front(), "play vis6 2 2 3");  // a plain row
        EXPECT_EQ(Plays("vis1")[1], "play vis1 4 4 5");       // a played row
        EXPECT_EQ(State(Element(scene_, "ScheduleOpponent")).text, c.opponent ? c.opponent : "unchanged");
        // The number shown counts from 1, so row 2 gives 3 and row 7 gives 8.
        EXPECT_EQ(GuestPtr<MenuScene13Object>(ListObject())->row_number, c.row + 1);
    }
    // Row 3 is never selected above, so its scores show that played rows are filled in whether or
    // not they are picked. Game 3 ended 80 + 3 to 70.
    const uint32_t row3 = UiSendQueryObject(guest(), list_, 3);
    EXPECT_EQ(State(xui::FindElement(row3, "OwnScore")).text, "83");
    EXPECT_EQ(State(xui::FindElement(row3, "OpponentScore")).text, "70");
    // Other codes are not the list's.
    uint32_t handled = 0;
    Send(list_, xui::kMsgNotify, {1, list_, 0, 0}, &handled);
    EXPECT_EQ(handled, 0u);
}

TEST_F(ScheduleSceneTest, TheCompletionSceneOpensOnceOnABackTransitionAfterAPick) {
    // Set before the scene opens, so what holds the completion scene back at first is the missing
    // pick alone.
    schedule_->flags[kScheduleCompleted] = 1;
    OpenSchedule();
    // The address of the handle word and not its value, because the word is read again after every
    // transition.
    const uint32_t done_word = SceneHandleWord(guest(), SceneHandleName::kScheduleDone);
    uint32_t handled = 0;
    // No game picked yet.
    Send(scene_, xui::kMsgTransitionEnd, {3}, &handled);
    EXPECT_EQ(Load32(done_word), 0u);
    EXPECT_EQ(handled, 0u);

    // A real pick through the list sets game_picked, the second condition for the completion
    // scene.
    UiSendQuery2008(guest(), list_, 1);
    Press(scene_, list_, 0);
    ASSERT_EQ(SceneObject()->game_picked, 1);
    // A leaving transition is not a way back.
    Send(scene_, xui::kMsgTransitionEnd, {2}, &handled);
    EXPECT_EQ(Load32(done_word), 0u);
    Send(scene_, xui::kMsgTransitionEnd, {3}, &handled);
    EXPECT_NE(Load32(done_word), 0u);
    EXPECT_EQ(handled, 1u);
    // The shown flag and the single save belong together: the flag is what keeps the scene from
    // opening again, and it is saved along with the schedule.
    EXPECT_EQ(schedule_->flags[kScheduleCompletionShown], 1);
    EXPECT_EQ(g_schedule_saves, 1);

    // With the handle cleared a second opening would show up. The pick was made and the schedule
    // is still complete, so the shown flag is what stops it.
    Store32(done_word, 0);
    Send(scene_, xui::kMsgTransitionEnd, {3}, &handled);
    EXPECT_EQ(Load32(done_word), 0u);
    EXPECT_EQ(handled, 0u);
    EXPECT_EQ(g_schedule_saves, 1);
}

TEST_F(ScheduleSceneTest, BackTransitionBringsTheSelectionBackToTheNextGameAndRefreshesTheMargins) {
    // The selection is tried after, before and on the next game; in all three cases it has to end
    // on row 5.
    struct Case {
        int32_t selected;
        int32_t expected;
    } cases[] = {{kNextGame + 1, kNextGame}, {0, kNextGame}, {kNextGame, kNextGame}};
    OpenSchedule();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        UiSendQuery2008(guest(), list_, uint32_t(c.selected));
        // The five margins now add up to 30 + 11 + 12 + 13 + 14 = 80, so a text still reading 60
        // would show that the sum was not taken again.
        schedule_->first_results[0] = 100;  // margin 30 instead of 10
        // Kind 3 is the way back. The refresh happens at the start of the transition, while the
        // completion scene waits for its end.
        Send(scene_, xui::kMsgTransitionStart, {3});
        EXPECT_EQ(State(list_).selection, c.expected);
        EXPECT_EQ(State(Element(scene_, "Margin")).text, "80");
        schedule_->first_results[0] = 80;
    }
}

TEST_F(ScheduleSceneTest, TheInstanceWordStaysWithTheNewerSceneWhenTheOlderGoes) {
    const uint32_t first = OpenSchedule();
    // Read while the scene is alive, because the element can no longer be asked once it is
    // destroyed.
    const uint32_t first_object = ObjectOf(first);
    const uint32_t second = Open("schedule.scn");
    const uint32_t second_object = ObjectOf(second);
    // Creating a second scene moves the instance word to it. Destroying the first must then clear
    // the word only if it still names the first, which it no longer does.
    EXPECT_EQ(ScheduleSceneInstance(), second_object);
    xui::UiDestroyObject(guest(), first);
    EXPECT_EQ(ScheduleSceneInstance(), second_object);
    // The list keeps a word of its own under the same rule, so both are checked after each
    // destruction.
    EXPECT_NE(ScheduleListInstance(), 0u);
    xui::UiDestroyObject(guest(), second);
    EXPECT_EQ(ScheduleSceneInstance(), 0u);
    EXPECT_EQ(ScheduleListInstance(), 0u);
    // Two distinct addresses are needed for the checks above to tell the scenes apart.
    EXPECT_NE(first_object, second_object);
}

}  // namespace
