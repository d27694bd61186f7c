/*
 * Passes gameplay events on to methods of the in-match overlay, looking the overlay object up
 * afresh on each call instead of caching its address. Most entries ignore the manager they are
 * given; the pending side panel and the substitution boards take values from its fields. Two
 * entries work without that lookup: the match result opens a scene through
 * LoadOverlaySceneForSlot, and UpdateHudFromGameObject decides from the manager and the scene
 * state whether the match goes on or waits.
 */
#include "generated/default/ui/hud_entry_points.h"

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/match_entry.h"
#include "generated/default/app/run_frame.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/overlay_scenes.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {
// HudOnMatchUpdate leaves this in each pending word, so a value reaches at most one board update.
constexpr int32_t kNoOverlayValue = 99;
}  // namespace

uint32_t FindOverlayObject(Guest& g) {
    // No handle, no overlay: the match runs on without asking the framework.
    const uint32_t handle = OverlaySceneHandle();
    if (handle == 0) return 0;
    StackBuffer object(g, 4);
    // Zeroed first, so a lookup that writes nothing makes the function return 0, which callers
    // take as no overlay.
    Store32(object.address(), 0);
    {
        // The lock covers the framework lookup alone. It is released before the callers use the
        // object, so their overlay calls don't run under this guard.
        ScopedFrontEndLock guard(g);
        xui::UiLookupObject(handle, object.address());
    }
    return Load32(object.address());
}
TITLE_FUNCTION_SYNTHETIC(FindOverlayObject);

void HudOnActionEvent(Guest& g, GuestPtr<UiManager>, int32_t side, int32_t a, int32_t b, int32_t c, int32_t d,
                      int32_t e) {
    if (const uint32_t overlay = FindOverlayObject(g))
        HudScene::ShowScoringPanel(g, overlay, side, a, b, c, d, e);
}
TITLE_FUNCTION_SYNTHETIC(HudOnActionEvent);

void HudOnActionUpdate(Guest& g, GuestPtr<UiManager>) {
    if (const uint32_t overlay = FindOverlayObject(g)) HudScene::ShowPlayerReportPanel(g, overlay);
}
TITLE_FUNCTION_SYNTHETIC(HudOnActionUpdate);

void HudShowPendingSidePanel(Guest& g, GuestPtr<UiManager> manager, int32_t value) {
    if (!manager) return;
    const int32_t pending = manager->pending_side_value;
    // The pending value is passed on as the side, so anything else, such as 2 or -1, ends here
    // before the lookup. The field is left as it was.
    if (pending != 0 && pending != 1) return;
    if (const uint32_t overlay = FindOverlayObject(g))
        HudScene::ShowSideValuePanel(g, overlay, pending, value);
}
TITLE_FUNCTION_SYNTHETIC(HudShowPendingSidePanel);

void HudSetOverlayValue(Guest& g, GuestPtr<UiManager>, int32_t value) {
    if (const uint32_t overlay = FindOverlayObject(g))
        HudScene::SetPlayerReportKind(g, overlay, uint32_t(value));
}
TITLE_FUNCTION_SYNTHETIC(HudSetOverlayValue);

void HudOnMatchEvent(Guest& g, GuestPtr<UiManager>, int32_t value) {
    if (const uint32_t overlay = FindOverlayObject(g)) HudShowEventText(g, overlay, value);
}
TITLE_FUNCTION(0x820a7180, HudOnMatchEvent);

void UpdateHudFromMatchStep(Guest& g, GuestPtr<UiManager>) {
    if (const uint32_t overlay = FindOverlayObject(g)) HudSceneUpdateTexts(g, overlay);
}
TITLE_FUNCTION(0x820a71d0, UpdateHudFromMatchStep);

void HudOnMatchUpdate(Guest& g, GuestPtr<UiManager> manager, uint8_t full, int32_t value) {
    const uint32_t overlay = FindOverlayObject(g);
    if (!manager) return;
    auto& v = manager->overlay_values;
    if (overlay) {
        // Any nonzero flag picks side 0's board, zero picks side 1's. Both methods take the same
        // arguments, so one call serves either.
        const auto refresh =
            full ? &HudScene::FillSubstitutionBoardSide0 : &HudScene::FillSubstitutionBoardSide1;
        // The words are stored row by row but passed column by column: v[0][0] goes with v[1][0],
        // then v[0][1] with v[1][1], up to the fifth pair. Swapping the indices would mix up the
        // pairs.
        refresh(g, overlay, value, v[0][0], v[1][0], v[0][1], v[1][1], v[0][2], v[1][2], v[0][3], v[1][3],
                v[0][4], v[1][4]);
    }
    // This has to follow the refresh, which takes the words as its arguments. It also runs without
    // an overlay, so old values can't turn up on a board opened later.
    for (auto& side : v) {
        for (auto& word : side) word = kNoOverlayValue;
    }
}
TITLE_FUNCTION(0x820a7ac0, HudOnMatchUpdate);

void HudOnSimulationEvent(Guest& g, GuestPtr<UiManager>, uint8_t flag, int32_t a, int32_t b, int32_t c) {
    if (const uint32_t overlay = FindOverlayObject(g)) HudScene::SetPlayerReport(g, overlay, flag, a, b, c);
}
TITLE_FUNCTION(0x820a7210, HudOnSimulationEvent);

void HudOnPlayerAction(Guest& g, GuestPtr<UiManager>, int32_t a, int32_t b, int32_t c) {
    if (const uint32_t overlay = FindOverlayObject(g)) HudScene::ShowOptionPanel(g, overlay, a, b, c);
}
TITLE_FUNCTION_SYNTHETIC(HudOnPlayerAction);

void ShowHudPanelForCue(Guest& g, GuestPtr<UiManager>, uint32_t key) {
    if (const uint32_t overlay = FindOverlayObject(g)) HudScene::ShowNamedPanel(g, overlay, key);
}
TITLE_FUNCTION_SYNTHETIC(ShowHudPanelForCue);

void ShowTeamChoiceNotice(Guest& g, GuestPtr<UiManager>, int32_t side_flag, int32_t possession,
                          int32_t value) {
    if (const uint32_t overlay = FindOverlayObject(g))
        HudScene::ShowTeamChoice(g, overlay, side_flag, possession, value);
}
TITLE_FUNCTION(0x820a7b90, ShowTeamChoiceNotice);

void HudShowMatchResult(Guest& g, GuestPtr<UiManager> manager, int32_t points0, int32_t points1,
                        int32_t period, int32_t owner, int32_t under) {
    // The result is the score summary opened over the overlay: the two points
    // are its source pair, the period names its slot (one summary per period)
    // and the owner byte tells it the match is over.
    StackBuffer pair(g, 8);
    // The pair is two consecutive words, side 0's points at offset 0 and side 1's at offset 4. It
    // lives on the stack and is gone once this function returns.
    Store32(pair.address(), uint32_t(points0));
    Store32(pair.address() + 4, uint32_t(points1));
    // The last two arguments are cut to their low byte, so 1 stays 1 but 256 would arrive as 0.
    LoadOverlaySceneForSlot(g, manager.address(), pair.address(), period, uint8_t(owner), uint8_t(under));
}
TITLE_FUNCTION_SYNTHETIC(HudShowMatchResult);

void UpdateHudFromGameObject(Guest& g, GuestPtr<UiManager> manager) {
    if (!manager) return;
    // Only the value 1 counts as a request; another nonzero value falls through to the scene
    // checks below.
    if (manager->user_refresh == 1) {
        CallGuest(g, GuestAddressOf<&RefreshUserSlotsFromUi>(), kTitleApp, 1u);
        // Cleared after the call, so the byte still reads 1 while the refresh runs, and one
        // request gives one refresh from this branch.
        manager->user_refresh = 0;
    } else if (GetSceneSideRecord()->summary_shown == 0 && PauseMenuOpen(*manager) == 0) {
        // Only a scene over the overlay (the score summary, the pause menu)
        // hands the match back when it goes. With none up, as when the
        // period-start event held play for no time at all (its entry missing
        // from the event table) and the summary is still to come, waiting
        // would stop the match for good.
        TERN_LOG_WARN("ui", "the match would wait for the front end with no scene over the overlay: it goes on");
        CallGuest(g, GuestAddressOf<&RefreshUserSlotsFromUi>(), kTitleApp, 1u);
    } else {
        TERN_LOG_DEBUG("ui", "the match waits for the front end");
        // Reached while the summary or the pause menu is up. Mode 2 is sent again on each call
        // until the refresh byte becomes 1 or both scenes are gone.
        CallGuest(g, GuestAddressOf<&RefreshUserSlotsFromUi>(), kTitleApp, 2u);
    }
}
TITLE_FUNCTION_SYNTHETIC(UpdateHudFromGameObject);

}  // namespace title
