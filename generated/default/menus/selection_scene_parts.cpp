/*
 * Holds the lookups and small element operations that the selection's buttons are built on. One
 * path leads from an element's id to the code after its marker, then to a name id, a team record
 * and the side's slot in the UI manager. The other goes back from a team's short name to an item
 * id and the bound element. The manager is fetched anew on each call, and without it the getters
 * give 0, -1 or a null pointer and the setters do nothing. Texts are guest addresses of 16-bit
 * units.
 */
#include "generated/default/menus/selection_scene_parts.h"

#include "generated/default/app/front_end_texts.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/menus/message_2016.h"
#include "generated/default/online/net_message_layer.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_text.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/tagged_value.h"
#include "generated/default/ui/text_format.h"

namespace title::selection {

namespace {
// Bounds the scans in WideEquals and WideLength, so a text without a terminator cannot lead them
// on without end.
constexpr uint32_t kWideLimit = 256;
}  // namespace

uint8_t AppFlagByte() { return TheTitleApp()->match_from_file; }

bool WideEquals(uint32_t a, uint32_t b) {
    if (a == 0 || b == 0) return false;
    for (uint32_t i = 0; i < kWideLimit; ++i) {
        const uint16_t x = Load16(a + 2 * i);
        if (x != Load16(b + 2 * i)) return false;
        if (x == 0) return true;
    }
    // Reached when 256 units agree without a terminator; such texts count as different.
    return false;
}

uint32_t WideLength(uint32_t text) {
    uint32_t n = 0;
    while (text != 0 && n < kWideLimit && Load16(text + 2 * n) != 0) ++n;
    return n;
}

// Returns an address inside the text, or 0. A one-unit needle found at index 2 gives text + 4. An
// empty needle gives 0, unlike wcsstr, which would return the text itself.
uint32_t WideFind(uint32_t text, uint32_t needle) {
    const uint32_t text_length = WideLength(text);
    const uint32_t needle_length = WideLength(needle);
    if (text == 0 || needle_length == 0 || needle_length > text_length) return 0;
    for (uint32_t at = 0; at + needle_length <= text_length; ++at) {
        uint32_t i = 0;
        while (i < needle_length && Load16(text + 2 * (at + i)) == Load16(needle + 2 * i)) ++i;
        if (i == needle_length) return text + 2 * at;
    }
    return 0;
}

void CopyCode(uint32_t to, uint32_t from) {
    // Copies the full count even past an early terminator, so the source must be readable for
    // kSelectionCodeChars units. The last unit is then forced to zero, which cuts a longer code.
    for (uint32_t i = 0; i < kSelectionCodeChars; ++i) Store16(to + 2 * i, Load16(from + 2 * i));
    Store16(to + 2 * (kSelectionCodeChars - 1), 0);
}

void ShowElement(Guest& g, uint32_t element, uint32_t show) { xui::UiSendShowMessage(g, element, show); }

void PlayOnElement(Guest& g, uint32_t element, SelectionText animation) {
    PlayNamedAnimation(g, element, Text(animation), 0);
}

uint32_t VisualOf(Guest& g, uint32_t element) {
    if (element == 0) return 0;
    StackBuffer out(g, 4);
    if (int32_t(xui::UiGetFirstSceneChild(element, out.address())) >= 0 && Load32(out.address()) != 0)
        return Load32(out.address());
    // The first query found no child, so the element is prepared and asked once more; only a
    // second failure gives 0.
    xui::UiPrepareElement(element);
    if (int32_t(xui::UiGetFirstSceneChild(element, out.address())) < 0) return 0;
    return Load32(out.address());
}

void PlayOnVisual(Guest& g, uint32_t element, SelectionText animation) {
    if (const uint32_t visual = VisualOf(g, element)) PlayOnElement(g, visual, animation);
}

void SetLocalizedText(Guest& g, uint32_t element, SelectionText key) {
    // A key without a text sends no message, so the element keeps what it shows.
    if (const uint32_t text = LookupLocalizedString(g, GetUiManager(g), Text(key)))
        UiSendMessage2016(g, element, text);
}

void Prompt(Guest& g, GuestPtr<MenuScene06Object> s, SelectionText key) {
    SetLocalizedText(g, Child(s, kPromptText), key);
}

void FocusFor(Guest& g, uint32_t element, uint32_t user) { xui::UiSetInitialFocus(g, element, user, 1); }

// On false the output is untouched, so callers test the result before they use the buffer, which
// must hold kSelectionCodeChars units.
bool ItemCode(Guest& g, uint32_t element, uint32_t code) {
    StackBuffer out(g, 4);
    if (element == 0 || int32_t(xui::UiGetElementId(element, out.address())) < 0) return false;
    const uint32_t id = Load32(out.address());
    const uint32_t marker = WideFind(id, Text(SelectionText::kItemMarker));
    if (marker == 0) return false;
    // The code is what follows the marker, cut to three characters.
    FormatText(g, code, int32_t(kSelectionCodeChars), Text(SelectionText::kCodeFormat),
               marker + 2 * WideLength(Text(SelectionText::kItemMarker)));
    return true;
}

int32_t NameIdOfCode(Guest& g, uint32_t code) { return LookupNameId(g, code); }

uint32_t TeamOfNameId(int32_t name_id) {
    // Rejects a negative id before the unsigned cast below would turn it into a huge offset. Table
    // entries are four bytes wide, so id 3 reads at offset 12.
    if (name_id < 0 || name_id >= int32_t(kRosterTeamCount)) return 0;
    return Load32(kGroupRecordTable + 4 * uint32_t(name_id));
}

uint32_t TeamOfCode(Guest& g, uint32_t code) { return TeamOfNameId(NameIdOfCode(g, code)); }

uint32_t TeamCode(uint32_t team) {
    // Points into the record itself, so the text is valid only as long as the record is.
    return team ? GuestPtr<RosterTeam>(team).At(&RosterTeam::short_name).address() : 0u;
}

uint32_t SideRecord(Guest& g, uint32_t side) {
    GuestPtr<UiManager> m = GetUiManager(g);
    return m ? uint32_t(SideTeamRecord(*m, side)) : 0u;
}

void SetSideRecordFromCode(Guest& g, uint32_t side, uint32_t code) {
    GuestPtr<UiManager> m = GetUiManager(g);
    const uint32_t team = TeamOfCode(g, code);
    // A code that names no team leaves the side's earlier record in place rather than clearing it.
    if (m && team != 0) SideTeamRecord(*m, side) = team;
}

uint8_t* LockedByte(Guest& g, uint32_t side) {
    GuestPtr<UiManager> m = GetUiManager(g);
    return m ? &SideLockedByte(*m, side) : nullptr;
}

void SetLocked(Guest& g, uint32_t side, uint8_t value) {
    if (uint8_t* locked = LockedByte(g, side)) *locked = value;
}

int32_t FirstPlayer(Guest& g) {
    GuestPtr<UiManager> m = GetUiManager(g);
    return m ? int32_t(ActiveUserIndex(*m)) : -1;
}

int32_t SecondPlayer(Guest& g) {
    GuestPtr<UiManager> m = GetUiManager(g);
    return m ? int32_t(SecondUserIndex(*m)) : -1;
}

void ItemsOfTeams(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t team_a, uint32_t team_b, uint32_t* item_a,
                  uint32_t* item_b) {
    StackBuffer ids(g, 2 * 2 * (kItemIdChars + 1));
    StackBuffer words(g, 8);
    StackBuffer table(g, 2 * sizeof(NamedElementEntry));
    GuestPtr<NamedElementEntry> entries = table.As<NamedElementEntry>();
    const uint32_t teams[2] = {team_a, team_b};
    int32_t count = 0;
    for (uint32_t i = 0; i < 2; ++i) {
        if (teams[i] == 0) continue;
        // Id and result slots follow the team's index while table entries are packed by count.
        // With team_a zero and team_b set, entry 0 uses the second id slot and writes the second
        // word, so item_b still receives team_b's element.
        const uint32_t id = ids.address() + 2 * (kItemIdChars + 1) * i;
        FormatText(g, id, int32_t(kItemIdChars), Text(SelectionText::kItemIdFormat), TeamCode(teams[i]));
        entries[uint32_t(count)].target = words.address() + 4 * i;
        entries[uint32_t(count)].identifier = id;
        ++count;
    }
    if (count > 0) BindNamedElements(g, s->head.element, entries, count, 1, 1);
    if (item_a) *item_a = Load32(words.address());
    if (item_b) *item_b = Load32(words.address() + 4);
}

uint32_t ItemOfTeam(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t team) {
    uint32_t item = 0;
    ItemsOfTeams(g, s, team, 0, &item, nullptr);
    return item;
}

void WidenName(uint32_t name, uint32_t out) {
    // Ends the output first, so a null or empty name leaves an empty text.
    Store16(out, 0);
    if (name == 0) return;
    int32_t bytes = 0;
    while (bytes < int32_t(kNameChars) && Load8(name + uint32_t(bytes)) != 0) ++bytes;
    if (bytes == 0) return;
    const int32_t units =
        xapi::MultiByteToWideChar(xapi::kCodePageUtf8, 0, name, bytes, out, int32_t(kNameChars));
    // With an explicit byte count the conversion adds no terminator, so it is written here. A
    // failed conversion returns 0 and gives an empty text. The output needs kNameChars + 1 units,
    // as a full-length name puts the zero at index kNameChars.
    Store16(out + 2 * uint32_t(units > 0 ? units : 0), 0);
}

// Sizes the entry, writes it to a tracked block and queues that block. Without a transport or
// memory the entry is dropped, and the caller is not told.
void SendPeerEntry(Guest& g, GuestPtr<MenuScene06Object> s, uint8_t kind, uint8_t value) {
    const uint32_t transport = GetCachedNetTransport(g);
    if (transport == 0) return;
    StackBuffer entry_block(g, sizeof(TaggedValue));
    GuestPtr<TaggedValue> entry = entry_block.As<TaggedValue>();
    entry->kind = kind;
    entry->value[0] = value;
    const uint32_t size = TaggedValueSize(g, entry);
    const uint32_t buffer = AllocTracked(g, size);
    if (buffer == 0) return;
    WriteTaggedValue(g, entry, buffer);
    QueuePeerChannelMessage(g, NetLayerPtr(transport), buffer, size, s->side_flag != 0 ? 1 : 0);
    // The sender frees its own block as soon as the queue call returns, so nothing may rely on
    // that address afterwards.
    FreeTracked(g, buffer);
}

}  // namespace title::selection
