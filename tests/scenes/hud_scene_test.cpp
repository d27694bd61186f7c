// The in-match overlay: its set-up and message map, the busy flags and the
// resume, the substitution boards reached through the overlay entry point,
// and the event panels.

#include "generated/default/scenes/hud_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/hud_entry_points.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_scene_files.h"
#include "runtime/cpu/function_table.h"
#include "tests/support/hud_overlay_scene.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;
namespace child = title::hud_child;
using Lines = std::vector<std::string>;

// Neither id equals a side number. Entries sit at kGroupRecordTable + 4 * id, so code that indexed
// the table by side 0 or 1 would miss them and the expected names would not appear.
constexpr uint32_t kTableTeam0 = 4;
constexpr uint32_t kTableTeam1 = 9;

// Keeps the mode of each refresh call, so a test can check both how often it ran and with what
// argument.
std::vector<uint32_t> g_refresh_modes;
void RecordRefresh(Guest&, TitleAppPtr, uint32_t mode) { g_refresh_modes.push_back(mode); }

// Opens the overlay with two complete teams, a string table and a replaced user slot refresh. Each
// side has a record in the UI manager and a table entry under the same id, and the tests tell them
// apart by short name: REC and HOM for side 0, VIS and AWY for side 1.
class HudSceneTest : public test::SceneKit {
  protected:
    HudSceneTest() {
        g_refresh_modes.clear();
        // Installed before the scene opens, so no refresh reaches the real function while the
        // fixture lives. The displaced function is kept for the destructor.
        replaced_ = {GuestAddressOf<&RefreshUserSlotsFromUi>(),
                     tern::runtime::OverrideFunction(GuestAddressOf<&RefreshUserSlotsFromUi>(),
                                                     &TranslatedEntry<&RecordRefresh>)};
        manager_ = GetUiManager(guest());
        // The side records name table entries whose short names differ from
        // their own, so a text shows which of the two it was taken from.
        SideTeamRecord(*manager_, 0) = Record(kTableTeam0, u"REC");
        SideTeamRecord(*manager_, 1) = Record(kTableTeam1, u"VIS");
        entries_[0] = Entry(kTableTeam0, u"HOM", 0);
        entries_[1] = Entry(kTableTeam1, u"AWY", 1);
        WriteStringTable({{"HUD_POINT", "%d point"},
                          {"HUD_POINTS", "%d points"},
                          {"HUD_PLAY_CALL", "Play"},
                          {"HUD_DEFENSE_CALL", "Defense"},
                          {"HUD_PLAY_1", "Pick"},
                          {"HUD_DEFENSE_1", "Press"},
                          {"HUD_REPORT_0", "Fresh"},
                          {"HUD_REPORT_1", "Tired"},
                          {"HUD_REPORT_OTHER", "Hurt"},
                          {"HUD_EMPTY", ""},
                          {"HUD_HELLO", "Timeout"}});
        WriteScene("overlay.scn", test::HudOverlaySceneFile());
        overlay_ = Open("overlay.scn");
        hud_ = GuestPtr<HudSceneObject>(ObjectOf(overlay_));
        // Drops what opening the scene logged, so a test sees only the timelines that it starts
        // itself.
        xui::ClearLogs();
    }
    // The two table slots and the overlay handle lie at fixed guest addresses, so they are zeroed
    // by hand; otherwise they would go on naming this test's objects.
    ~HudSceneTest() override {
        Store32(kGroupRecordTable + 4 * kTableTeam0, 0);
        Store32(kGroupRecordTable + 4 * kTableTeam1, 0);
        Store32(scenes_data::kOverlaySceneHandle, 0);
        tern::runtime::OverrideFunction(replaced_.first, replaced_.second);
        DestroyUiManager(guest());
    }

    uint32_t Record(uint32_t id, std::u16string_view short_name) {
        auto team = New<RosterTeam>();
        team->id = int32_t(id);
        for (size_t i = 0; i < short_name.size(); ++i) team->short_name[uint32_t(i)] = short_name[i];
        return team.address();
    }
    // A table entry whose player k is "F<side><k> L<side><k>", jersey 10 * side + k.
    GuestPtr<RosterTeam> Entry(uint32_t id, std::u16string_view short_name, uint32_t side) {
        // Side 1, player 9 becomes "F19 L19" with jersey 19, so a wrong side or player shows in
        // the text itself. The tag adds k to the character '0', which gives a digit only up to 9.
        GuestPtr<RosterTeam> team(Record(id, short_name));
        for (uint32_t k = 0; k < kTeamPlayerCount; ++k) {
            auto player = New<RosterPlayer>();
            const std::u16string tag = std::u16string(1, char16_t(u'0' + side)) + char16_t(u'0' + k);
            const std::u16string first = u"F" + tag, last = u"L" + tag;
            for (size_t i = 0; i < first.size(); ++i) player->first_name[uint32_t(i)] = first[i];
            for (size_t i = 0; i < last.size(); ++i) player->last_name[uint32_t(i)] = last[i];
            player->jersey = int32_t(10 * side + k);
            team->players[k] = player.address();
        }
        // Publishes the entry under its id; the destructor clears the same slot.
        Store32(kGroupRecordTable + 4 * id, team.address());
        return team;
    }

    // Takes a position in the overlay's child array. The child:: constants and the bare numbers in
    // the tests, such as 208 or 227, are both such positions.
    uint32_t C(uint32_t i) const { return hud_->Child(i); }
    std::string TextOf(uint32_t i) const { return State(C(i)).text; }
    bool Shown(uint32_t i) const { return State(C(i)).shown; }
    void SetText(uint32_t i, std::u16string_view text) { xui::UiSetText(C(i), GuestWideText(text)); }
    // Copies the flags into a vector of the same length as FlagsWith builds, so one comparison
    // covers the raised flags and the lowered ones together.
    std::vector<int> Flags() const { return std::vector<int>(hud_->busy, hud_->busy + kHudBusyFlagCount); }
    static std::vector<int> FlagsWith(std::initializer_list<uint32_t> up) {
        std::vector<int> flags(kHudBusyFlagCount, 0);
        for (uint32_t f : up) flags[f] = 1;
        return flags;
    }
    // The timelines played, as "<identifier> <start frame>".
    static Lines Plays() {
        // Keeps the second and third words of a log line, so "w0 w1 w2 w3" gives "w1 w2". If no
        // third space follows, the length runs past the end and substr stops at the end of the
        // line.
        Lines out;
        for (const std::string& line : xui::TimelineLog()) {
            const size_t a = line.find(' '), b = line.find(' ', a + 1), c = line.find(' ', b + 1);
            out.push_back(line.substr(a + 1, c - a - 1));
        }
        return out;
    }
    static std::string Id(uint32_t i) { return test::HudChildId(i); }

    GuestPtr<UiManager> manager_;
    GuestPtr<RosterTeam> entries_[2];
    uint32_t overlay_ = 0;
    GuestPtr<HudSceneObject> hud_;
    std::pair<uint32_t, PPCFunc*> replaced_;
};

TEST_F(HudSceneTest, SetUpPublishesTheHandleClearsTheReportAndBindsEveryChild) {
    ASSERT_TRUE(hud_);
    EXPECT_EQ(OverlaySceneHandle(), overlay_);
    EXPECT_EQ(Flags(), FlagsWith({}));
    // 99 stands for no player and no kind yet: a report shown with slot 99 leaves the name alone,
    // as a later test checks.
    EXPECT_EQ(hud_->report_slot, 99);
    EXPECT_EQ(hud_->report_kind, 99u);
    EXPECT_EQ(hud_->report_value_a, 0);
    EXPECT_EQ(hud_->report_value_b, 0);
    EXPECT_EQ(hud_->report_side, 0u);
    for (uint32_t i = 0; i < kHudChildCount; ++i) EXPECT_EQ(State(C(i)).identifier, Id(i)) << i;
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(HudSceneTest, AMissingChildStaysZeroWithOneReportAndTheSceneGoesOn) {
    std::string file = test::HudOverlaySceneFile();
    const std::string line = "  RangeControl " + Id(child::kReportName) + " range=0,10 focusable=0\n";
    // If the scene text no longer held this exact line, find would return npos and erase would
    // throw, so the test cannot pass on an unchanged file.
    file.erase(file.find(line), line.size());
    WriteScene("partial.scn", file);
    ClearReports();
    const uint32_t scene = Open("partial.scn");
    GuestPtr<HudSceneObject> hud(ObjectOf(scene));
    EXPECT_EQ(hud->Child(child::kReportName), 0u);
    EXPECT_NE(hud->Child(child::kReportHigh), 0u);
    // One child reported (the wide assertion reports its banner and its text).
    size_t named = 0;
    for (const auto& r : reports()) named += r.text.find("ReportName") != std::string::npos;
    EXPECT_EQ(named, 1u);
    EXPECT_EQ(ReportCount(), 2u);
    // The panel has a name to write but no child to write it to; the raised flag shows that the
    // call still ran through.
    HudScene::ShowPlayerReportPanel(guest(), hud.address());
    EXPECT_EQ(hud->busy[kHudReportFlag], 1u);
}

TEST_F(HudSceneTest, DestroyClearsTheHandleAndRefreshesTheUserSlotsInModeZero) {
    // Starts at 7 so that the 0 read afterwards must have been written during the send.
    uint32_t handled = 7;
    EXPECT_EQ(Send(overlay_, xui::kMsgDestroy, {}, &handled), 0u);
    EXPECT_EQ(handled, 0u);
    EXPECT_EQ(OverlaySceneHandle(), 0u);
    EXPECT_EQ(g_refresh_modes, std::vector<uint32_t>{0});
}

TEST_F(HudSceneTest, TransitionStartMakesTheOverlayCurrentOnlyForOneAndThreeWithoutATimeline) {
    const uint32_t other = Alloc(4);
    for (uint32_t kind : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(kind);
        // Set anew for each kind, because kind 1 leaves the overlay current and kind 2 would then
        // seem to have done the same.
        SetCurrentSceneHandle(guest(), other);
        xui::ClearLogs();
        uint32_t handled = 0;
        EXPECT_EQ(Send(overlay_, xui::kMsgTransitionStart, {kind}, &handled), 0u);
        EXPECT_EQ(handled, 0u);
        EXPECT_EQ(GetCurrentSceneHandle(guest()), kind == 1 || kind == 3 ? overlay_ : other);
        EXPECT_TRUE(xui::TimelineLog().empty());
    }
}

// Raises every flag before each message, so the one missing from the result identifies the panel.
// Together the cases show the layout: scoring from 0, option from 2, event up to 5, boards up to
// 7, and the report on 9.
TEST_F(HudSceneTest, ATimelineEndClearsOnlyThatPanelsFlag) {
    struct Case {
        uint32_t element;
        std::vector<int> left;  // flags still up of all ten
    };
    std::vector<Case> cases = {
        {child::kOptionPanel1, FlagsWith({0, 1, 2, 4, 5, 6, 7, 8, 9})},
        {child::kScoringPanel, FlagsWith({1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {child::kBoard1, FlagsWith({0, 1, 2, 3, 4, 5, 6, 8, 9})},
        {child::kReportPanel, FlagsWith({0, 1, 2, 3, 4, 5, 6, 7, 8})},
        {child::kEventPanel + 1, FlagsWith({0, 1, 2, 3, 4, 6, 7, 8, 9})},
        // Not one of the ten panels: the board frame, a text, the message panel.
        {child::kBoardFrame, FlagsWith({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {child::kReportName, FlagsWith({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {child::kMessagePanel, FlagsWith({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Id(c.element));
        for (uint32_t f = 0; f < 10; ++f) hud_->busy[f] = 1;
        EXPECT_EQ(Send(overlay_, xui::kMsgTimelineEnd, {C(c.element)}), 0u);
        EXPECT_EQ(Flags(), c.left);
    }
    // An element whose identifier cannot be read.
    EXPECT_EQ(Send(overlay_, xui::kMsgTimelineEnd, {0u}), 0u);
    EXPECT_EQ(Flags(), FlagsWith({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(HudSceneTest, ResumeReplaysOneSideOfAPairPerCallAndPanelsInOrder) {
    // A resumed panel starts at frame 10, while a panel shown afresh starts at 0 in the other
    // tests.
    const std::string resume = " 10";
    // Both scoring flags are up, yet one call plays side 0 and lowers flag 0 only. Side 1 waits
    // for the next call.
    hud_->busy[0] = hud_->busy[1] = 1;
    HudScenePlayStateAnimations(guest(), hud_.address());
    EXPECT_EQ(Plays(), (Lines{Id(child::kScoringPanel) + resume}));
    EXPECT_EQ(Flags(), FlagsWith({1}));
    xui::ClearLogs();
    HudScenePlayStateAnimations(guest(), hud_.address());
    EXPECT_EQ(Plays(), (Lines{Id(child::kScoringPanel + 1) + resume}));
    EXPECT_EQ(Flags(), FlagsWith({}));

    xui::ClearLogs();
    // Flags 6 and 7 are the two boards, so board 0 plays with the frame and 7 stays up. The
    // report, flag 9, comes before the side value panel, flag 8, so the play order is not the flag
    // order.
    for (uint32_t f : {2u, 6u, 7u, 8u, 9u}) hud_->busy[f] = 1;
    HudScenePlayStateAnimations(guest(), hud_.address());
    EXPECT_EQ(Plays(), (Lines{Id(child::kOptionPanel0) + resume, Id(child::kBoard0) + resume,
                              Id(child::kBoardFrame) + resume, Id(child::kReportPanel) + resume,
                              Id(child::kSideValuePanel) + resume}));
    EXPECT_EQ(Flags(), FlagsWith({7}));

    xui::ClearLogs();
    // Board 1 gets its turn and brings the shared frame with it again; the call after this finds
    // no flag up and plays nothing.
    HudScenePlayStateAnimations(guest(), hud_.address());
    EXPECT_EQ(Plays(), (Lines{Id(child::kBoard1) + resume, Id(child::kBoardFrame) + resume}));
    xui::ClearLogs();
    HudScenePlayStateAnimations(guest(), hud_.address());
    EXPECT_TRUE(Plays().empty());
}

// The boards, through the entry point that gameplay calls.
class HudBoardTest : public HudSceneTest {
  protected:
    // The first index of a pair word picks the first or second player of the pair, not the side; k
    // is the row. Words beyond the given pairs keep what they held.
    void SetPairs(std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
        uint32_t k = 0;
        for (auto [first, second] : pairs) {
            PendingPairWord(*manager_, 0, k) = first;
            PendingPairWord(*manager_, 1, k) = second;
            ++k;
        }
    }
    // Puts "old" in the first name text of each row and shows the row, so that a test can tell an
    // untouched row from a filled or hidden one. Names take 8 children a row and 40 a side: row 2
    // of board 1 starts at kRowNames + 56.
    void MarkRows(uint32_t board) {
        for (uint32_t r = 0; r < 5; ++r) {
            SetText(child::kRowNames + 40 * (board == child::kBoard1) + 8 * r, u"old");
            xui::UiSendShowMessage(guest(), C(board + 1 + r), 1);
        }
    }
    // Row r of a side: first name A and B of both players, numbers, teams.
    Lines RowTexts(uint32_t side, uint32_t r) const {
        // Returns 14 texts, each value twice in a row: 0 to 3 name the first player, 4 to 7 the
        // second, 8 and 9 are the first number, 10 and 11 the second, 12 and 13 the team.
        Lines out;
        for (uint32_t i = 0; i < 8; ++i) out.push_back(TextOf(child::kRowNames + 40 * side + 8 * r + i));
        for (uint32_t i = 0; i < 4; ++i) out.push_back(TextOf(child::kRowNumbers + 20 * side + 4 * r + i));
        for (uint32_t i = 0; i < 2; ++i) out.push_back(TextOf(child::kRowTeams + 10 * side + 2 * r + i));
        return out;
    }
    // 99 marks an empty place in a pair, so this holds once an update has used up the pending
    // pairs.
    bool AllPairWordsNinetyNine() const {
        for (uint32_t k = 0; k < 5; ++k) {
            if (PendingPairWord(*manager_, 0, k) != 99 || PendingPairWord(*manager_, 1, k) != 99)
                return false;
        }
        return true;
    }
};

TEST_F(HudBoardTest, ACountOfThreeFillsTheRowsWithTwoPlayersHidesTheRestAndRaisesTheFlag) {
    MarkRows(child::kBoard0);
    // Row 1 has only its second player, so it is not filled, yet it counts towards the three. Rows
    // 0 to 2 stay shown, and rows 3 and 4 are hidden.
    SetPairs({{5, 7}, {99, 2}, {1, 4}, {99, 99}, {99, 99}});
    // The third argument is 1 for side 0 and 0 for side 1, the reverse of the side number; the
    // fourth is the count of rows.
    HudOnMatchUpdate(guest(), manager_, 1, 3);

    // Rows take the team name from the table entry, HOM, while the title below takes it from the
    // side's record, REC.
    EXPECT_EQ(RowTexts(0, 0), (Lines{"F05", "F05", "L05", "L05", "F07", "F07", "L07", "L07", "5", "5", "7",
                                     "7", "HOM:", "HOM:"}));
    EXPECT_EQ(RowTexts(0, 2), (Lines{"F01", "F01", "L01", "L01", "F04", "F04", "L04", "L04", "1", "1", "4",
                                     "4", "HOM:", "HOM:"}));
    EXPECT_EQ(TextOf(child::kRowNames + 8), "old");  // row 1 left as it was
    EXPECT_EQ(std::vector<bool>({Shown(25), Shown(26), Shown(27), Shown(28), Shown(29)}),
              std::vector<bool>({true, true, true, false, false}));
    EXPECT_NE(TextOf(child::kRowPictures), "");
    EXPECT_EQ(TextOf(child::kBoardTitle), "REC");  // the record's own short name, team format 1
    EXPECT_EQ(Plays(), (Lines{Id(child::kBoard0) + " 0", Id(child::kBoardFrame) + " 0"}));
    EXPECT_EQ(Flags(), FlagsWith({kHudBoardFlag0}));
    EXPECT_TRUE(AllPairWordsNinetyNine());
    EXPECT_EQ(RowTexts(1, 0)[0], "");  // side 1 untouched
}

TEST_F(HudBoardTest, ACountOutsideOneToFiveTouchesNoRowButStillTitlesAnimatesAndFlags) {
    for (int32_t count : {0, 6, -1}) {
        SCOPED_TRACE(count);
        MarkRows(child::kBoard0);
        SetText(child::kBoardTitle, u"");
        // The round before raised this flag, so it is lowered to make the check below count for
        // this one.
        hud_->busy[kHudBoardFlag0] = 0;
        xui::ClearLogs();
        // Five valid pairs, so that nothing but the count can keep the rows from being filled.
        // They are still reset to 99 afterwards.
        SetPairs({{5, 7}, {1, 2}, {3, 4}, {6, 8}, {0, 9}});
        HudOnMatchUpdate(guest(), manager_, 1, count);
        for (uint32_t r = 0; r < 5; ++r) {
            EXPECT_EQ(RowTexts(0, r)[0], "old");
            EXPECT_TRUE(Shown(child::kBoard0 + 1 + r));
        }
        EXPECT_EQ(TextOf(child::kBoardTitle), "REC");
        EXPECT_EQ(Plays(), (Lines{Id(child::kBoard0) + " 0", Id(child::kBoardFrame) + " 0"}));
        EXPECT_EQ(hud_->busy[kHudBoardFlag0], 1u);
        EXPECT_TRUE(AllPairWordsNinetyNine());
    }
}

TEST_F(HudBoardTest, SideOneUsesItsOwnChildrenTeamFormatTwoAndTheSharedFrame) {
    // Players 0 and 9 are the two ends of the team, with jerseys 10 and 19 on side 1.
    SetPairs({{0, 9}});
    HudOnMatchUpdate(guest(), manager_, 0, 1);
    EXPECT_EQ(RowTexts(1, 0), (Lines{"F10", "F10", "L10", "L10", "F19", "F19", "L19", "L19", "10", "10", "19",
                                     "19", "AWY:", "AWY:"}));
    EXPECT_EQ(TextOf(child::kBoardTitle + 1), "@ VIS");
    EXPECT_EQ(Plays(), (Lines{Id(child::kBoard1) + " 0", Id(child::kBoardFrame) + " 0"}));
    EXPECT_EQ(Flags(), FlagsWith({kHudBoardFlag1}));
}

TEST_F(HudBoardTest, AMissingPlayerOrTeamEntryLeavesTheTextsThatNeedItUnchanged) {
    MarkRows(child::kBoard0);
    // Player 7 now has a place in the team but no record behind it, the other way for a player to
    // be missing besides a number past the end.
    entries_[0]->players[7] = 0u;
    SetPairs({{5, 7}, {12, 3}});  // 12 lies past the team's ten
    HudOnMatchUpdate(guest(), manager_, 1, 2);
    // The two halves of a row are filled independently: {5, 7} writes only its first player and
    // {12, 3} only its second.
    const Lines row0 = RowTexts(0, 0);
    EXPECT_EQ(Lines(row0.begin(), row0.begin() + 4), (Lines{"F05", "F05", "L05", "L05"}));
    EXPECT_EQ(row0[8], "5");
    EXPECT_EQ(row0[10], "");  // second player's number untouched
    EXPECT_EQ(RowTexts(0, 1)[0], "old");
    EXPECT_EQ(RowTexts(0, 1)[4], "F03");

    // No table entry for the side: the row is shown, its texts stay.
    MarkRows(child::kBoard0);
    // Only the table loses the team; the side's record remains, which is why the title below still
    // reads REC. The rows were marked again because row 0 held F05 by now.
    Store32(kGroupRecordTable + 4 * kTableTeam0, 0);
    SetPairs({{1, 2}});
    HudOnMatchUpdate(guest(), manager_, 1, 1);
    EXPECT_EQ(RowTexts(0, 0)[0], "old");
    EXPECT_TRUE(Shown(child::kBoard0 + 1));
    EXPECT_EQ(TextOf(child::kBoardTitle), "REC");
}

TEST_F(HudSceneTest, ScoringPicksTheAmountKeyBySingularOrPluralAndTheSidesChildren) {
    struct Case {
        int32_t side;
        int32_t amount;
        const char* shown;
    } cases[] = {{0, 1, "1 point"}, {0, 3, "3 points"}, {1, 2, "2 points"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // The sides' children are interleaved. Single texts sit at base + s, while the amount has
        // two copies a side and so sits at base + 2 * s: side 1 uses the third and fourth.
        const uint32_t s = c.side == 0 ? 0 : 1;
        xui::ClearLogs();
        // The arguments after the panel are the side, the player, the amount and three numbers. An
        // amount of 1 takes HUD_POINT and gives "1 point"; 3 takes HUD_POINTS and gives "3
        // points".
        HudScene::ShowScoringPanel(guest(), hud_.address(), c.side, 3, c.amount, 11, 12, 13);
        EXPECT_EQ(TextOf(child::kScoringAmount + 2 * s), c.shown);
        EXPECT_EQ(TextOf(child::kScoringAmount + 2 * s + 1), c.shown);
        EXPECT_EQ((Lines{TextOf(12 + s), TextOf(14 + s), TextOf(16 + s)}), (Lines{"11", "12", "13"}));
        EXPECT_EQ(TextOf(child::kScoringPlayerName + s), s == 0 ? "F03 L03" : "F13 L13");
        EXPECT_EQ(TextOf(child::kScoringTeam1 + s), s == 0 ? "HOM" : "@ AWY");
        EXPECT_EQ(TextOf(child::kScoringTeam2 + s), s == 0 ? "(HOM)" : "(AWY)");
        EXPECT_EQ(TextOf(child::kScoringTeam3 + s), s == 0 ? "HOM:" : "AWY:");
        EXPECT_TRUE(Shown(child::kScoringPanel + s));
        EXPECT_FALSE(Shown(child::kScoringPanel + 1 - s));
        EXPECT_EQ(Plays(), (Lines{Id(child::kScoringPanel + s) + " 0"}));
    }
    // Side 1 raised flag 1; flag 0 kept the value side 0 gave it.
    EXPECT_EQ(Flags(), FlagsWith({kHudScoringFlag0, kHudScoringFlag1}));
    // With flag 0 lowered, a call for side 5 must leave it down: a side other than 0 is treated as
    // side 1.
    hud_->busy[kHudScoringFlag0] = 0;
    HudScene::ShowScoringPanel(guest(), hud_.address(), 5, 0, 2, 0, 0, 0);
    EXPECT_EQ(Flags(), FlagsWith({kHudScoringFlag1}));
}

TEST_F(HudSceneTest, TheAmountTextIsNeverAFormat) {
    // Only the first conversion is replaced by the amount, whatever its letter; the rest is copied
    // as it stands. With 4, "%%%d" gives "%%4", as the doubled percent sign is neither used up nor
    // shortened, and "pts" has no place for the number.
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {{"%s%s%s%n pts", "4%s%s%n pts"}, {"pts", "pts"}, {"%%%d", "%%4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteStringTable({{"HUD_POINTS", c.text}});
        HudScene::ShowScoringPanel(guest(), hud_.address(), 0, 0, 4, 0, 0, 0);
        EXPECT_EQ(TextOf(child::kScoringAmount), c.shown);
    }
    // No text for the key: the amount texts are empty.
    WriteStringTable({});
    HudScene::ShowScoringPanel(guest(), hud_.address(), 0, 0, 4, 0, 0, 0);
    EXPECT_EQ(TextOf(child::kScoringAmount), "");
}

TEST_F(HudSceneTest, OptionPanelHeadingAndDetailFollowTheFlagAndKind) {
    // A heading other than 0 gives the play heading, so 7 acts like 1, and 0 gives the defence
    // one. Kinds 5 and -1 select no detail key, so the marker "old" survives.
    struct Case {
        int32_t side;
        int32_t heading;
        int32_t kind;
        const char* heading_text;
        const char* detail_text;  // "old": left as it was
    } cases[] = {
        {0, 1, 1, "Play", "Pick"},    {1, 0, 1, "Defense", "Press"}, {0, 7, 5, "Play", "old"},
        {1, 0, -1, "Defense", "old"}, {0, 1, 2, "Play", ""},  // a detail key without a text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.heading) + " " + std::to_string(c.kind));
        const uint32_t panel = c.side == 0 ? child::kOptionPanel0 : child::kOptionPanel1;
        // Children 1 and 2 of a panel hold the detail and 3 and 4 the heading, each text in two
        // copies. Only the detail needs a marker, since the heading is written in each case.
        SetText(panel + 1, u"old");
        SetText(panel + 2, u"old");
        // Both flags are lowered, so the comparison at the end also catches a call that raised the
        // other side's flag.
        hud_->busy[kHudOptionFlag0] = hud_->busy[kHudOptionFlag1] = 0;
        xui::ClearLogs();
        HudScene::ShowOptionPanel(guest(), hud_.address(), c.side, c.heading, c.kind);
        EXPECT_EQ(TextOf(panel + 3), c.heading_text);
        EXPECT_EQ(TextOf(panel + 4), c.heading_text);
        EXPECT_EQ(TextOf(panel + 1), c.detail_text);
        EXPECT_EQ(TextOf(panel + 2), c.detail_text);
        EXPECT_TRUE(Shown(panel));
        EXPECT_FALSE(Shown(c.side == 0 ? child::kOptionPanel1 : child::kOptionPanel0));
        EXPECT_EQ(Plays(), (Lines{Id(panel) + " 0"}));
        EXPECT_EQ(Flags(), FlagsWith({c.side == 0 ? kHudOptionFlag0 : kHudOptionFlag1}));
    }
}

// The team-choice notice is the side's option panel: the play call while the
// team has the ball, the defence call without it, the chosen value its detail.
// A notice shown again and again keeps nothing of its own.
TEST_F(HudSceneTest, TeamChoiceNoticeShowsTheChoiceOnTheSidesOptionPanel) {
    struct Case {
        int32_t side_flag;
        int32_t possession;
        int32_t value;
        // The expected panel is given outright, because a side flag of 5 does not name one of the
        // two sides.
        uint32_t panel;
        const char* heading_text;
        const char* detail_text;
    } cases[] = {
        {0, 1, 1, child::kOptionPanel0, "Play", "Pick"},
        {1, 0, 1, child::kOptionPanel1, "Defense", "Press"},
        {5, 1, 1, child::kOptionPanel1, "Play", "Pick"},    // any side flag but 0 is side 1
        {0, 0, 4, child::kOptionPanel0, "Defense", "old"},  // no such value: detail kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side_flag) + " " + std::to_string(c.possession));
        SetText(c.panel + 1, u"old");
        hud_->busy[kHudOptionFlag0] = hud_->busy[kHudOptionFlag1] = 0;
        xui::ClearLogs();
        // Possession takes the part of the heading and the value that of the kind, so {0, 1, 1}
        // ends in the same texts as the option panel's own first case.
        HudScene::ShowTeamChoice(guest(), hud_.address(), c.side_flag, c.possession, c.value);
        EXPECT_EQ(TextOf(c.panel + 3), c.heading_text);
        EXPECT_EQ(TextOf(c.panel + 1), c.detail_text);
        EXPECT_TRUE(Shown(c.panel));
        EXPECT_EQ(Plays(), (Lines{Id(c.panel) + " 0"}));
        EXPECT_EQ(Flags(), FlagsWith({c.panel == child::kOptionPanel0 ? kHudOptionFlag0 : kHudOptionFlag1}));
    }
}

TEST_F(HudSceneTest, SideValuePanelShowsTheValueAndTheSidesTeam) {
    HudScene::ShowSideValuePanel(guest(), hud_.address(), 1, 42);
    // One panel serves both sides, so the same four children are read whichever side is given. The
    // name is AWY, from the table entry, and not VIS from the record.
    EXPECT_EQ((Lines{TextOf(208), TextOf(209), TextOf(210), TextOf(211)}),
              (Lines{"42", "42", "AWY", "(AWY)"}));
    EXPECT_EQ(Plays(), (Lines{Id(child::kSideValuePanel) + " 0"}));
    EXPECT_EQ(Flags(), FlagsWith({kHudSideValueFlag}));
}

TEST_F(HudSceneTest, PlayerReportShowsTheLowOrHighRangeAndTheKindText) {
    struct Case {
        int32_t value_a;
        uint32_t kind;
        const char* kind_text;
    } cases[] = {{5, 0, "Fresh"}, {6, 1, "Tired"}, {0, 2, "Hurt"}, {9, 99, "Hurt"}};
    // A starting value that no low case uses, so the first case must really write its 5 over it.
    xui::UiSetElementValue(C(child::kReportValueA), 8);
    int32_t last_low = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value_a);
        xui::ClearLogs();
        // The two setters store the report and the last call draws it, so they have to come first.
        // Here the arguments are side 1, player 2, value A and value B.
        HudScene::SetPlayerReport(guest(), hud_.address(), 1, 2, c.value_a, 7);
        HudScene::SetPlayerReportKind(guest(), hud_.address(), c.kind);
        HudScene::ShowPlayerReportPanel(guest(), hud_.address());
        // The switch lies between 5 and 6. In the order given, value A shows 5, keeps 5 for the
        // report of 6, drops to 0, and keeps 0 for the report of 9.
        const bool high = c.value_a >= 6;
        EXPECT_EQ(State(C(child::kReportValueB)).value, 7);
        EXPECT_EQ(Shown(child::kReportHigh), high);
        EXPECT_EQ(Shown(child::kReportLow), !high);
        EXPECT_EQ(Shown(child::kReportValueA), !high);
        if (!high) last_low = c.value_a;
        // On 6 and above the value-A control keeps what the last low report gave it.
        EXPECT_EQ(State(C(child::kReportValueA)).value, last_low);
        EXPECT_EQ(TextOf(child::kReportKind), c.kind_text);
        EXPECT_EQ(TextOf(child::kReportKind + 1), c.kind_text);
        EXPECT_EQ(TextOf(child::kReportName), "F12 L12");
        EXPECT_EQ(TextOf(child::kReportTeam), "AWY");
        EXPECT_EQ(Plays(), (Lines{Id(child::kReportPanel) + " 0"}));
        EXPECT_EQ(Flags(), FlagsWith({kHudReportFlag}));
    }
}

TEST_F(HudSceneTest, AReportBeforeAnySlotWasSetLeavesThePictureAndNameAsTheyAre) {
    SetText(child::kReportName, u"old");
    SetText(child::kReportPicture, u"old");
    // None of these is a player: 99 is the value from set-up, -1 lies below the first and 10 is
    // one past the last of the ten. The field is written directly, without the setter.
    for (int32_t slot : {99, -1, 10}) {
        hud_->report_slot = slot;
        HudScene::ShowPlayerReportPanel(guest(), hud_.address());
        EXPECT_EQ(TextOf(child::kReportName), "old");
        EXPECT_EQ(TextOf(child::kReportPicture), "old");
        // The team needs no slot; the side is still 0 from set-up, so its name is filled in.
        EXPECT_EQ(TextOf(child::kReportTeam), "HOM");
        EXPECT_EQ(TextOf(child::kReportKind), "Hurt");  // kind 99 after set-up
    }
}

TEST_F(HudSceneTest, EventAndMatchupPanelsTakeTheShortNamesOfTheRecordsThemselves) {
    // The argument 3 leads to the second event panel and to side 1, whose record says VIS; the
    // first panel's text is left alone.
    HudShowEventText(guest(), hud_.address(), 3);
    EXPECT_EQ(TextOf(child::kEventText + 1), "VIS:");
    EXPECT_EQ(TextOf(child::kEventText), "");
    EXPECT_EQ(Flags(), FlagsWith({kHudEventFlag1}));

    // The update consumes this flag: it fills the matchup panel and sets the flag back to 0. Here
    // side 0 carries the "@", whereas on the boards side 1 does.
    GetSceneSideRecord()->continue_flag = 1;
    xui::ClearLogs();
    HudSceneUpdateTexts(guest(), hud_.address());
    EXPECT_EQ(GetSceneSideRecord()->continue_flag, 0u);
    EXPECT_EQ((Lines{TextOf(227), TextOf(228), TextOf(229), TextOf(230)}),
              (Lines{"@ REC", "VIS", "(REC)", "(VIS)"}));
    EXPECT_EQ(Plays(), (Lines{Id(child::kMatchupPanel) + " 0"}));
    // Still only the event flag from the first half, as the matchup panel plays its timeline
    // without raising a flag of its own.
    EXPECT_EQ(Flags(), FlagsWith({kHudEventFlag1}));
}

TEST_F(HudSceneTest, MessagePanelShowsAKeysTextOrReportsTheKeyAndLeavesThePanel) {
    HudScene::ShowNamedPanel(guest(), hud_.address(), GuestWideText(u"HUD_HELLO"));
    EXPECT_EQ(TextOf(231), "Timeout");
    EXPECT_EQ(TextOf(232), "Timeout");
    EXPECT_EQ(Plays(), (Lines{Id(child::kMessagePanel) + " 0"}));
    // The message panel has no busy flag, which agrees with its timeline end clearing none.
    EXPECT_EQ(Flags(), FlagsWith({}));

    for (const char16_t* key : {u"HUD_EMPTY", u"HUD_NONE"}) {
        ClearReports();
        xui::ClearLogs();
        HudScene::ShowNamedPanel(guest(), hud_.address(), GuestWideText(key));
        // This is the text of the first call, so a key that fails leaves both the message and the
        // timeline as they were.
        EXPECT_EQ(TextOf(231), "Timeout");
        EXPECT_TRUE(Plays().empty());
        ASSERT_EQ(ReportCount(), 1u);
        // The report has to name the key that was asked for, so that a missing text can be traced
        // to its entry.
        EXPECT_NE(reports()[0].text.find(key == std::u16string_view(u"HUD_EMPTY") ? "HUD_EMPTY" : "HUD_NONE"),
                  std::string::npos);
    }
    // No string table at all.
    manager_->string_table = 0u;
    // Clears the report of the last key, so the single one counted below comes from the missing
    // table, with a key that worked at the start.
    ClearReports();
    HudScene::ShowNamedPanel(guest(), hud_.address(), GuestWideText(u"HUD_HELLO"));
    EXPECT_EQ(ReportCount(), 1u);
}

}  // namespace
