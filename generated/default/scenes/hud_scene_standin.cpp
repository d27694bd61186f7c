// Least form of the overlay scene's methods until the overlay scene is built:
// each records its arguments and draws nothing.

#include "generated/default/scenes/hud_scene.h"

namespace title {

namespace {
// Takes the argument list by value and moves it into the record, so the braced list built at each
// call is handed on without a second copy. The order inside the braces is therefore the order a
// reader of the record sees. Each caller passes its own name as a literal, which stays valid for
// the whole run.
void RecordHudCall(const char* method, uint32_t overlay, std::vector<int32_t> arguments) {
    // Appends at the end, so the list keeps calls in the order they were made across all the
    // methods below.
    HudSceneCalls().push_back({method, overlay, std::move(arguments)});
}
}  // namespace

// The list is built on the first call, so it is ready even for a caller that runs during static
// initialization. The reference is to the one shared list: entries stay until a caller removes
// them.
std::vector<HudSceneCall>& HudSceneCalls() {
    static std::vector<HudSceneCall> calls;
    return calls;
}

void HudScene::RefreshAllPanels(Guest&, uint32_t overlay, int32_t value, int32_t a0, int32_t b0, int32_t a1,
                                int32_t b1, int32_t a2, int32_t b2, int32_t a3, int32_t b3, int32_t a4,
                                int32_t b4) {
    // The value comes first, then the pairs: a of pair n lies at index 1 + 2n and b at 2 + 2n, so
    // a3 is at 7 and b3 at 8.
    RecordHudCall("RefreshAllPanels", overlay, {value, a0, b0, a1, b1, a2, b2, a3, b3, a4, b4});
}
// Eleven values take more argument registers than a guest call has: reached
// by direct calls only, so neither refresh has an entry.

void HudScene::RefreshAllPanelsOther(Guest&, uint32_t overlay, int32_t value, int32_t a0, int32_t b0,
                                     int32_t a1, int32_t b1, int32_t a2, int32_t b2, int32_t a3, int32_t b3,
                                     int32_t a4, int32_t b4) {
    // Same layout as RefreshAllPanels, so only the recorded name tells the two apart.
    RecordHudCall("RefreshAllPanelsOther", overlay, {value, a0, b0, a1, b1, a2, b2, a3, b3, a4, b4});
}

void HudScene::SetOverlayValue(Guest&, uint32_t overlay, int32_t value) {
    RecordHudCall("SetOverlayValue", overlay, {value});
}
TITLE_FUNCTION_SYNTHETIC(HudScene::SetOverlayValue);

void HudScene::SetSimulationEventValues(Guest&, uint32_t overlay, uint8_t flag, int32_t a, int32_t b,
                                        int32_t c) {
    // The flag widens from eight bits without a sign, so it is recorded as 0 to 255.
    RecordHudCall("SetSimulationEventValues", overlay, {flag, a, b, c});
}
TITLE_FUNCTION_SYNTHETIC(HudScene::SetSimulationEventValues);

void HudScene::ShowActionEvent(Guest&, uint32_t overlay, int32_t side, int32_t a, int32_t b, int32_t c,
                               int32_t d, int32_t e) {
    RecordHudCall("ShowActionEvent", overlay, {side, a, b, c, d, e});
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowActionEvent);

void HudScene::ShowNamedPanel(Guest&, uint32_t overlay, uint32_t key) {
    // The cast is needed because a braced list refuses an unsigned value that may not fit. A key
    // of 0x80000000 or more is recorded as a negative number with the same bits.
    RecordHudCall("ShowNamedPanel", overlay, {int32_t(key)});
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowNamedPanel);

void HudScene::ShowPlayerAction(Guest&, uint32_t overlay, int32_t a, int32_t b, int32_t c) {
    RecordHudCall("ShowPlayerAction", overlay, {a, b, c});
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowPlayerAction);

void HudScene::ShowSidePanel(Guest&, uint32_t overlay, int32_t side, int32_t value) {
    RecordHudCall("ShowSidePanel", overlay, {side, value});
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowSidePanel);

void HudScene::UpdateActionPanel(Guest&, uint32_t overlay) {
    // No arguments still makes one record, with an empty list.
    RecordHudCall("UpdateActionPanel", overlay, {});
}
TITLE_FUNCTION_SYNTHETIC(HudScene::UpdateActionPanel);

void HudScene::ShowTeamChoice(Guest&, uint32_t overlay, int32_t side_flag, int32_t possession,
                              int32_t value) {
    RecordHudCall("ShowTeamChoice", overlay, {side_flag, possession, value});
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowTeamChoice);

void HudScene::ShowMatchResult(Guest&, uint32_t overlay, int32_t points0, int32_t points1, int32_t period,
                               int32_t a, int32_t b) {
    RecordHudCall("ShowMatchResult", overlay, {points0, points1, period, a, b});
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowMatchResult);

void HudSceneUpdateTexts(Guest&, uint32_t overlay) { RecordHudCall("HudSceneUpdateTexts", overlay, {}); }
TITLE_FUNCTION_SYNTHETIC(HudSceneUpdateTexts);

void HudShowEventText(Guest&, uint32_t overlay, int32_t value) {
    RecordHudCall("HudShowEventText", overlay, {value});
}
TITLE_FUNCTION_SYNTHETIC(HudShowEventText);

}  // namespace title
