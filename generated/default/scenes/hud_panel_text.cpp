/*
 * Turns a side number into team and player records and puts their formatted texts on overlay
 * elements. The lookups form a chain: the manager's record gives an id, the id a global table
 * entry, and the entry a player. A null at one step passes through to the next, so callers need
 * not test in between. The text setters format into a temporary guest stack buffer and hand its
 * address to the UI call.
 */
#include "generated/default/scenes/hud_panel_text.h"

#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/roster_images.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

namespace {
constexpr int32_t kHudNameChars = 100;
}  // namespace

GuestPtr<RosterTeam> HudSideTeamRecord(Guest& g, uint32_t side) {
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (!manager) return GuestPtr<RosterTeam>(0u);
    return GuestPtr<RosterTeam>(SideTeamRecord(*manager, side));
}

GuestPtr<RosterTeam> HudSideTeamEntry(Guest& g, uint32_t side) {
    GuestPtr<RosterTeam> record = HudSideTeamRecord(g, side);
    if (!record) return record;
    const int32_t index = record->id;
    // Both ends are checked before the id indexes the table, which also keeps the unsigned cast
    // below from wrapping.
    if (index < 0 || index >= int32_t(kRosterTeamCount)) return GuestPtr<RosterTeam>(0u);
    // The table holds 4-byte addresses, so id 3 is read at byte offset 12.
    return GuestPtr<RosterTeam>(Load32(kGroupRecordTable + 4 * uint32_t(index)));
}

GuestPtr<RosterPlayer> HudTeamPlayer(GuestPtr<RosterTeam> team, int32_t slot) {
    // The report's slot is 99 until a report is set; nothing past the ten is read.
    if (!team || slot < 0 || slot >= int32_t(kTeamPlayerCount)) return GuestPtr<RosterPlayer>(0u);
    return GuestPtr<RosterPlayer>(team->players[uint32_t(slot)]);
}

uint32_t HudLocalizedText(Guest& g, uint32_t key) {
    const uint32_t text = LookupLocalizedString(g, GetUiManager(g), key);
    // Gives callers a usable address even for an unknown key, so the result can go straight into a
    // format argument.
    return text != 0 ? text : HudTextAddress(HudText::kEmpty);
}

void SetHudTeamText(Guest& g, uint32_t element, GuestPtr<RosterTeam> team, HudText format, int32_t capacity) {
    if (!team) return;
    // The capacity is in characters of two bytes: 255 characters need 510 bytes.
    StackBuffer text(g, 2 * uint32_t(capacity));
    FormatText(g, text.address(), capacity, HudTextAddress(format),
               team.At(&RosterTeam::short_name).address());
    xui::UiSetText(element, text.address());
}

void SetHudNumberText(Guest& g, int32_t value, int32_t capacity, uint32_t element_a, uint32_t element_b) {
    StackBuffer text(g, 2 * uint32_t(capacity));
    FormatText(g, text.address(), capacity, HudTextAddress(HudText::kNumberFormat), value);
    xui::UiSetControlText(element_a, text.address());
    // Zero, the default, means there is no second copy; the first element is not checked.
    if (element_b != 0) xui::UiSetControlText(element_b, text.address());
}

void SetHudPlayerName(Guest& g, uint32_t element, GuestPtr<RosterPlayer> player) {
    if (!player) return;
    StackBuffer text(g, 2 * kHudNameChars);
    FormatText(g, text.address(), kHudNameChars, HudTextAddress(HudText::kPlayerNameFormat),
               player.At(&RosterPlayer::first_name).address(), player.At(&RosterPlayer::last_name).address());
    xui::UiSetControlText(element, text.address());
}

void SetHudPlayerPicture(Guest& g, uint32_t element, GuestPtr<RosterPlayer> player) {
    if (!player) return;
    SetElementTextFromEntry(g, GetUiManager(g).address(), element,
                            player.At(&RosterPlayer::first_name).address(),
                            player.At(&RosterPlayer::last_name).address());
}

void PlayHudAnimation(Guest& g, uint32_t element, HudText name, uint8_t recurse) {
    PlayNamedAnimation(g, element, HudTextAddress(name), recurse);
}

}  // namespace title
