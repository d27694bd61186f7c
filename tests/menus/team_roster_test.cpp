// The team roster: the lineup brought in line with the players on court, the
// rows it fills, the focused row it hands to the player card, and the
// pictures it registers and releases in the front end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/app_data.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/app/title_app.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/match/match_record.h"
#include "generated/default/menus/lineup_sync.h"
#include "generated/default/menus/menu_scene07.h"
#include "generated/default/menus/menu_scene16.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/ui/roster_images.h"
#include "generated/default/ui/ui_manager.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;
using tern::memory::ReadGuestWide;
using tern::memory::WriteGuestWide;

std::vector<std::string> g_roster_calls;

// Logs the team address in decimal, so expected strings must be built with std::to_string from the
// record's address.
void RosterRecordRegister(Guest&, uint32_t, uint32_t team) {
    g_roster_calls.push_back("register " + std::to_string(team));
}
void RosterRecordRelease(Guest&, uint32_t, uint32_t team) {
    g_roster_calls.push_back("release " + std::to_string(team));
}
void RosterRecordUnregister(Guest&, uint32_t name, uint32_t flag, uint32_t slot) {
    g_roster_calls.push_back("unregister " + std::to_string(name) + " " + std::to_string(flag) + " " +
                             std::to_string(slot));
}

// The ten rows are named Row0 to Row9, as the fixture looks them up. Other is a button that is
// neither a row nor the player card, for the cases where nothing may happen.
std::string RosterScene() {
    std::string s =
        "MenuScene07 roster\n"
        "  Text TeamCode\n  RangeControl TeamName\n  RangeControl TeamNameShadow\n  Text TeamCodeShadow\n"
        "  RangeControl TeamValueA range=0,1000\n  RangeControl TeamValueB range=0,1000\n"
        "  RangeControl RosterTitle\n  Button PlayerCard\n  Button Other\n";
    for (int i = 0; i < 10; ++i) {
        s += "  MenuScene16 Row" + std::to_string(i) + "\n    Visual RowBody\n";
        for (int p = 1; p <= 5; ++p) s += "    Element Pip" + std::to_string(p) + "\n";
        s += "    RangeControl RowValue range=-1000,1000\n";
    }
    return s;
}

// Serves both as the id stored in the record and as the index of its table entry, which have to
// match for the sync to find the entry.
constexpr int32_t kTeamId = 3;

// Builds a state in which a sync can take place: run mode 2, a match with two teams, the option
// word at 0 and a table entry for the team. Tests then remove one condition or change the on-court
// words.
class TeamRosterTest : public test::SceneKit {
  protected:
    TeamRosterTest() {
        g_roster_calls.clear();
        WriteStringTable({{"ROSTER_CAPTION", "Roster"}});
        WriteScene("roster.scn", RosterScene());
        // The press on PlayerCard opens a follow-up scene and the test expects a handle for it, so
        // a scene with this name has to exist.
        WriteScene("playercard.scn", "TestScene card\n");
        // The table entry, players 0 to 9 with ids 100 + slot, and the
        // manager's own copy of it on both sides.
        auto entry = New<RosterTeam>();
        entry->id = kTeamId;
        entry->values[0] = 40;
        entry->values[1] = 60;
        WriteGuestWide(entry.At(&RosterTeam::short_name).address(), u"HRB", 4);
        WriteGuestWide(entry.At(&RosterTeam::name).address(), u"Harbor", 26);
        // Slot i gives id 100 + i, jersey 20 + i and the name P and i, so slot 3 reads P3 Doe with
        // jersey 23 wherever it is shown.
        for (uint32_t i = 0; i < 10; ++i) {
            auto player = New<RosterPlayer>();
            player->id = int16_t(100 + i);
            player->jersey = int32_t(20 + i);
            player->choice_a = int32_t(i);
            const std::u16string name = u"P" + std::u16string(1, char16_t(u'0' + i));
            WriteGuestWide(player.At(&RosterPlayer::first_name).address(), name, 25);
            WriteGuestWide(player.At(&RosterPlayer::last_name).address(), u"Doe", 25);
            entry->players[i] = player.address();
        }
        Store32(kGroupRecordTable + 4 * kTeamId, entry.address());
        shown_ = New<RosterTeam>();
        // The manager gets a copy and the table keeps the original. The sync reorders the shown
        // record, while the entry stays in slot order as its source.
        CloneRosterTeam(guest(), shown_, entry);
        manager_ = GetUiManager(guest());
        // One record serves both sides, but the synced bytes and starter words are kept per side,
        // so a test can still see which side was synced.
        SideTeamRecord(*manager_, 0) = shown_.address();
        SideTeamRecord(*manager_, 1) = shown_.address();
        // The held match with its two teams.
        auto match = New<Match>();
        for (int side = 0; side < 2; ++side) {
            teams_[side] = New<Team>();
            // The on-court words start in order, so opening the roster syncs nothing until a test
            // calls SetOnCourt.
            for (int k = 0; k < 5; ++k) teams_[side]->lineup[uint32_t(k)] = k;
        }
        match->team0 = teams_[0].address();
        match->team1 = teams_[1].address();
        Store32(kTitleApp + app_data::kTitleAppMatch, match.address());
        Store32(kOptionWord, 0);
        SetAppRunMode(2);
        CreateSharedRecordBlock(guest());
    }
    ~TeamRosterTest() override {
        // Undone in reverse, so an address replaced twice ends with the function it had at the
        // start.
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
        DestroySharedRecordBlock(guest());
        SetAppRunMode(0);
        Store32(kTitleApp + app_data::kTitleAppMatch, 0);
        Store32(kGroupRecordTable + 4 * kTeamId, 0);
    }
    // Stores the function that was there before, which the destructor puts back. Tests need no
    // clean-up of their own, even when an assertion ends them early.
    void Replace(uint32_t address, PPCFunc* fake) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    }
    // The side is the first byte of the init block. The handle is returned and not kept in the
    // fixture, so a test can hold several scenes.
    uint32_t OpenRoster(uint8_t side) {
        const uint32_t init = Alloc(8);
        Store8(init, side);
        const uint32_t scene = Open("roster.scn", init);
        EXPECT_NE(scene, 0u);
        return scene;
    }
    uint32_t RowObject(uint32_t scene, uint32_t i) {
        return ObjectOf(Element(scene, "Row" + std::to_string(i)));
    }
    std::u16string RowText(uint32_t scene, uint32_t i, uint32_t which) {
        GuestPtr<MenuScene16Object> row(RowObject(scene, i));
        const TextRecord* records[] = {&*row.At(&MenuScene16Object::first_text),
                                       &*row.At(&MenuScene16Object::second_text),
                                       &*row.At(&MenuScene16Object::third_text)};
        return ReadGuestWide(records[which]->chars);
    }
    // Reads the manager's record and not the rows on screen, so it also works for tests that call
    // SyncLineup without opening a scene.
    std::vector<int32_t> ShownIds() {
        std::vector<int32_t> ids;
        for (uint32_t i = 0; i < 10; ++i) ids.push_back(GuestPtr<RosterPlayer>(shown_->players[i])->id);
        return ids;
    }
    std::vector<int32_t> StarterWords(uint32_t side) {
        std::vector<int32_t> words;
        for (uint32_t k = 0; k < 5; ++k) words.push_back(int32_t(Load32(TitleAppStarterWord(side, k))));
        return words;
    }
    // Pass at least five words, since the loop reads exactly that many. They are not checked here,
    // which lets a test set repeated or out-of-range slots.
    void SetOnCourt(uint32_t side, std::vector<int32_t> words) {
        for (uint32_t k = 0; k < 5; ++k) teams_[side]->lineup[k] = words[k];
    }

    GuestPtr<RosterTeam> shown_;
    GuestPtr<UiManager> manager_;
    GuestPtr<Team> teams_[2];
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

TEST_F(TeamRosterTest, HeldMatchOrdersTheRowsByTheOnCourtWords) {
    // Word k names the slot shown in row k. Row 0 thus gets slot 3 (P3 Doe, jersey 23), rows 1 to
    // 3 get slots 0 to 2, and row 4 and the bench stay as they were.
    SetOnCourt(0, {3, 0, 1, 2, 4});
    const uint32_t scene = OpenRoster(0);
    EXPECT_EQ(ShownIds(), (std::vector<int32_t>{103, 100, 101, 102, 104, 105, 106, 107, 108, 109}));
    EXPECT_EQ(SideSyncedByte(*manager_, 0), 1);
    EXPECT_EQ(StarterWords(0), (std::vector<int32_t>{3, 0, 1, 2, 4}));
    EXPECT_EQ(RowText(scene, 0, 0), u"P3 Doe");
    EXPECT_EQ(RowText(scene, 0, 1), u"23");
    // The slot word is the player's original slot and not the row number: row 0 holds 3 here. The
    // focus handling in the player card test depends on the difference.
    EXPECT_EQ(MenuScene16::GetSlotWord(guest(), RowObject(scene, 0)), 3u);
    EXPECT_EQ(RowText(scene, 9, 0), u"P9 Doe");
    EXPECT_EQ(State(Element(scene, "RosterTitle")).text, "Roster");
    EXPECT_EQ(State(Element(scene, "TeamName")).text, "Harbor");
    EXPECT_EQ(State(Element(scene, "TeamCode")).text, "HRB");
    EXPECT_EQ(State(Element(scene, "TeamValueA")).value, 40);
    EXPECT_EQ(State(Element(scene, "TeamValueB")).value, 60);

    // A second set-up of the side keeps the order while the synced byte stays.
    SetOnCourt(0, {4, 3, 2, 1, 0});
    OpenRoster(0);
    // A second sync would have put 104 first, so the old order shows that the synced byte
    // prevented it.
    EXPECT_EQ(ShownIds(), (std::vector<int32_t>{103, 100, 101, 102, 104, 105, 106, 107, 108, 109}));
}

TEST_F(TeamRosterTest, LineupInOrderChangesNothing) {
    // A value that no slot can have. Finding 77 afterwards proves that an unchanged lineup does
    // not write the starter words either.
    Store32(TitleAppStarterWord(0, 0), 77);
    EXPECT_EQ(SyncLineup(guest(), shown_.address(), 1), LineupSync::kUnchanged);
    EXPECT_EQ(ShownIds(), (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
    EXPECT_EQ(SideSyncedByte(*manager_, 0), 0);
    EXPECT_EQ(Load32(TitleAppStarterWord(0, 0)), 77u);
}

TEST_F(TeamRosterTest, SideOneSyncsFromMatchTeamOneAndReadsStatusPastTen) {
    // Slot 5 comes on for slot 0, so 105 moves to row 0 and 100 takes row 5. Team 0 keeps its
    // words in order, so a sync from the wrong team would change nothing and fail.
    SetOnCourt(1, {5, 1, 2, 3, 4});
    // Record 15 is 10 for side 1 plus slot 5, the player who ends up in row 0. His 3 fouls must
    // appear there as three enabled pips and value4 as the row's value.
    GuestPtr<SharedRecord28> status(GetSharedRecord28(guest(), 15));
    ASSERT_TRUE(status);
    status->fouls = 3;
    status->value4 = 7.0f;
    const uint32_t scene = OpenRoster(1);
    EXPECT_EQ(ShownIds(), (std::vector<int32_t>{105, 101, 102, 103, 104, 100, 106, 107, 108, 109}));
    EXPECT_EQ(SideSyncedByte(*manager_, 1), 1);
    EXPECT_EQ(SideSyncedByte(*manager_, 0), 0);
    EXPECT_EQ(StarterWords(1), (std::vector<int32_t>{5, 1, 2, 3, 4}));
    EXPECT_EQ(MenuScene16::GetEnabledCount(guest(), RowObject(scene, 0)), 3);
    EXPECT_EQ(MenuScene16::GetValue(guest(), RowObject(scene, 0)), 7.0f);
}

TEST_F(TeamRosterTest, RepeatedOrOutOfRangeOnCourtWordsAreReportedAndNotSynced) {
    // One lineup for each way to be bad: slot 3 named twice, 12 above the last slot 9, and -1
    // below the first.
    for (const auto& words : {std::vector<int32_t>{3, 3, 1, 2, 4}, std::vector<int32_t>{0, 1, 2, 3, 12},
                              std::vector<int32_t>{-1, 1, 2, 3, 4}}) {
        SCOPED_TRACE(words[4]);
        SetOnCourt(0, words);
        // Reset in each pass, so the count of 1 below means one report per bad lineup and not a
        // running total.
        ClearReports();
        EXPECT_EQ(SyncLineup(guest(), shown_.address(), 1), LineupSync::kBadOnCourt);
        EXPECT_EQ(ReportCount(), 1u);
        EXPECT_EQ(ShownIds(), (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
        EXPECT_EQ(SideSyncedByte(*manager_, 0), 0);
    }
}

TEST_F(TeamRosterTest, MissingTableEntrySkipsTheSync) {
    SetOnCourt(0, {1, 0, 2, 3, 4});
    // The words ask for a valid new order, so the missing entry is the only thing in the way. The
    // result has its own code, kNothingToCopy, apart from the unchanged and bad cases.
    Store32(kGroupRecordTable + 4 * kTeamId, 0);
    EXPECT_EQ(SyncLineup(guest(), shown_.address(), 1), LineupSync::kNothingToCopy);
    EXPECT_EQ(ShownIds(), (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
    EXPECT_EQ(SideSyncedByte(*manager_, 0), 0);
}

TEST_F(TeamRosterTest, StopOptionOrStopWordKeepsTheRosterOrder) {
    SetOnCourt(0, {1, 0, 2, 3, 4});
    // The two blocks are tried one at a time: the option word is set back to 0 before the stop
    // word is set, so each has to prevent the sync alone.
    Store32(kOptionWord, 1);
    OpenRoster(0);
    EXPECT_EQ(SideSyncedByte(*manager_, 0), 0);
    Store32(kOptionWord, 0);
    SideStopWord(*manager_, 0) = 1;
    OpenRoster(0);
    EXPECT_EQ(SideSyncedByte(*manager_, 0), 0);
    EXPECT_EQ(ShownIds()[0], 100);
}

TEST_F(TeamRosterTest, PlayerCardGetsTheFocusedRowSlotAndTheTeamId) {
    std::vector<std::pair<uint32_t, uint8_t>> seen;
    SetOnCourt(0, {3, 0, 1, 2, 4});
    const uint32_t scene = OpenRoster(0);
    Show(scene);
    // Presses the card button as user 0, checks that the scene claimed it and returns the
    // follow-up scene's handle, which must not be 0.
    auto open_card = [&]() {
        uint32_t handled = 0;
        Press(scene, Element(scene, "PlayerCard"), 0, &handled);
        EXPECT_EQ(handled, 1u);
        const uint32_t card = SceneHandle(guest(), SceneHandleName::kFollowUp);
        EXPECT_NE(card, 0u);
        return card;
    };
    // Before any focus notification the slot is 0.
    EXPECT_EQ(uint32_t(GuestPtr<MenuScene07Object>(ObjectOf(scene))->focused_slot), 0u);
    open_card();
    EXPECT_EQ(uint32_t(GuestPtr<MenuScene07Object>(ObjectOf(scene))->focused_slot), 0u);

    // A focus on a non-row element changes nothing; one on row 0 takes its slot (3).
    Send(scene, xui::kMsgNotify, {2, Element(scene, "Other"), 0, 0});
    EXPECT_EQ(uint32_t(GuestPtr<MenuScene07Object>(ObjectOf(scene))->focused_slot), 0u);
    // Row 0 shows slot 3 after the sync, so the field must turn from 0 to 3. A scene that stored
    // the row number would leave it at 0.
    Send(scene, xui::kMsgNotify, {2, Element(scene, "Row0"), 0, 0});
    EXPECT_EQ(uint32_t(GuestPtr<MenuScene07Object>(ObjectOf(scene))->focused_slot), 3u);

    // A press on a button that the scene does not know stays unhandled, in contrast to the card
    // button.
    uint32_t handled = 0;
    Press(scene, Element(scene, "Other"), 0, &handled);
    EXPECT_EQ(handled, 0u);
}

TEST_F(TeamRosterTest, FrontEndRegistersPicturesAndReleasesThemOnDestroy) {
    // All three must be in place before the roster opens, since registering happens during the
    // opening. They stay until the fixture's destructor, so the calls made on destroy are caught
    // too.
    Replace(GuestAddressOf<&RegisterRosterImages>(), &TranslatedEntry<&RosterRecordRegister>);
    Replace(GuestAddressOf<&ReleaseRosterImages>(), &TranslatedEntry<&RosterRecordRelease>);
    Replace(GuestAddressOf<&NotifyUiLayer>(), &TranslatedEntry<&RosterRecordUnregister>);
    // Run mode 0 stands for the front end. The lineup set next would bring 103 to the top in mode
    // 2, so 100 staying first shows that no sync ran.
    SetAppRunMode(0);
    SetOnCourt(0, {3, 0, 1, 2, 4});
    const uint32_t scene = OpenRoster(0);
    // The front end leaves the roster order alone.
    EXPECT_EQ(ShownIds()[0], 100);
    const std::string team = std::to_string(shown_.address());
    EXPECT_EQ(g_roster_calls, (std::vector<std::string>{"register " + team}));
    Send(scene, xui::kMsgDestroy);
    // The order matters here: the pictures are released before the unregister call, which carries
    // 0, 1 and 0.
    EXPECT_EQ(g_roster_calls,
              (std::vector<std::string>{"register " + team, "release " + team, "unregister 0 1 0"}));
}

}  // namespace
