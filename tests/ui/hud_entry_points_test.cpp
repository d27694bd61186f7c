/*
 * Checks the functions through which the title reaches its HUD overlay, called both directly and
 * by guest address. One table pairs each call with the mark it should leave; it is run with no
 * overlay, with a stale handle, and with a real overlay scene. The remaining tests cover the
 * pending side panel and the mode that a game object update asks for, which they read from the log
 * of FrontEndWorld's fakes.
 */
#include "generated/default/ui/hud_entry_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/match_entry.h"
#include "generated/default/app/run_frame.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "tests/support/hud_overlay_scene.h"
#include "tests/ui/front_end_world.h"

namespace {

using namespace title;
using Lines = std::vector<std::string>;

class HudEntryPoints : public test::FrontEndWorld {
  protected:
    HudEntryPoints() { RefillOverlayValues(); }
    uint32_t M() const { return manager_.address(); }
    // True when the reset reached each value on both sides. RefillOverlayValues never writes 99,
    // so the answer cannot come from the starting values.
    bool AllNinetyNine() const {
        for (const auto& side : manager_->overlay_values) {
            for (const auto& v : side) {
                if (int32_t(v) != 99) return false;
            }
        }
        return true;
    }

    // What a forwarder's call left on the overlay object (or the notices' record).
    using Effect = std::function<bool(GuestPtr<HudSceneObject>)>;
    // The effect is looked at only when an overlay exists; without one the test makes the call and
    // checks that no timeline was played.
    struct Forward {
        const char* name;
        std::function<void()> call;
        Effect effect;
    };
    // The calls run after this function has returned, so they capture the key and the manager's
    // address by value.
    std::vector<Forward> Forwarders() {
        const uint32_t key = GuestWideText(u"PANEL");
        const uint32_t m = M();
        // Builds a check that one busy flag is 1. It proves something only because the test zeroes
        // the flags before each call.
        auto flag = [](uint32_t f) { return [f](GuestPtr<HudSceneObject> h) { return h->busy[f] == 1; }; };
        return {
            {"HudOnActionEvent", [=, this] { HudOnActionEvent(guest(), manager_, 1, 2, 3, 4, 5, 6); },
             [](GuestPtr<HudSceneObject> h) {
                 // The numbers passed are 1 to 6, all different, so the text "4" also shows that
                 // the arguments kept their order.
                 return h->busy[kHudScoringFlag1] == 1 && State(h->Child(13)).text == "4";
             }},
            {"HudOnActionUpdate", [=, this] { HudOnActionUpdate(guest(), manager_); }, flag(kHudReportFlag)},
            {"HudSetOverlayValue", [=, this] { HudSetOverlayValue(guest(), manager_, -7); },
             [](GuestPtr<HudSceneObject> h) { return h->report_kind == uint32_t(-7); }},
            {"HudOnMatchEvent", [=, this] { CallGuest(guest(), 0x820a7180u, m, 5); }, flag(kHudEventFlag1)},
            {"UpdateHudFromMatchStep", [=, this] { CallGuest(guest(), 0x820a71d0u, m); },
             [](GuestPtr<HudSceneObject>) { return GetSceneSideRecord()->continue_flag == 0; }},
            {"HudOnSimulationEvent", [=, this] { CallGuest(guest(), 0x820a7210u, m, 1u, 7, 4, 9); },
             [](GuestPtr<HudSceneObject> h) {
                 // The call passes side 1, slot 7 and the values 4 and 9. As they all differ, two
                 // swapped arguments would fail here.
                 return h->report_side == 1 && h->report_slot == 7 && h->report_value_a == 4 &&
                        h->report_value_b == 9;
             }},
            {"HudOnPlayerAction", [=, this] { HudOnPlayerAction(guest(), manager_, 8, 0, -1); },
             flag(kHudOptionFlag1)},
            {"ShowHudPanelForCue", [=, this] { ShowHudPanelForCue(guest(), manager_, key); },
             [](GuestPtr<HudSceneObject> h) {
                 // The key "PANEL" has to pass through the string table written by the test to
                 // become "Hello".
                 return State(h->Child(hud_child::kMessageText)).text == "Hello";
             }},
            {"ShowTeamChoiceNotice", [=, this] { CallGuest(guest(), 0x820a7b90u, 0u, 1, 0, 3); },
             flag(kHudOptionFlag1)},
            {"HudOnMatchUpdate full", [=, this] { CallGuest(guest(), 0x820a7ac0u, m, 1u, 77); },
             flag(kHudBoardFlag0)},
            {"HudOnMatchUpdate other", [=, this] { CallGuest(guest(), 0x820a7ac0u, m, 0u, 78); },
             flag(kHudBoardFlag1)},
        };
    }
    // The overlay scene itself, shown, its handle published by its set-up.
    uint32_t OpenHudOverlay() {
        WriteScene("hud.scn", test::HudOverlaySceneFile());
        const uint32_t overlay = Open("hud.scn");
        Show(overlay, 0);
        // Showing the scene may play timelines, so the logs are emptied for the tests that expect
        // none.
        xui::ClearLogs();
        return overlay;
    }
    void RefillOverlayValues() {
        for (int32_t side = 0; side < 2; ++side) {
            // Side 0 gets 10 to 14 and side 1 gets 20 to 24; for side 1 and k 3 that is 10 * 2 + 3
            // = 23.
            for (int32_t k = 0; k < 5; ++k) manager_->overlay_values[side][k] = 10 * (side + 1) + k;
        }
    }
};

TEST_F(HudEntryPoints, WithoutAnOverlayEveryForwarderDoesNothingButTheValuesStillReset) {
    // No overlay at all, then one whose scene is gone (a stale handle).
    for (bool stale : {false, true}) {
        if (stale) {
            const uint32_t overlay = OpenHudOverlay();
            xui::UiDestroyObject(guest(), overlay);
            // Written after the destroy, so the word names the lost scene whatever the tear-down
            // left in it.
            Store32(scenes_data::kOverlaySceneHandle, overlay);
        }
        for (auto& f : Forwarders()) {
            RefillOverlayValues();
            f.call();
            EXPECT_TRUE(xui::TimelineLog().empty()) << f.name;
        }
        // The values are refilled before each call, so this judges the last forwarder in the list
        // alone. Keep one that resets them at the end when adding entries.
        EXPECT_TRUE(AllNinetyNine());
    }
}

TEST_F(HudEntryPoints, WithAnOverlayEachForwarderReachesItsOperationWithTheArgumentsInOrder) {
    WriteStringTable({{"PANEL", "Hello"}});
    // Starts at 1 because the check for UpdateHudFromMatchStep expects 0; without this it could
    // pass with nothing done.
    GetSceneSideRecord()->continue_flag = 1;
    const uint32_t overlay = OpenHudOverlay();
    // The test stores no handle itself, so a match shows that the scene's own set-up published it.
    EXPECT_EQ(OverlaySceneHandle(), overlay);
    GuestPtr<HudSceneObject> hud(ObjectOf(overlay));
    ASSERT_TRUE(hud);
    for (auto& f : Forwarders()) {
        RefillOverlayValues();
        // Cleared for each forwarder, so a flag raised by an earlier call cannot satisfy a later
        // check.
        std::fill(std::begin(hud->busy), std::end(hud->busy), 0);
        f.call();
        EXPECT_TRUE(f.effect(hud)) << f.name;
    }
    EXPECT_TRUE(AllNinetyNine());
}

TEST_F(HudEntryPoints, TheSidePanelIsShownOnlyForAPendingSideOfZeroOrOne) {
    GuestPtr<HudSceneObject> hud(ObjectOf(OpenHudOverlay()));
    // 0 and 1 show the panel with "40" and "41", so the second round cannot pass on the first
    // one's text. -1, 2 and 3 lie just outside the range or beyond it, and must leave the flag at
    // 0.
    for (int32_t pending : {-1, 0, 1, 2, 3}) {
        hud->busy[kHudSideValueFlag] = 0;
        manager_->pending_side_value = pending;
        HudShowPendingSidePanel(guest(), manager_, 40 + pending);
        if (pending == 0 || pending == 1) {
            EXPECT_EQ(hud->busy[kHudSideValueFlag], 1u) << pending;
            EXPECT_EQ(State(hud->Child(hud_child::kSideValueNumber)).text, std::to_string(40 + pending));
        } else {
            EXPECT_EQ(hud->busy[kHudSideValueFlag], 0u) << pending;
        }
    }
}

TEST_F(HudEntryPoints, AGameObjectUpdateRefreshesInModeOneOnceAfterTheByteWasSet) {
    // With the summary shown, an update asks for mode 2. The user_refresh byte turns the next
    // update into mode 1 and is cleared by it, so the third call asks for 2 again: 2, 1, 2.
    GetSceneSideRecord()->summary_shown = 1;
    UpdateHudFromGameObject(guest(), manager_);
    manager_->user_refresh = 1;
    UpdateHudFromGameObject(guest(), manager_);
    EXPECT_EQ(manager_->user_refresh, 0u);
    UpdateHudFromGameObject(guest(), manager_);
    EXPECT_EQ(Log(),
              (Lines{"RefreshUserSlotsFromUi(2)", "RefreshUserSlotsFromUi(1)", "RefreshUserSlotsFromUi(2)"}));
    EXPECT_EQ(Load32(kTitleAppModeWord), 2u);
    // Put back by hand, as FrontEndWorld does not reset this record.
    GetSceneSideRecord()->summary_shown = 0;
}

// The match waits for the front end only while a scene over the overlay will
// hand it back when it goes.
TEST_F(HudEntryPoints, AGameObjectUpdateLetsTheMatchWaitOnlyBehindASceneOverTheOverlay) {
    struct Case {
        uint8_t summary_shown, pause_menu_open;
        const char* refresh;
    };
    // Either flag alone is enough for mode 2; with neither set the update asks for mode 1.
    for (const Case& c : {Case{1, 0, "RefreshUserSlotsFromUi(2)"}, Case{0, 1, "RefreshUserSlotsFromUi(2)"},
                          Case{0, 0, "RefreshUserSlotsFromUi(1)"}}) {
        // The cases share one fixture, and each compares the whole log with a single line.
        Log().clear();
        GetSceneSideRecord()->summary_shown = c.summary_shown;
        PauseMenuOpen(*manager_) = c.pause_menu_open;
        UpdateHudFromGameObject(guest(), manager_);
        // The casts make a failure print the flags as numbers and not as characters.
        EXPECT_EQ(Log(), Lines{c.refresh}) << int(c.summary_shown) << int(c.pause_menu_open);
    }
    GetSceneSideRecord()->summary_shown = 0;
    PauseMenuOpen(*manager_) = 0;
}

}  // namespace
