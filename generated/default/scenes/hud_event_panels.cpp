// The overlay's event panels: scoring, option, side value, player report,
// team event, match-up and message panels, one fill operation each.

#include "generated/default/core/assert.h"
#include "generated/default/scenes/hud_panel_text.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/scenes/localized_text.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

namespace {

// These capacities count 16-bit characters, not bytes. Each text buffer is made with twice as many
// bytes, so 15 characters take 30.
constexpr int32_t kPanelNumberChars = 15;
constexpr int32_t kSideValueChars = 4;
constexpr int32_t kPanelTeamChars = 255;
constexpr int32_t kKindTextChars = 30;
// A first report value from here up is shown by the "high" element instead of as a number.
constexpr int32_t kHighRangeStart = 6;
// Serves both as the bound on a kind and as the distance between the two headings' runs of detail
// keys.
constexpr uint32_t kOptionKinds = 4;

// Folds every nonzero side, negative ones included, to 1, so that the result can be added to a
// child index.
uint32_t SideOf(int32_t side) { return side == 0 ? 0u : 1u; }

// The localized text of a key of ours on both copies, looked up for each.
void SetLocalizedPair(Guest& g, HudText key, uint32_t element_a, uint32_t element_b) {
    // A key without a text gives the fallback text rather than 0, so both copies are overwritten
    // and neither keeps an earlier panel's words.
    xui::UiSetControlText(element_a, HudLocalizedText(g, HudTextAddress(key)));
    xui::UiSetControlText(element_b, HudLocalizedText(g, HudTextAddress(key)));
}

}  // namespace

// Fills and starts one side's scoring panel. The amount and the three values need no team, so they
// are written even when the side has no table entry. In that case the team texts, name and picture
// keep what they had, and the animation still starts.
void HudScene::ShowScoringPanel(Guest& g, uint32_t object, int32_t side, int32_t slot, int32_t amount,
                                int32_t value1, int32_t value2, int32_t value3) {
    using namespace hud_child;
    GuestPtr<HudSceneObject> hud(object);
    const uint32_t s = SideOf(side);
    // The two panels are neighbours, so 1 - s is the other side's. It is hidden before this one is
    // shown, leaving one scoring panel visible.
    xui::UiSendShowMessage(g, hud->Child(kScoringPanel + (1 - s)), 0);
    xui::UiSendShowMessage(g, hud->Child(kScoringPanel + s), 1);

    // The localized amount text is never a format: the amount is formatted
    // alone and put in place of the text's conversion.
    {
        // Only an amount of exactly 1 takes the singular text; 0 and negative amounts take the
        // plural.
        const HudText key = amount == 1 ? HudText::kSingularAmountKey : HudText::kPluralAmountKey;
        const uint32_t text = LookupLocalizedString(g, GetUiManager(g), HudTextAddress(key));
        StackBuffer number(g, 2 * kPanelNumberChars);
        FormatText(g, number.address(), kPanelNumberChars, HudTextAddress(HudText::kNumberFormat), amount);
        StackBuffer shown(g, 2 * kPanelNumberChars);
        SpliceLocalizedText(shown.address(), kPanelNumberChars, text, number.address());
        // Each side owns two adjacent copies of the amount: children 6 and 7 for side 0, 8 and 9
        // for side 1.
        xui::UiSetControlText(hud->Child(kScoringAmount + 2 * s), shown.address());
        xui::UiSetControlText(hud->Child(kScoringAmount + 2 * s + 1), shown.address());
    }

    const int32_t values[] = {value1, value2, value3};
    // The value elements alternate by side within each value. Value 2 (i = 1) of side 1 is child
    // 12 + 2 + 1 = 15, and the six together fill children 12 to 17.
    for (uint32_t i = 0; i < 3; ++i)
        SetHudNumberText(g, values[i], kPanelNumberChars, hud->Child(kScoringValue1 + 2 * i + s));

    GuestPtr<RosterTeam> team = HudSideTeamEntry(g, s);
    // Only this first text has a format that depends on the side; the two below use the same
    // format for both.
    SetHudTeamText(g, hud->Child(kScoringTeam1 + s), team,
                   s == 0 ? HudText::kTeamFormat1 : HudText::kTeamFormat2, kPanelTeamChars);
    SetHudTeamText(g, hud->Child(kScoringTeam2 + s), team, HudText::kTeamFormat3, kPanelTeamChars);
    SetHudTeamText(g, hud->Child(kScoringTeam3 + s), team, HudText::kTeamFormat4, kPanelTeamChars);

    // A null team or a slot outside the roster gives a null player, which both setters below
    // accept by writing nothing.
    GuestPtr<RosterPlayer> player = HudTeamPlayer(team, slot);
    SetHudPlayerName(g, hud->Child(kScoringPlayerName + s), player);
    SetHudPlayerPicture(g, hud->Child(kScoringPicture + s), player);

    PlayHudAnimation(g, hud->Child(kScoringPanel + s), HudText::kScoringShow, 0);
    // OnElementEvent lowers the flag by the panel's position in kBusyPanels, so the flag chosen
    // here must stay paired with the panel played above.
    hud->busy[s == 0 ? kHudScoringFlag0 : kHudScoringFlag1] = 1;
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowScoringPanel);

// Each side has its own block of five children: the panel, two copies of the detail, then two of
// the heading. For side 1 the panel is child 202, the detail 203 and 204, and the heading 205 and
// 206.
void HudScene::ShowOptionPanel(Guest& g, uint32_t object, int32_t side, int32_t heading, int32_t kind) {
    using namespace hud_child;
    GuestPtr<HudSceneObject> hud(object);
    const uint32_t s = SideOf(side);
    const uint32_t panel = s == 0 ? kOptionPanel0 : kOptionPanel1;
    if (s == 0) {
        xui::UiSendShowMessage(g, hud->Child(kOptionPanel1), 0);
        xui::UiSendShowMessage(g, hud->Child(kOptionPanel0), 1);
    } else {
        xui::UiSendShowMessage(g, hud->Child(kOptionPanel1), 1);
        xui::UiSendShowMessage(g, hud->Child(kOptionPanel0), 0);
    }
    const uint32_t h = heading == 0 ? 0u : 1u;
    SetLocalizedPair(g, h == 0 ? HudText::kHeadingKey0 : HudText::kHeadingKey1, hud->Child(panel + 3),
                     hud->Child(panel + 4));
    // The unsigned cast makes a negative kind very large, so one comparison rejects both ends. A
    // rejected kind leaves the old detail text in place, while the heading is still set and the
    // panel still shown.
    if (uint32_t(kind) < kOptionKinds) {
        // Relies on the eight detail keys being consecutive in HudText, heading 0's four first.
        // Heading 1 with kind 2 is 4 * 1 + 2 = 6 places after kDetailKey0.
        const HudText detail = HudText(uint32_t(HudText::kDetailKey0) + kOptionKinds * h + uint32_t(kind));
        SetLocalizedPair(g, detail, hud->Child(panel + 1), hud->Child(panel + 2));
    }
    PlayHudAnimation(g, hud->Child(panel), HudText::kOptionShow, 0);
    hud->busy[s == 0 ? kHudOptionFlag0 : kHudOptionFlag1] = 1;
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowOptionPanel);

// The option panel's two headings are the team's two choices (heading 0 the
// defence call, made without the ball; heading 1 the play call, made with it)
// and its four details their values, so the notice is that panel with the
// possession flag as its heading flag: nothing of its own to keep.
void HudScene::ShowTeamChoice(Guest& g, uint32_t object, int32_t side_flag, int32_t possession,
                              int32_t value) {
    // The value goes through unchanged; ShowOptionPanel does the check against 0 to 3.
    ShowOptionPanel(g, object, side_flag != 0 ? 1 : 0, possession != 0 ? 1 : 0, value);
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowTeamChoice);

// Both sides share this one panel. The side only selects the team whose names are written, so no
// child index is offset by it.
void HudScene::ShowSideValuePanel(Guest& g, uint32_t object, int32_t side, int32_t value) {
    using namespace hud_child;
    GuestPtr<HudSceneObject> hud(object);
    SetHudNumberText(g, value, kSideValueChars, hud->Child(kSideValueNumber),
                     hud->Child(kSideValueNumber + 1));
    GuestPtr<RosterTeam> team = HudSideTeamEntry(g, SideOf(side));
    SetHudTeamText(g, hud->Child(kSideValueTeam1), team, HudText::kTeamFormat1, kPanelTeamChars);
    SetHudTeamText(g, hud->Child(kSideValueTeam3), team, HudText::kTeamFormat3, kPanelTeamChars);
    PlayHudAnimation(g, hud->Child(kSideValuePanel), HudText::kSideValueShow, 0);
    hud->busy[kHudSideValueFlag] = 1;
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowSideValuePanel);

// Only stores the report; nothing is drawn until ShowPlayerReportPanel reads these fields, so this
// has to come first. The side is kept as given and folded to 0 or 1 when shown.
void HudScene::SetPlayerReport(Guest&, uint32_t object, uint8_t side, int32_t slot, int32_t value_a,
                               int32_t value_b) {
    GuestPtr<HudSceneObject> hud(object);
    hud->report_side = side;
    hud->report_slot = slot;
    hud->report_value_a = value_a;
    hud->report_value_b = value_b;
}
TITLE_FUNCTION_SYNTHETIC(HudScene::SetPlayerReport);

// Kept apart from SetPlayerReport, which leaves the kind alone, so an earlier kind stays in force
// for later reports.
void HudScene::SetPlayerReportKind(Guest&, uint32_t object, uint32_t kind) {
    GuestPtr<HudSceneObject>(object)->report_kind = kind;
}
TITLE_FUNCTION_SYNTHETIC(HudScene::SetPlayerReportKind);

// Draws from the stored report fields without resetting them, so a second call with nothing set in
// between shows the same report again.
void HudScene::ShowPlayerReportPanel(Guest& g, uint32_t object) {
    using namespace hud_child;
    GuestPtr<HudSceneObject> hud(object);
    xui::UiSetElementValue(hud->Child(kReportValueB), hud->report_value_b);
    const int32_t value_a = hud->report_value_a;
    // The number and the "high" element exclude each other. A value of 5 shows the low element and
    // the number 5; a value of 6 hides both and shows only the high element.
    if (value_a >= kHighRangeStart) {
        xui::UiSendShowMessage(g, hud->Child(kReportLow), 0);
        xui::UiSendShowMessage(g, hud->Child(kReportValueA), 0);
        xui::UiSendShowMessage(g, hud->Child(kReportHigh), 1);
    } else {
        xui::UiSendShowMessage(g, hud->Child(kReportHigh), 0);
        xui::UiSendShowMessage(g, hud->Child(kReportLow), 1);
        xui::UiSendShowMessage(g, hud->Child(kReportValueA), 1);
        xui::UiSetElementValue(hud->Child(kReportValueA), value_a);
    }

    const uint32_t kind = hud->report_kind;
    // Every kind but 0 and 1 takes the last key, including the 99 that OnInit stores before a kind
    // is set.
    const HudText key = kind == 0   ? HudText::kKindKey0
                        : kind == 1 ? HudText::kKindKey1
                                    : HudText::kOtherKindKey;
    {
        StackBuffer text(g, 2 * kKindTextChars);
        // The localized text is passed as an argument and not as the format, so a conversion
        // inside it is not expanded.
        FormatText(g, text.address(), kKindTextChars, HudTextAddress(HudText::kKindTextFormat),
                   HudLocalizedText(g, HudTextAddress(key)));
        xui::UiSetControlText(hud->Child(kReportKind), text.address());
        xui::UiSetControlText(hud->Child(kReportKind + 1), text.address());
    }

    // The slot is 99 until a report is set: the picture and the name stay as they are then.
    GuestPtr<RosterTeam> team = HudSideTeamEntry(g, hud->report_side == 0 ? 0u : 1u);
    GuestPtr<RosterPlayer> player = HudTeamPlayer(team, hud->report_slot);
    SetHudPlayerPicture(g, hud->Child(kReportPicture), player);
    SetHudPlayerName(g, hud->Child(kReportName), player);
    SetHudTeamText(g, hud->Child(kReportTeam), team, HudText::kTeamFormat1, kPanelTeamChars);

    PlayHudAnimation(g, hud->Child(kReportPanel), HudText::kReportShow, 0);
    hud->busy[kHudReportFlag] = 1;
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowPlayerReportPanel);

// Takes the team from the manager's own record, not the global table, so an id outside the table
// does not matter here. The other side's event panel is neither hidden nor changed.
void HudShowEventText(Guest& g, uint32_t object, int32_t side) {
    using namespace hud_child;
    GuestPtr<HudSceneObject> hud(object);
    const uint32_t s = SideOf(side);
    SetHudTeamText(g, hud->Child(kEventText + s), HudSideTeamRecord(g, s), HudText::kTeamFormat4,
                   kPanelTeamChars);
    PlayHudAnimation(g, hud->Child(kEventPanel + s), HudText::kEventShow, 0);
    hud->busy[s == 0 ? kHudEventFlag0 : kHudEventFlag1] = 1;
}
TITLE_FUNCTION_SYNTHETIC(HudShowEventText);

// Fills both sides at once and raises no busy flag, so HudScenePlayStateAnimations does not replay
// this panel.
void HudSceneUpdateTexts(Guest& g, uint32_t object) {
    using namespace hud_child;
    GuestPtr<HudSceneObject> hud(object);
    // Cleared ahead of the team lookups, so it drops to 0 even when there is no manager and the
    // texts stay as they were.
    GetSceneSideRecord()->continue_flag = 0;
    GuestPtr<RosterTeam> side0 = HudSideTeamRecord(g, 0);
    GuestPtr<RosterTeam> side1 = HudSideTeamRecord(g, 1);
    SetHudTeamText(g, hud->Child(kMatchupSide0Format2), side0, HudText::kTeamFormat2, kPanelTeamChars);
    SetHudTeamText(g, hud->Child(kMatchupSide0Format3), side0, HudText::kTeamFormat3, kPanelTeamChars);
    SetHudTeamText(g, hud->Child(kMatchupSide1Format1), side1, HudText::kTeamFormat1, kPanelTeamChars);
    SetHudTeamText(g, hud->Child(kMatchupSide1Format3), side1, HudText::kTeamFormat3, kPanelTeamChars);
    PlayHudAnimation(g, hud->Child(kMatchupPanel), HudText::kMatchupShow, 0);
}
TITLE_FUNCTION_SYNTHETIC(HudSceneUpdateTexts);

void HudScene::ShowNamedPanel(Guest& g, uint32_t object, uint32_t key) {
    using namespace hud_child;
    GuestPtr<UiManager> manager = GetUiManager(g);
    // The manager and its string table are checked before the lookup; without either, the text is
    // 0 and takes the same path as an unknown key.
    const uint32_t text =
        manager && manager->string_table != 0u ? LookupLocalizedString(g, manager, key) : 0u;
    // The null test must come first, since Load16 reads the text's first character from that
    // address. A missing or empty text is reported with its key, and the panel is left untouched
    // and not played.
    if (text == 0 || Load16(text) == 0) {
        AssertMsg(g, 0, HudTextAddress(HudText::kMissingText), key);
        return;
    }
    GuestPtr<HudSceneObject> hud(object);
    xui::UiSetControlText(hud->Child(kMessageText), text);
    xui::UiSetControlText(hud->Child(kMessageText + 1), text);
    PlayHudAnimation(g, hud->Child(kMessagePanel), HudText::kMessageShow, 0);
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowNamedPanel);

}  // namespace title
