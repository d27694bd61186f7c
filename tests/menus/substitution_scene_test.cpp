// The substitution scene: its own copy of the side's team, the two-step
// choice and the swap, the preselected course back to the match, and the
// lineup it hands over when torn down.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/app_data.h"
#include "generated/default/app/app_system_events.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/match/match_record.h"
#include "generated/default/menus/menu_scene12.h"
#include "generated/default/menus/menu_scene16.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/ui/ui_input_data.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/game_pad.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;
using tern::memory::ReadGuestWide;
using tern::memory::WriteGuestWide;

// Rows carry the pick animation, their hosted bodies the marks; a row named
// in `plain_row` is a plain button without a row object.
std::string SubstitutionScene(int plain_row = -1) {
    // Tests find elements by the names written here, so a renamed line breaks the lookups in the
    // fixture. Indentation sets the parent: each row's body, pips and value lie one level below
    // the row.
    std::string s =
        "MenuScene12 subs\n  Text SubTeamCode\n  Text SubTeamCodeShadow\n  Text SubTeamTitle\n"
        "  Button SubBack\n  Button Other\n";
    // Ten rows in one index: 0 to 4 become SubRow0 to SubRow4 and 5 to 9 become SubBench0 to
    // SubBench4. Row 7, for example, is SubBench2. The fixture's Row() uses the same mapping, so
    // both must change together.
    for (int i = 0; i < 10; ++i) {
        // A plain row keeps its name, timeline and children and only loses its element class. The
        // lookup by name still succeeds, so a test reaches the case of a missing row object and
        // not that of a missing element.
        s += std::string(i == plain_row ? "  Button " : "  MenuScene16 ") +
             (i < 5 ? "SubRow" + std::to_string(i) : "SubBench" + std::to_string(i - 5)) +
             " timeline=10 frames=pick:0,pick_end:3\n"
             "    Visual RowBody timeline=30 "
             "frames=marked:0,marked_end:5,unmarked:10,unmarked_end:15,clear:20,clear_end:25\n";
        for (int p = 1; p <= 5; ++p) s += "    Element Pip" + std::to_string(p) + "\n";
        s += "    RangeControl RowValue range=-1000,1000\n";
    }
    return s;
}

// Opens the scene for side 0 and user 1 over a ten-player team and offers presses and reads by row
// index. The helpers act on scene_, so they follow whichever scene was opened last.
class SubstitutionSceneTest : public test::SceneKit {
  protected:
    SubstitutionSceneTest() {
        WriteScene("subs.scn", SubstitutionScene());
        team_ = New<RosterTeam>();
        team_->id = 3;
        WriteGuestWide(team_.At(&RosterTeam::short_name).address(), u"HRB", 4);
        // Each value is derived from the slot, so a moved player can be told from the row he left.
        // Slot 6 holds id 106, jersey 26 and the name P6 Doe.
        for (uint32_t i = 0; i < 10; ++i) {
            auto player = New<RosterPlayer>();
            player->id = int16_t(100 + i);
            player->jersey = int32_t(20 + i);
            player->choice_a = int32_t(i);
            WriteGuestWide(player.At(&RosterPlayer::first_name).address(),
                           u"P" + std::u16string(1, char16_t(u'0' + i)), 25);
            WriteGuestWide(player.At(&RosterPlayer::last_name).address(), u"Doe", 25);
            team_->players[i] = player.address();
        }
        manager_ = GetUiManager(guest());
        // Both sides share one record. A test that has to tell the sides apart must install its
        // own records, as the copy test with the side cases does.
        SideTeamRecord(*manager_, 0) = team_.address();
        SideTeamRecord(*manager_, 1) = team_.address();
        SidePendingTeamRecord(*manager_, 0) = 0;
        SideStopWord(*manager_, 0) = 0;
        Store8(TitleAppChangedByte(0), 0);
        // No sync: the rows show the record in its own order.
        Store32(kOptionWord, 1);
        CreateSharedRecordBlock(guest());
    }
    ~SubstitutionSceneTest() override {
        DestroySharedRecordBlock(guest());
        Store32(kOptionWord, 0);
        // A changed lineup handed over by a teardown is still held by the manager, so it is
        // released here. The player list goes first because it is reached through the record,
        // which the second call frees.
        if (GuestPtr<RosterTeam> pending{SidePendingTeamRecord(*manager_, 0)}) {
            FreeRecordList10(guest(), pending);
            FreeTracked(guest(), pending.address());
        }
        SidePendingTeamRecord(*manager_, 0) = 0;
        SideStopWord(*manager_, 0) = 0;
        Store8(TitleAppChangedByte(0), 0);
    }
    // The tests pass 0 and 99 to start with the choice of a starter, 99 lying outside the rows 0
    // to 9. Passing 1 and a row skips that step and takes the row as the starter already chosen.
    // An earlier scene is not torn down here, only replaced in scene_.
    uint32_t OpenSubs(uint8_t preselected, int32_t row) {
        GuestPtr<SubstitutionInit> init(Alloc(sizeof(SubstitutionInit)));
        init->preselected = preselected;
        init->row = row;
        init->side = 0;
        // The presses below are sent as this same user, and the tests read the focus with
        // FocusOf(1), so the three must agree.
        init->user = 1;
        scene_ = Open("subs.scn", init.address());
        EXPECT_NE(scene_, 0u);
        return scene_;
    }
    GuestPtr<MenuScene12Object> Subs() { return GuestPtr<MenuScene12Object>(ObjectOf(scene_)); }
    uint32_t Row(uint32_t r) {
        return Element(scene_, r < 5 ? "SubRow" + std::to_string(r) : "SubBench" + std::to_string(r - 5));
    }
    // The index picks the text record and must be 0 to 2: 0 is the full name, 1 the jersey number,
    // 2 a third text that the swap test expects to stay with the row.
    std::u16string RowText(uint32_t r, uint32_t which) {
        GuestPtr<MenuScene16Object> row(ObjectOf(Row(r)));
        const TextRecord* records[] = {&*row.At(&MenuScene16Object::first_text),
                                       &*row.At(&MenuScene16Object::second_text),
                                       &*row.At(&MenuScene16Object::third_text)};
        return ReadGuestWide(records[which]->chars);
    }
    // The result starts at 0, so a 1 can only come from the press having been claimed during the
    // call.
    uint32_t PressRow(uint32_t r) {
        uint32_t handled = 0;
        Press(scene_, Row(r), 1, &handled);
        return handled;
    }
    // Tells the two meanings of back apart: 0 leaves it to the framework, 1 means the scene
    // consumed it, whether it cancelled a choice or swallowed the press.
    uint32_t PressBack() {
        uint32_t handled = 0;
        Press(scene_, Element(scene_, "SubBack"), 1, &handled);
        return handled;
    }
    // Goes through the scene's own team and not team_, so it shows the scene's edits. It needs a
    // scene that holds a copy: the team word is 0 after a teardown and when there was no record to
    // copy.
    GuestPtr<RosterPlayer> ScenePlayer(uint32_t r) {
        return GuestPtr<RosterPlayer>(GuestPtr<RosterTeam>(Subs()->team)->players[r]);
    }

    GuestPtr<RosterTeam> team_;
    GuestPtr<UiManager> manager_;
    uint32_t scene_ = 0;
};

TEST_F(SubstitutionSceneTest, PreselectedRowWaitsForAnAvailableBenchPlayer) {
    OpenSubs(1, 2);
    EXPECT_EQ(int32_t(Subs()->chosen_starter), 2);
    EXPECT_EQ(Subs()->choosing_starter, 0);
    // The mark is set on the scene's player while the manager's player 2 keeps 0 below. That holds
    // only if the copy has player records of its own and does not share the pointers.
    EXPECT_EQ(ScenePlayer(2)->flag, 1);
    // Starter 2 sends the focus to row 7, which is 2 + 5, the bench row with the same position.
    EXPECT_EQ(FocusOf(1), Row(7));
    // The scene edits a copy, not the manager's record.
    EXPECT_NE(uint32_t(Subs()->team), team_.address());
    EXPECT_EQ(GuestPtr<RosterPlayer>(team_->players[2])->flag, 0);
    // Back is swallowed and changes nothing.
    EXPECT_EQ(PressBack(), 1u);
    EXPECT_EQ(int32_t(Subs()->chosen_starter), 2);
}

TEST_F(SubstitutionSceneTest, UnavailableBenchPlayerIsRefused) {
    OpenSubs(0, 99);
    PressRow(2);
    // Sets the same mark that the preselected starter carries. The press on row 7 must then leave
    // chosen_bench at -1, the players in place and the changed byte at 0.
    ScenePlayer(7)->flag = 1;
    PressRow(7);
    EXPECT_EQ(int32_t(Subs()->chosen_bench), -1);
    EXPECT_EQ(ScenePlayer(2)->id, 102);
    EXPECT_EQ(Load8(TitleAppChangedByte(0)), 0);
}

TEST_F(SubstitutionSceneTest, StarterThenBenchRowSwapsPlayersRowsAndStarterWord) {
    OpenSubs(0, 99);
    EXPECT_EQ(PressBack(), 0u);  // the first step leaves back to the framework
    EXPECT_EQ(PressRow(2), 1u);
    EXPECT_EQ(FocusOf(1), Row(7));
    // Taken before the swap because this text belongs to the row: the name and jersey travel with
    // the player, this one must not.
    const std::u16string third_before = RowText(2, 2);
    // Two different counts make the exchange visible. Row 2 starts with 2 and row 6 with 4, and
    // after the swap they read 4 and 2.
    MenuScene16::SetEnabledCount(guest(), ObjectOf(Row(2)), 2);
    MenuScene16::SetEnabledCount(guest(), ObjectOf(Row(6)), 4);
    // A negative id pins down the sign handling. From -13 the starter word must become -3, the
    // value of a remainder by ten that truncates toward zero; a floored one would give 7.
    ScenePlayer(6)->id = -13;
    EXPECT_EQ(PressRow(6), 1u);
    EXPECT_EQ(ScenePlayer(2)->id, -13);
    EXPECT_EQ(ScenePlayer(6)->id, 102);
    EXPECT_EQ(RowText(2, 0), u"P6 Doe");
    EXPECT_EQ(RowText(2, 1), u"26");
    EXPECT_EQ(RowText(2, 2), third_before);
    EXPECT_EQ(RowText(6, 0), u"P2 Doe");
    EXPECT_EQ(RowText(6, 1), u"22");
    EXPECT_EQ(MenuScene16::GetEnabledCount(guest(), ObjectOf(Row(2))), 4);
    EXPECT_EQ(MenuScene16::GetEnabledCount(guest(), ObjectOf(Row(6))), 2);
    EXPECT_EQ(int32_t(Load32(TitleAppStarterWord(0, 2))), -3);
    EXPECT_EQ(Load8(TitleAppChangedByte(0)), 1);
    // A finished swap returns the focus to the starter row and the scene to its first step, so
    // another swap can follow without reopening it.
    EXPECT_EQ(FocusOf(1), Row(2));
    EXPECT_EQ(Subs()->choosing_starter, 1);
}

TEST_F(SubstitutionSceneTest, BackInTheBenchStepCancelsTheChoice) {
    OpenSubs(0, 99);
    PressRow(1);
    EXPECT_EQ(PressBack(), 1u);
    // Cancelling resets both choices to -1 and puts the focus back on the starter row that was
    // picked. The preselected course differs: there back is claimed too, but the choice stays.
    EXPECT_EQ(int32_t(Subs()->chosen_starter), -1);
    EXPECT_EQ(int32_t(Subs()->chosen_bench), -1);
    EXPECT_EQ(Subs()->choosing_starter, 1);
    EXPECT_EQ(FocusOf(1), Row(1));
}

TEST_F(SubstitutionSceneTest, TeardownPublishesAChangedLineupOnceAndFreesNothingTwice) {
    OpenSubs(0, 99);
    // Unchanged: the manager is left alone.
    Send(scene_, xui::kMsgDestroy);
    EXPECT_EQ(uint32_t(SidePendingTeamRecord(*manager_, 0)), 0u);
    EXPECT_EQ(SideStopWord(*manager_, 0), 0);

    // A second scene for the changed case. Swapping rows 0 and 5 sets the changed byte, and the
    // teardown then publishes a record with player 105 in slot 0 and sets the side's stop word to
    // 1.
    OpenSubs(0, 99);
    PressRow(0);
    PressRow(5);
    // Read before the teardown, which sets the scene's team word to 0 and would leave no way to
    // find the freed block.
    const uint32_t own_copy = Subs()->team;
    Send(scene_, xui::kMsgDestroy);
    GuestPtr<RosterTeam> pending(SidePendingTeamRecord(*manager_, 0));
    ASSERT_TRUE(pending);
    EXPECT_EQ(GuestPtr<RosterPlayer>(pending->players[0])->id, 105);
    EXPECT_EQ(SideStopWord(*manager_, 0), 1);
    EXPECT_EQ(uint32_t(Subs()->team), 0u);

    // The guest heap ignores a plain second free; a block that took the freed
    // copy's place shows whether a second teardown frees it again.
    EXPECT_EQ(heap().BlockSize(own_copy), 0u);
    uint32_t reused = 0;
    // Allocates blocks of the same size until the heap hands out the address of the freed copy,
    // giving up after 256. The assert after the loop is needed because the rest proves nothing
    // unless that address is in use again.
    for (int i = 0; i < 256 && reused != own_copy; ++i) reused = AllocTracked(guest(), sizeof(RosterTeam));
    ASSERT_EQ(reused, own_copy);
    // The object still answers a destroy message. With its team word at 0 it must neither free the
    // block now at the old address nor replace or free the lineup already handed over.
    Send(scene_, xui::kMsgDestroy);
    EXPECT_NE(heap().BlockSize(reused), 0u);
    EXPECT_EQ(uint32_t(SidePendingTeamRecord(*manager_, 0)), pending.address());
    EXPECT_NE(heap().BlockSize(pending.address()), 0u);
}

}  // namespace

namespace {

TEST_F(SubstitutionSceneTest, PreselectedSwapHandsTheMatchBack) {
    // Mode 2 is set so that the change to 1 after the swap can be seen. The ordinary course does
    // not need it.
    SetAppRunMode(2);
    OpenSubs(1, 2);
    EXPECT_EQ(PressRow(6), 1u);
    EXPECT_EQ(ScenePlayer(2)->id, 106);
    // The player who went off keeps his mark on the bench and cannot come back in.
    EXPECT_EQ(ScenePlayer(6)->flag, 1);
    EXPECT_EQ(AppRunMode(), 1);
    // The scene is still open after the swap. Player 102 now sits in row 6 with his mark, so
    // picking row 2 and then row 6 would bring him back, and the refusal leaves 106 in row 2.
    PressRow(2);
    PressRow(6);
    EXPECT_EQ(int32_t(Subs()->chosen_bench), -1);
    EXPECT_EQ(ScenePlayer(2)->id, 106);
    // The run mode is global and the fixture's destructor does not reset it, so the test does.
    SetAppRunMode(0);
}

}  // namespace

namespace {

// Global because the replacement below is a plain function with no room for captured state. The
// test that installs it clears the list first.
std::vector<std::pair<uint32_t, uint8_t>> g_subs_run_bytes;
// Stands in for SetObjectByte64 and only records the object and value, so the plain blocks used as
// pads are never written.
void SubsRunByte(Guest&, uint32_t object, uint8_t value) { g_subs_run_bytes.emplace_back(object, value); }

// The timeline plays of the rows and their bodies, in order.
std::vector<std::string> RowPlays() {
    // Keeps the log lines that start with a row name or with RowBody. All bodies share one name,
    // so a line does not tell which row played: only its position in the list does.
    std::vector<std::string> plays;
    for (const std::string& line : xui::TimelineLog())
        if (line.rfind("play Sub", 0) == 0 || line.rfind("play RowBody", 0) == 0) plays.push_back(line);
    return plays;
}

// Completed with a row number and frames, such as "2 0 0 3", where 0 and 3 are the pick and
// pick_end frames of the scene text. The three marks below carry their frames in the same way, so
// the numbers must follow SubstitutionScene.
const std::string kPick = "play SubRow";
const std::string kMarked = "play RowBody 0 0 5";
const std::string kUnmarked = "play RowBody 10 10 15";
const std::string kClear = "play RowBody 20 20 25";

TEST_F(SubstitutionSceneTest, ThePickAndTheMarksFollowTheChoiceAndAreClearedByBack) {
    xui::ClearLogs();
    OpenSubs(1, 2);
    // The pick comes first, then one play for each of the five starter rows in order. Starter 2 is
    // the third of them, so the marked play is third; for starter 4 further down it is the last.
    EXPECT_EQ(RowPlays(), (std::vector<std::string>{kPick + "2 0 0 3", kUnmarked, kUnmarked, kMarked,
                                                    kUnmarked, kUnmarked}));

    OpenSubs(0, 99);
    xui::ClearLogs();
    PressRow(4);
    EXPECT_EQ(RowPlays(), (std::vector<std::string>{kPick + "4 0 0 3", kUnmarked, kUnmarked, kUnmarked,
                                                    kUnmarked, kMarked}));
    xui::ClearLogs();
    PressBack();
    // Back clears five bodies, marked or not, and plays no pick.
    EXPECT_EQ(RowPlays(), std::vector<std::string>(5, kClear));
    // The swap clears the marks before the players change places.
    PressRow(0);
    xui::ClearLogs();
    PressRow(9);
    EXPECT_EQ(RowPlays(), std::vector<std::string>(5, kClear));
}

TEST_F(SubstitutionSceneTest, OtherNotificationsChangeNothing) {
    OpenSubs(0, 99);
    uint32_t handled = 0;
    // The first word is the notification code. Code 2 on a starter row must not count as a press,
    // so no starter is chosen and the message stays unhandled.
    Send(scene_, xui::kMsgNotify, {2, Row(2), 0, 0}, &handled);
    EXPECT_EQ(handled, 0u);
    EXPECT_EQ(int32_t(Subs()->chosen_starter), -1);
    EXPECT_EQ(Subs()->choosing_starter, 1);
}

TEST_F(SubstitutionSceneTest, WithoutATeamToCopyTheRowsStayEmptyAndNothingIsPublished) {
    // The fixture has already set the pending record to 0, so neither source of a copy is left.
    // The scene must still open and take presses on both steps without a team to read.
    SideTeamRecord(*manager_, 0) = 0;
    OpenSubs(0, 99);
    EXPECT_EQ(uint32_t(Subs()->team), 0u);
    EXPECT_EQ(RowText(0, 0), u"");
    PressRow(2);
    PressRow(6);
    EXPECT_EQ(Load8(TitleAppChangedByte(0)), 0);
    // Even with a change made elsewhere, the teardown has nothing to hand over.
    Store8(TitleAppChangedByte(0), 1);
    Send(scene_, xui::kMsgDestroy);
    EXPECT_EQ(uint32_t(SidePendingTeamRecord(*manager_, 0)), 0u);
    EXPECT_EQ(SideStopWord(*manager_, 0), 0);
}

TEST_F(SubstitutionSceneTest, AMissingRowObjectAbandonsTheSwapBeforeAnythingChanges) {
    // Written over the fixture's scene before it is opened. Index 6 makes SubBench1 a plain
    // button, which can be pressed but has no row object behind it.
    WriteScene("subs.scn", SubstitutionScene(6));
    OpenSubs(0, 99);
    // Seeded with 2 because a completed swap would bring in player 106 and change the word.
    // Finding 2 again shows that it was not touched.
    Store32(TitleAppStarterWord(0, 2), 2);
    PressRow(2);
    // Cleared after the starter pick, whose own plays would otherwise hide whether the bench press
    // played anything.
    xui::ClearLogs();
    PressRow(6);
    EXPECT_EQ(ScenePlayer(2)->id, 102);
    EXPECT_EQ(ScenePlayer(6)->id, 106);
    EXPECT_EQ(RowText(2, 0), u"P2 Doe");
    EXPECT_EQ(Load32(TitleAppStarterWord(0, 2)), 2u);
    EXPECT_EQ(Load8(TitleAppChangedByte(0)), 0);
    EXPECT_TRUE(RowPlays().empty()) << "not even the marks are cleared";
}

TEST_F(SubstitutionSceneTest, PreselectedSwapStopsTheUiWorkersAndGoesBackToTheOverlayForEveryone) {
    g_subs_run_bytes.clear();
    auto previous =
        tern::runtime::OverrideFunction(GuestAddressOf<&SetObjectByte64>(), &TranslatedEntry<&SubsRunByte>);
    // Slot 1 is left at 0 to show that an empty pad is skipped: the expected calls name pads 0, 2
    // and 3 only, each with the value 0.
    const uint32_t pads[4] = {Alloc(128), 0, Alloc(128), Alloc(128)};
    for (uint32_t u = 0; u < 4; ++u) Store32(ui_data::kUiInputDeviceTable + 4 * u, pads[u]);
    WriteScene("overlay.scn", "Scene overlay\n");
    const uint32_t overlay = Open("overlay.scn");
    Store32(scenes_data::kOverlaySceneHandle, overlay);
    SetAppRunMode(2);

    Show(overlay);
    OpenSubs(1, 3);
    // Puts the overlay beneath the scene, so that going back has somewhere to land. The logs are
    // cleared afterwards to keep this forward step out of the comparison.
    xui::UiNavigateForward(guest(), overlay, 0, scene_, kAnyUser);
    xui::ClearLogs();
    EXPECT_EQ(PressRow(8), 1u);
    EXPECT_EQ(g_subs_run_bytes,
              (std::vector<std::pair<uint32_t, uint8_t>>{{pads[0], 0}, {pads[2], 0}, {pads[3], 0}}));
    EXPECT_EQ(AppRunMode(), 1);
    // The press came from user 1, yet the step back is logged for user 255.
    EXPECT_EQ(xui::NavigationLog(), std::vector<std::string>{"back subs overlay user 255"});
    const std::vector<uint32_t> stack = xui::SceneStack(UiLayerEntry(0));
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack.back(), overlay);

    // The override, the pad table, the overlay handle and the run mode outlive the test and are
    // not covered by the fixture's destructor.
    tern::runtime::OverrideFunction(GuestAddressOf<&SetObjectByte64>(), previous);
    for (uint32_t u = 0; u < 4; ++u) Store32(ui_data::kUiInputDeviceTable + 4 * u, 0);
    Store32(scenes_data::kOverlaySceneHandle, 0);
    SetAppRunMode(0);
}

TEST_F(SubstitutionSceneTest, EachSideEditsACopyOfItsPendingLineupElseOfItsTeam) {
    struct Case {
        uint32_t side;
        bool pending;
        int32_t team_id;  // of the record the scene copies
    };
    // The expected id is 40 plus the side when a lineup is pending and 10 plus the side otherwise.
    // Side 1 therefore gives 41 or 11, and a copy from the wrong side or the wrong record shows in
    // the number.
    const Case cases[] = {{0, true, 40},
                          {0, false, 10},
                          {1, true, 41},
                          {1, false, 11},
                          // Any other side word is side 1.
                          {7, true, 41},
                          {7, false, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + (c.pending ? " pending" : ""));
        for (uint32_t side = 0; side < 2; ++side) {
            auto team = New<RosterTeam>();
            team->id = int32_t(10 + side);
            SideTeamRecord(*manager_, side) = team.address();
            uint32_t pending = 0;
            if (c.pending) {
                auto record = New<RosterTeam>();
                record->id = int32_t(40 + side);
                pending = record.address();
            }
            SidePendingTeamRecord(*manager_, side) = pending;
            // A side with a lineup waiting is stopped, so no sync replaces the copy.
            SideStopWord(*manager_, side) = 1;
        }
        // Built by hand because OpenSubs fixes the side at 0.
        GuestPtr<SubstitutionInit> init(Alloc(sizeof(SubstitutionInit)));
        init->preselected = 0;
        init->row = 99;
        init->side = c.side;
        init->user = 0;
        scene_ = Open("subs.scn", init.address());
        GuestPtr<RosterTeam> copy(Subs()->team);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->id, c.team_id);
        EXPECT_NE(copy.address(), uint32_t(SideTeamRecord(*manager_, c.side)));
        EXPECT_NE(copy.address(), uint32_t(SidePendingTeamRecord(*manager_, c.side)));
        // Records the scene did not allocate are not the fixture's to free.
        Send(scene_, xui::kMsgDestroy);
        SidePendingTeamRecord(*manager_, 0) = 0;
        SidePendingTeamRecord(*manager_, 1) = 0;
    }
    // The loop stopped both sides, and the fixture's destructor resets only side 0.
    SideStopWord(*manager_, 1) = 0;
}

// A held match whose on-court words reorder the rows.
class SubstitutionSyncTest : public SubstitutionSceneTest {
  protected:
    SubstitutionSyncTest() {
        // The table entry for team id 3, at four bytes per pointer. It is a separate copy from the
        // manager's record below, so the original order survives when that record is replaced.
        entry_ = New<RosterTeam>();
        CloneRosterTeam(guest(), entry_, team_);
        Store32(kGroupRecordTable + 4 * 3, entry_.address());
        const uint32_t own = AllocTracked(guest(), sizeof(RosterTeam));
        CloneRosterTeam(guest(), GuestPtr<RosterTeam>(own), team_);
        SideTeamRecord(*manager_, 0) = own;
        auto match = New<Match>();
        for (int side = 0; side < 2; ++side) {
            teams_[side] = New<Team>();
            // Words 0 to 4 in order mean that there is nothing to sync, so a test that wants a new
            // order writes its own words.
            for (int k = 0; k < 5; ++k) teams_[side]->lineup[uint32_t(k)] = k;
        }
        match->team0 = teams_[0].address();
        match->team1 = teams_[1].address();
        Store32(kTitleApp + app_data::kTitleAppMatch, match.address());
        // The base constructor has just set this to 1 to prevent a sync. It must go back to 0
        // here, or the lineup words would have no effect.
        Store32(kOptionWord, 0);
        SideSyncedByte(*manager_, 0) = 0;
    }
    ~SubstitutionSyncTest() override {
        Store32(kTitleApp + app_data::kTitleAppMatch, 0);
        Store32(kGroupRecordTable + 4 * 3, 0);
    }
    // Ids are 100 plus the original slot, so the last digit of each entry tells where the player
    // in that row came from.
    std::vector<int32_t> SceneIds() {
        std::vector<int32_t> ids;
        for (uint32_t r = 0; r < 10; ++r) ids.push_back(ScenePlayer(r)->id);
        return ids;
    }

    GuestPtr<RosterTeam> entry_;
    GuestPtr<Team> teams_[2];
};

TEST_F(SubstitutionSyncTest, OnCourtWordsOrderTheRowsAndBecomeTheManagersRecordAndStarterWords) {
    for (uint32_t k = 0; k < 5; ++k) teams_[0]->lineup[k] = std::vector<int32_t>{3, 0, 1, 2, 4}[k];
    OpenSubs(0, 99);
    // Row k takes the player of slot words[k]: the first word 3 puts 103 on top and the second
    // word 0 puts 100 next. The bench rows 5 to 9 keep their order.
    EXPECT_EQ(SceneIds(), (std::vector<int32_t>{103, 100, 101, 102, 104, 105, 106, 107, 108, 109}));
    EXPECT_EQ(RowText(0, 0), u"P3 Doe");
    EXPECT_EQ(SideSyncedByte(*manager_, 0), 1);
    std::vector<int32_t> starters;
    for (uint32_t k = 0; k < 5; ++k) starters.push_back(int32_t(Load32(TitleAppStarterWord(0, k))));
    EXPECT_EQ(starters, (std::vector<int32_t>{3, 0, 1, 2, 4}));
    // The manager's record is replaced by the synced order; the scene edits a copy of it.
    GuestPtr<RosterTeam> record(SideTeamRecord(*manager_, 0));
    EXPECT_EQ(GuestPtr<RosterPlayer>(record->players[0])->id, 103);
    EXPECT_NE(uint32_t(Subs()->team), record.address());
}

TEST_F(SubstitutionSyncTest, AnUnchangedOrBadMatchLineupSyncsNothingButTheSceneStillCopiesTheRecord) {
    for (const std::vector<int32_t>& words :
         {std::vector<int32_t>{0, 1, 2, 3, 4}, std::vector<int32_t>{1, 1, 2, 3, 4},
          std::vector<int32_t>{0, 1, 2, 3, 10}}) {
        // Gives the three lineups the labels 4, 14 and 10. The first is already in order, the
        // second names slot 1 twice, and the third has a 10 where slots end at 9.
        SCOPED_TRACE(words[0] * 10 + words[4]);
        for (uint32_t k = 0; k < 5; ++k) teams_[0]->lineup[k] = words[k];
        OpenSubs(0, 99);
        EXPECT_EQ(SceneIds(), (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
        EXPECT_EQ(SideSyncedByte(*manager_, 0), 0);
        EXPECT_EQ(GuestPtr<RosterTeam>(Subs()->team)->id, 3);
        EXPECT_NE(uint32_t(Subs()->team), uint32_t(SideTeamRecord(*manager_, 0)));
        Send(scene_, xui::kMsgDestroy);
    }
}

TEST_F(SubstitutionSyncTest, NoSyncWhileTheSideIsStoppedOrAlreadySynced) {
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        for (uint32_t k = 0; k < 5; ++k) teams_[0]->lineup[k] = std::vector<int32_t>{3, 0, 1, 2, 4}[k];
        // Each pass sets one of three blocks and clears the other two: the stop word, the synced
        // byte, then the option word. The lineup would bring 103 to the top, so 100 in row 0 shows
        // that each is enough alone.
        SideStopWord(*manager_, 0) = which == 0 ? 1 : 0;
        SideSyncedByte(*manager_, 0) = which == 1 ? 1 : 0;
        Store32(kOptionWord, which == 2 ? 1 : 0);
        OpenSubs(0, 99);
        EXPECT_EQ(ScenePlayer(0)->id, 100);
        Send(scene_, xui::kMsgDestroy);
    }
    SideStopWord(*manager_, 0) = 0;
}

}  // namespace
