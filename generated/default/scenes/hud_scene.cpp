/*
 * Handles the overlay scene's messages and owns the state its fill operations share.
 * Initialization publishes the scene handle, resets the flags and report fields, and binds the
 * named children that those operations later address by index. The fill operations raise busy
 * flags; a panel's timeline end lowers its flag here, and the resume operation replays panels
 * whose flags are still up. Destruction withdraws the handle.
 */
#include "generated/default/scenes/hud_scene.h"

#include <cstring>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/title_app.h"
#include "generated/default/scenes/hud_panel_text.h"
#include "generated/default/scenes/scene_classes.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/ui_scene_files.h"

namespace title {

namespace {

// The panels whose timeline end clears a busy flag, in flag order.
constexpr uint32_t kBusyPanels[] = {
    hud_child::kScoringPanel, hud_child::kScoringPanel + 1, hud_child::kOptionPanel0,
    hud_child::kOptionPanel1, hud_child::kEventPanel,       hud_child::kEventPanel + 1,
    hud_child::kBoard0,       hud_child::kBoard1,           hud_child::kSideValuePanel,
    hud_child::kReportPanel,
};

GuestPtr<HudSceneObject> Hud(uint32_t object) { return GuestPtr<HudSceneObject>(object); }

// Plays the resume animation on the panels and clears the flag, when it is up.
bool ResumeIfBusy(Guest& g, GuestPtr<HudSceneObject> hud, uint32_t flag, HudText name,
                  std::initializer_list<uint32_t> panels) {
    // The result tells the caller whether this flag was up, which is how the paired panels below
    // decide whether to try the other side.
    if (hud->busy[flag] == 0) return false;
    // Recursion is on here, while the show operations of the event panels start their animations
    // with it off.
    for (uint32_t panel : panels) PlayHudAnimation(g, hud->Child(panel), name, 1);
    hud->busy[flag] = 0;
    return true;
}

}  // namespace

uint32_t HudScene::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object, MessageData(message), HandledWord(message));
        case xui::kMsgTimelineEnd:
            return OnElementEvent(g, object, MessageWord(message, 0), HandledWord(message));
        case xui::kMsgDestroy:
            // Cleared before the refresh call, so code running under that call already finds no
            // overlay through OverlaySceneHandle.
            Store32(scenes_data::kOverlaySceneHandle, 0);
            CallGuest(g, GuestAddressOf<&RefreshUserSlotsFromUi>(), kTitleApp, 0u);
            return 0;
        case xui::kMsgTransitionStart: {
            // The overlay becomes current without playing a timeline.
            const uint32_t kind = MessageWord(message, 0);
            if (kind == 1 || kind == 3) SetCurrentSceneHandle(g, Hud(object)->head.element);
            return 0;
        }
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ProcessMessage);

uint32_t HudScene::OnInit(Guest& g, uint32_t object, uint32_t, uint32_t) {
    GuestPtr<HudSceneObject> hud = Hud(object);
    Store32(scenes_data::kOverlaySceneHandle, hud->head.element);
    std::memset(hud->busy, 0, sizeof(hud->busy));
    hud->report_side = 0;
    // The value 99 lies outside the ten player slots, so HudTeamPlayer gives no player until a
    // report is set.
    hud->report_slot = kNoReportValue;
    hud->report_kind = uint32_t(kNoReportValue);
    hud->report_value_a = 0;
    hud->report_value_b = 0;
    // The table is needed only while binding. Its targets point into the scene object, where the
    // handles have to outlive this call.
    StackBuffer table(g, uint32_t(sizeof(NamedElementEntry)) * kHudChildCount);
    GuestPtr<NamedElementEntry> entries = table.As<NamedElementEntry>();
    for (uint32_t i = 0; i < kHudChildCount; ++i) {
        // The children lie in two runs with the report fields between them: child 211 is at offset
        // 864, but child 212 is at 888.
        entries[i].target = object + HudSceneObject::ChildOffset(i);
        entries[i].identifier = HudChildIdAddress(i);
    }
    BindNamedElements(g, hud->head.element, entries, int32_t(kHudChildCount), 1, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(HudScene::OnInit);

uint32_t HudScene::OnElementEvent(Guest& g, uint32_t object, uint32_t element, uint32_t) {
    const uint32_t id = ElementIdOf(g, element);
    // An element without an id cannot match a panel, so it leaves the flags alone.
    if (id == 0) return 0;
    GuestPtr<HudSceneObject> hud = Hud(object);
    // The position in kBusyPanels is the flag number: kBoard0 stands at position 6, which is
    // kHudBoardFlag0. Reordering either list alone would clear the wrong flag.
    for (uint32_t flag = 0; flag < std::size(kBusyPanels); ++flag) {
        if (IdIs(id, HudChildIdAddress(kBusyPanels[flag]))) {
            hud->busy[flag] = 0;
            break;
        }
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(HudScene::OnElementEvent);

void HudScenePlayStateAnimations(Guest& g, uint32_t object) {
    GuestPtr<HudSceneObject> hud = Hud(object);
    using namespace hud_child;
    // Side 1 is tried only when side 0 was not busy. With both flags up, this call replays side 0
    // and leaves side 1's flag up for a later call.
    if (!ResumeIfBusy(g, hud, kHudScoringFlag0, HudText::kScoringResume, {kScoringPanel}))
        ResumeIfBusy(g, hud, kHudScoringFlag1, HudText::kScoringResume, {kScoringPanel + 1});
    // The option panels are independent, so both sides can resume in the same call.
    ResumeIfBusy(g, hud, kHudOptionFlag0, HudText::kOptionResume, {kOptionPanel0});
    ResumeIfBusy(g, hud, kHudOptionFlag1, HudText::kOptionResume, {kOptionPanel1});
    if (!ResumeIfBusy(g, hud, kHudEventFlag0, HudText::kEventResume, {kEventPanel}))
        ResumeIfBusy(g, hud, kHudEventFlag1, HudText::kEventResume, {kEventPanel + 1});
    // Both boards share one frame, which is replayed with whichever board resumes; taking one side
    // per call keeps it from being started twice.
    if (!ResumeIfBusy(g, hud, kHudBoardFlag0, HudText::kBoardResume, {kBoard0, kBoardFrame}))
        ResumeIfBusy(g, hud, kHudBoardFlag1, HudText::kBoardResume, {kBoard1, kBoardFrame});
    ResumeIfBusy(g, hud, kHudReportFlag, HudText::kReportResume, {kReportPanel});
    ResumeIfBusy(g, hud, kHudSideValueFlag, HudText::kSideValueResume, {kSideValuePanel});
}
TITLE_FUNCTION_SYNTHETIC(HudScenePlayStateAnimations);

KEL_SCENE_CLASS_BODY(HudScene, scenes_data::SceneVtable(scenes_data::kHudSceneVtableIndex))

}  // namespace title
