// The substitution scene: its own copy of the side's team, the two-step
// choice and the swap, the preselected course back to the match, and the
// lineup it hands over when torn down.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/roster_team.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/menus/menu_scene12.h"
#include "generated/default/menus/menu_scene16.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/ui_manager.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;
using tern::memory::ReadGuestWide;
using tern::memory::WriteGuestWide;

std::string SubstitutionScene() {
    std::string s =
        "MenuScene12 subs\n  Text SubTeamCode\n  Text SubTeamCodeShadow\n  Text SubTeamTitle\n"
        "  Button SubBack\n  Button Other\n";
    for (int i = 0; i < 10; ++i) {
        s += "  MenuScene16 " + (i < 5 ? "SubRow" + std::to_string(i) : "SubBench" + std::to_string(i - 5)) +
             "\n    Visual RowBody\n";
        for (int p = 1; p <= 5; ++p) s += "    Element Pip" + std::to_string(p) + "\n";
        s += "    RangeControl RowValue range=-1000,1000\n";
    }
    return s;
}

class SubstitutionSceneTest : public test::SceneKit {
  protected:
    SubstitutionSceneTest() {
        WriteScene("subs.scn", SubstitutionScene());
        team_ = New<RosterTeam>();
        team_->id = 3;
        WriteGuestWide(team_.At(&RosterTeam::short_name).address(), u"HRB", 4);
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
        if (GuestPtr<RosterTeam> pending{SidePendingTeamRecord(*manager_, 0)}) {
            FreeRecordList10(guest(), pending);
            FreeTracked(guest(), pending.address());
        }
        SidePendingTeamRecord(*manager_, 0) = 0;
        SideStopWord(*manager_, 0) = 0;
        Store8(TitleAppChangedByte(0), 0);
    }
    uint32_t OpenSubs(uint8_t preselected, int32_t row) {
        GuestPtr<SubstitutionInit> init(Alloc(sizeof(SubstitutionInit)));
        init->preselected = preselected;
        init->row = row;
        init->side = 0;
        init->user = 1;
        scene_ = Open("subs.scn", init.address());
        EXPECT_NE(scene_, 0u);
        return scene_;
    }
    GuestPtr<MenuScene12Object> Subs() { return GuestPtr<MenuScene12Object>(ObjectOf(scene_)); }
    uint32_t Row(uint32_t r) {
        return Element(scene_, r < 5 ? "SubRow" + std::to_string(r) : "SubBench" + std::to_string(r - 5));
    }
    std::u16string RowText(uint32_t r, uint32_t which) {
        GuestPtr<MenuScene16Object> row(ObjectOf(Row(r)));
        const TextRecord* records[] = {&*row.At(&MenuScene16Object::first_text),
                                       &*row.At(&MenuScene16Object::second_text),
                                       &*row.At(&MenuScene16Object::third_text)};
        return ReadGuestWide(records[which]->chars);
    }
    uint32_t PressRow(uint32_t r) {
        uint32_t handled = 0;
        Press(scene_, Row(r), 1, &handled);
        return handled;
    }
    uint32_t PressBack() {
        uint32_t handled = 0;
        Press(scene_, Element(scene_, "SubBack"), 1, &handled);
        return handled;
    }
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
    EXPECT_EQ(ScenePlayer(2)->flag, 1);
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
    const std::u16string third_before = RowText(2, 2);
    MenuScene16::SetEnabledCount(guest(), ObjectOf(Row(2)), 2);
    MenuScene16::SetEnabledCount(guest(), ObjectOf(Row(6)), 4);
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
    EXPECT_EQ(FocusOf(1), Row(2));
    EXPECT_EQ(Subs()->choosing_starter, 1);
}

TEST_F(SubstitutionSceneTest, BackInTheBenchStepCancelsTheChoice) {
    OpenSubs(0, 99);
    PressRow(1);
    EXPECT_EQ(PressBack(), 1u);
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

    OpenSubs(0, 99);
    PressRow(0);
    PressRow(5);
    Send(scene_, xui::kMsgDestroy);
    GuestPtr<RosterTeam> pending(SidePendingTeamRecord(*manager_, 0));
    ASSERT_TRUE(pending);
    EXPECT_EQ(GuestPtr<RosterPlayer>(pending->players[0])->id, 105);
    EXPECT_EQ(SideStopWord(*manager_, 0), 1);
    EXPECT_EQ(uint32_t(Subs()->team), 0u);
    Send(scene_, xui::kMsgDestroy);  // a second teardown must not free again
    EXPECT_EQ(uint32_t(SidePendingTeamRecord(*manager_, 0)), pending.address());
}

}  // namespace

namespace {

TEST_F(SubstitutionSceneTest, PreselectedSwapHandsTheMatchBack) {
    SetAppRunMode(2);
    OpenSubs(1, 2);
    EXPECT_EQ(PressRow(6), 1u);
    EXPECT_EQ(ScenePlayer(2)->id, 106);
    // The player who went off keeps his mark on the bench.
    EXPECT_EQ(ScenePlayer(6)->flag, 1);
    EXPECT_EQ(AppRunMode(), 1);
    SetAppRunMode(0);
}

}  // namespace
