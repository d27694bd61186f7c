#include "generated/default/ui/hud_entry_points.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/match_entry.h"
#include "generated/default/app/run_frame_standin.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "tests/ui/front_end_world.h"

namespace {

using namespace title;
using Lines = std::vector<std::string>;

class HudEntryPoints : public test::FrontEndWorld {
  protected:
    HudEntryPoints() { RefillOverlayValues(); }
    uint32_t M() const { return manager_.address(); }
    bool AllNinetyNine() const {
        for (const auto& side : manager_->overlay_values) {
            for (const auto& v : side) {
                if (int32_t(v) != 99) return false;
            }
        }
        return true;
    }

    struct Forward {
        const char* name;
        std::function<void()> call;
        HudSceneCall expected;  // overlay filled in by the test
    };
    std::vector<Forward> Forwarders() {
        const uint32_t key = GuestWideText(u"PANEL");
        const uint32_t m = M();
        return {
            {"HudOnActionEvent",
             [=, this] { HudOnActionEvent(guest(), manager_, 1, 2, 3, 4, 5, 6); },
             {"ShowActionEvent", 0, {1, 2, 3, 4, 5, 6}}},
            {"HudOnActionUpdate",
             [=, this] { HudOnActionUpdate(guest(), manager_); },
             {"UpdateActionPanel", 0, {}}},
            {"HudSetOverlayValue",
             [=, this] { HudSetOverlayValue(guest(), manager_, -7); },
             {"SetOverlayValue", 0, {-7}}},
            {"HudOnMatchEvent",
             [=, this] { CallGuest(guest(), 0x820a7180u, m, 5); },
             {"HudShowEventText", 0, {5}}},
            {"UpdateHudFromMatchStep",
             [=, this] { CallGuest(guest(), 0x820a71d0u, m); },
             {"HudSceneUpdateTexts", 0, {}}},
            {"HudOnSimulationEvent",
             [=, this] { CallGuest(guest(), 0x820a7210u, m, 1u, 7, 4, 9); },
             {"SetSimulationEventValues", 0, {1, 7, 4, 9}}},
            {"HudOnPlayerAction",
             [=, this] { HudOnPlayerAction(guest(), manager_, 8, 0, -1); },
             {"ShowPlayerAction", 0, {8, 0, -1}}},
            {"ShowHudPanelForCue",
             [=, this] { ShowHudPanelForCue(guest(), manager_, key); },
             {"ShowNamedPanel", 0, {int32_t(key)}}},
            {"ShowTeamChoiceNotice",
             [=, this] { CallGuest(guest(), 0x820a7b90u, 0u, 1, 0, 3); },
             {"ShowTeamChoice", 0, {1, 0, 3}}},
            {"HudShowMatchResult",
             [=, this] { HudShowMatchResult(guest(), manager_, 88, 90, 3, 1, 0); },
             {"ShowMatchResult", 0, {88, 90, 3, 1, 0}}},
            {"HudOnMatchUpdate full",
             [=, this] { CallGuest(guest(), 0x820a7ac0u, m, 1u, 77); },
             {"RefreshAllPanels", 0, {77, 10, 20, 11, 21, 12, 22, 13, 23, 14, 24}}},
            {"HudOnMatchUpdate other",
             [=, this] { CallGuest(guest(), 0x820a7ac0u, m, 0u, 78); },
             {"RefreshAllPanelsOther", 0, {78, 10, 20, 11, 21, 12, 22, 13, 23, 14, 24}}},
        };
    }
    void RefillOverlayValues() {
        for (int32_t side = 0; side < 2; ++side) {
            for (int32_t k = 0; k < 5; ++k) manager_->overlay_values[side][k] = 10 * (side + 1) + k;
        }
    }
};

TEST_F(HudEntryPoints, WithoutAnOverlayEveryForwarderDoesNothingButTheValuesStillReset) {
    // No overlay at all, then one whose scene is gone (a stale handle).
    for (bool stale : {false, true}) {
        if (stale) {
            const uint32_t overlay = OpenOverlay();
            xui::UiDestroyObject(guest(), overlay);
        }
        for (auto& f : Forwarders()) {
            RefillOverlayValues();
            f.call();
            EXPECT_TRUE(HudSceneCalls().empty()) << f.name;
        }
        EXPECT_TRUE(AllNinetyNine());
    }
}

TEST_F(HudEntryPoints, WithAnOverlayEachForwarderCallsItsMethodWithTheArgumentsInOrder) {
    const uint32_t object = ObjectOf(OpenOverlay());
    ASSERT_NE(object, 0u);
    for (auto& f : Forwarders()) {
        RefillOverlayValues();
        HudSceneCalls().clear();
        f.call();
        f.expected.overlay = object;
        EXPECT_EQ(HudSceneCalls(), std::vector<HudSceneCall>{f.expected}) << f.name;
    }
    EXPECT_TRUE(AllNinetyNine());
}

TEST_F(HudEntryPoints, TheSidePanelIsShownOnlyForAPendingSideOfZeroOrOne) {
    const uint32_t object = ObjectOf(OpenOverlay());
    for (int32_t pending : {-1, 0, 1, 2, 3}) {
        HudSceneCalls().clear();
        manager_->pending_side_value = pending;
        HudShowPendingSidePanel(guest(), manager_, 40 + pending);
        if (pending == 0 || pending == 1) {
            EXPECT_EQ(HudSceneCalls(),
                      (std::vector<HudSceneCall>{{"ShowSidePanel", object, {pending, 40 + pending}}}));
        } else {
            EXPECT_TRUE(HudSceneCalls().empty()) << pending;
        }
    }
}

TEST_F(HudEntryPoints, AGameObjectUpdateRefreshesInModeOneOnceAfterTheByteWasSet) {
    UpdateHudFromGameObject(guest(), manager_);
    manager_->user_refresh = 1;
    UpdateHudFromGameObject(guest(), manager_);
    EXPECT_EQ(manager_->user_refresh, 0u);
    UpdateHudFromGameObject(guest(), manager_);
    EXPECT_EQ(Log(),
              (Lines{"RefreshUserSlotsFromUi(2)", "RefreshUserSlotsFromUi(1)", "RefreshUserSlotsFromUi(2)"}));
    EXPECT_EQ(Load32(kTitleAppModeWord), 2u);
}

}  // namespace
