/*
 * Serves two leaderboard list elements: it reports how many items they have, formats each item's
 * text on request and makes them ask again when the row count changes. ProcessMessage picks the
 * handler by message id; column texts end in AnswerItemText, which fills a fixed buffer and stores
 * that buffer's address in the request block. Rows come from the current leaderboard reader
 * through AvailableRow, so until its first read is done the answers are placeholders. The two
 * classes share object layout, construction, count handler and change test, and differ in vtable,
 * buffers, column 2 and the messages sent on a tick.
 */
#include "generated/default/menus/leaderboard_lists.h"

#include <cstring>

#include "generated/default/app/roster_team.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/scenes/leaderboard_scenes.h"
#include "generated/default/scenes/leaderboard_texts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scene_texts.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_messages.h"

namespace title {

namespace {

using namespace leaderboard_data;

// Each vtable address is used twice: ConstructResultList writes it into the object, and the data
// table at the end stores ProcessMessage at it. Both uses must name the same constant, or the
// object would not reach its handler.
constexpr uint32_t kFullListVtable = scenes_data::SceneVtable(17);
constexpr uint32_t kResultListVtable = scenes_data::SceneVtable(29);
// A rating packs the score above an 8-bit team id. For 256007 the shift by 8 gives score 1000 and
// the mask gives team 7, so shift and mask have to change together.
constexpr uint32_t kTeamIdBits = 8;
constexpr uint32_t kRowTeamMask = 0xFF;

uint32_t LbText(LeaderboardText text) { return LeaderboardTextAddress(text); }
GuestPtr<LeaderboardListObject> ResultList(uint32_t object) {
    return GuestPtr<LeaderboardListObject>(object);
}

uint32_t ConstructResultList(Guest& g, uint32_t object, uint32_t vtable) {
    // Clearing comes first because it covers the whole object; done later it would wipe the
    // vtable, the text records and the shown count.
    std::memset(GuestToHost(object), 0, sizeof(LeaderboardListObject));
    GuestPtr<LeaderboardListObject> list = ResultList(object);
    list->head.vtable = vtable;
    for (uint32_t i = 0; i < 3; ++i) {
        // Each record takes 12 bytes, so the three fill offsets 8 to 43 and row_count_shown
        // follows at 44.
        GuestPtr<TextRecord> record(list.At(&LeaderboardListObject::texts).address() + 12 * i);
        ConstructTextRecord(g, record);
        InitTextRecord(g, record);
    }
    // A total of 0 differs from -1 too, so even an empty board is announced once.
    list->row_count_shown = -1;
    return object;
}

// Puts the class's own vtable back, then resets the text records in the reverse of their
// construction order. The object's memory is not released here.
void DestructResultList(Guest& g, uint32_t object, uint32_t vtable) {
    GuestPtr<LeaderboardListObject> list = ResultList(object);
    list->head.vtable = vtable;
    // The test compares i before decrementing it, so the body sees 2, 1, 0 and the loop ends
    // although i is unsigned.
    for (uint32_t i = 3; i-- > 0;)
        InitTextRecord(g, GuestPtr<TextRecord>(list.At(&LeaderboardListObject::texts).address() + 12 * i));
}

// The row at `index` when the reader holds it and no read is pending, else
// 0. The look-up is made twice and the second answer kept: a miss asks the
// reader for the page that holds the row.
GuestPtr<LeaderboardRow> AvailableRow(Guest& g, int32_t index) {
    const uint32_t reader = CurrentLeaderboardReader(g);
    // Until the first read has finished the cache is not searched at all, which also keeps a list
    // drawn early from asking for pages.
    if (reader == 0 || GuestPtr<LeaderboardPageCache>(reader)->first_read_pending != 0)
        return GuestPtr<LeaderboardRow>(0u);
    GetLeaderboardRow(g, LeaderboardServicePtr(reader), index);
    return GuestPtr<LeaderboardRow>(GetLeaderboardRow(g, LeaderboardServicePtr(reader), index));
}

// Callers write the placeholder before they look for the row and overwrite it on success, so a
// buffer never keeps the text of an item answered earlier.
void FormatPlaceholder(Guest& g, uint32_t buffer, uint32_t chars) {
    FormatText(g, buffer, int32_t(chars), LbText(LeaderboardText::kPlaceholderFormat));
}

// The format takes a 64-bit argument, so narrower values such as the rank are widened by this
// parameter before they reach the variadic call.
void FormatNumber(Guest& g, uint32_t buffer, int64_t value) {
    FormatText(g, buffer, int32_t(kListColumnChars), LbText(LeaderboardText::kNumberFormat), value);
}

// Column 1: the gamer tag, or the localized placeholder, through the narrow
// scratch. Both are formatted with the scratch's size, so a long text is cut.
void FormatGamerTag(Guest& g, const ListBuffers& buffers, GuestPtr<LeaderboardRow> row) {
    uint32_t placeholder =
        LookupLocalizedString(g, GetUiManager(g), LbText(LeaderboardText::kGamerTagPlaceholderKey));
    // The formatter below needs a text address, so a failed look-up is replaced by the empty wide
    // text.
    if (placeholder == 0) placeholder = ui_data::kEmptyWideText;
    crt::Snprintf(g, buffers.scratch, kListScratchBytes, LbText(LeaderboardText::kGamerTagPlaceholderFormat),
                  placeholder);
    if (row)
        crt::Snprintf(g, buffers.scratch, kListScratchBytes, LbText(LeaderboardText::kGamerTagFormat),
                      row.At(&LeaderboardRow::gamer_name).address());
    // The column buffer holds wide text, so its limit is counted in characters, while the scratch
    // above is limited in bytes.
    crt::Mbstowcs(buffers.column1, buffers.scratch, kListColumnChars);
}

// Message 2015 of both lists; `full_rating` picks the column-2 value.
uint32_t AnswerItemText(Guest& g, uint32_t data, uint32_t handled, const ListBuffers& buffers,
                        bool full_rating) {
    // Marked as handled before any check, so a missing block or a bad column also counts as
    // answered and only the return code tells the failure.
    Store32(handled, 1);
    if (data == 0) return kLeaderboardListBadArgument;
    // The request block holds the item index at offset 0 and the column at offset 4; the answer
    // goes to offset 12.
    const int32_t item = int32_t(Load32(data));
    const uint32_t column = Load32(data + 4);
    uint32_t text = 0;
    switch (column) {
        case 0: {
            text = buffers.column0;
            FormatPlaceholder(g, text, kListColumnChars);
            // The rank passes through int32_t to keep its sign: a stored 0xFFFFFFFF prints as -1,
            // not as 4294967295.
            if (GuestPtr<LeaderboardRow> row = AvailableRow(g, item))
                FormatNumber(g, text, int64_t(int32_t(uint32_t(row->rank))));
            break;
        }
        case 1:
            text = buffers.column1;
            FormatGamerTag(g, buffers, AvailableRow(g, item));
            break;
        case 2: {
            text = buffers.column2;
            FormatPlaceholder(g, text, kListColumnChars);
            if (GuestPtr<LeaderboardRow> row = AvailableRow(g, item)) {
                const int64_t rating = row->rating;
                // The shift acts on a signed value and rounds down, so a rating of -300 would show
                // -2 where a division by 256 would give -1.
                FormatNumber(g, text, full_rating ? rating : rating >> kTeamIdBits);
            }
            break;
        }
        default:
            // A column above 2 returns without touching offset 12, so the block keeps whatever
            // text address it came with.
            AssertMsg(g, 0, LbText(LeaderboardText::kBadColumn), column);
            return kLeaderboardListBadColumn;
    }
    // The buffer's address is stored, not its text: the next request for the same column of this
    // list overwrites it.
    Store32(data + 12, text);
    return 0;
}

// Whether the reader's row count changed since the last announcement; records it.
bool RowCountChanged(Guest& g, uint32_t object, uint32_t& current_row) {
    // Returning false without recording anything is what defers the announcement: a count that is
    // not ready yet is still new on a later tick.
    const uint32_t reader = CurrentLeaderboardReader(g);
    if (reader == 0) return false;
    GuestPtr<LeaderboardPageCache> cache(reader);
    if (cache->first_read_pending != 0) return false;
    const int32_t count = int32_t(uint32_t(cache->total_rows));
    if (count == ResultList(object)->row_count_shown) return false;
    // Recorded before the caller has sent anything, so true comes once per change and the caller
    // must act on it at once. current_row is written only in that case.
    ResultList(object)->row_count_shown = count;
    current_row = cache->own_index;
    return true;
}

}  // namespace

// ---- the result list ----

uint32_t MenuScene31::Construct(Guest& g, uint32_t object) {
    return ConstructResultList(g, object, kResultListVtable);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene31::Construct);

void MenuScene31::Destruct(Guest& g, uint32_t object) { DestructResultList(g, object, kResultListVtable); }
TITLE_FUNCTION_SYNTHETIC(MenuScene31::Destruct);

uint32_t MenuScene31::CreateInstance(Guest& g, uint32_t element, uint32_t out) {
    // kSize has to cover a whole LeaderboardListObject, because the constructor clears that many
    // bytes.
    return CreateSceneInstance(g, element, out, kSize, GuestAddressOf<&MenuScene31::Construct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene31::CreateInstance);

uint32_t MenuScene31::DestroyInstance(Guest& g, uint32_t object) {
    return DestroySceneInstance(g, object, GuestAddressOf<&MenuScene31::Destruct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene31::DestroyInstance);

// Messages without a case return 0 and leave the handled word as it was.
uint32_t MenuScene31::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgRender:
            return OnTick(g, object);
        case xui::kMsgItemCount:
            // Only count kind 0 is answered; a query without a block is no kind.
            if (data != 0 && Load32(data) == 0) return OnGetItemCount(g, object, data, HandledWord(message));
            return 0;
        case xui::kMsgItemText:
            return OnGetItemText(g, object, data, HandledWord(message));
        case xui::kMsgItemText2:
            return OnGetItemTeamText(g, object, data, HandledWord(message));
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene31::ProcessMessage);

// Reads `data` unchecked: the ProcessMessage of both classes has already ruled out a null block.
// Without a reader neither the block nor the handled word is written.
uint32_t MenuScene31::OnGetItemCount(Guest& g, uint32_t, uint32_t data, uint32_t handled) {
    const uint32_t reader = CurrentLeaderboardReader(g);
    if (reader == 0) return 0;
    Store32(handled, 1);
    Store32(data + 4, GuestPtr<LeaderboardPageCache>(reader)->total_rows);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene31::OnGetItemCount);

uint32_t MenuScene31::OnGetItemText(Guest& g, uint32_t, uint32_t data, uint32_t handled) {
    return AnswerItemText(g, data, handled, kResultListBuffers, false);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene31::OnGetItemText);

uint32_t MenuScene31::OnGetItemTeamText(Guest& g, uint32_t, uint32_t data, uint32_t handled) {
    // Unlike the column texts, this request is marked as handled only at the end, so both error
    // returns leave the word alone.
    if (data == 0) return kLeaderboardListBadArgument;
    const uint32_t column = Load32(data + 4);
    if (column != 0) {
        AssertMsg(g, 0, LbText(LeaderboardText::kBadColumn), column);
        return kLeaderboardListBadColumn;
    }
    FormatPlaceholder(g, kResultListTeamText, kListTeamTextChars);
    if (GuestPtr<LeaderboardRow> row = AvailableRow(g, int32_t(Load32(data)))) {
        // The team id comes with the online data: an id past the team table,
        // or an empty entry, keeps the placeholder.
        const uint32_t id = uint32_t(uint64_t(int64_t(row->rating)) & kRowTeamMask);
        // The table holds one 4-byte address per team: id 7 reads the word at offset 28. The range
        // test has to come before the load, since 8 bits allow ids up to 255.
        const uint32_t team = id < kRosterTeamCount ? Load32(kGroupRecordTable + 4 * id) : 0u;
        if (team != 0)
            FormatText(g, kResultListTeamText, int32_t(kListTeamTextChars),
                       SceneTextAddress(SceneText::kTeamTitleFormat),
                       GuestPtr<RosterTeam>(team).At(&RosterTeam::short_name).address());
    }
    // The team text is returned at offset 16, not at offset 12 as in AnswerItemText.
    Store32(data + 16, kResultListTeamText);
    Store32(handled, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene31::OnGetItemTeamText);

// Does nothing on ticks where the count stays the same, so the messages below go out once per
// change and not once per frame.
uint32_t MenuScene31::OnTick(Guest& g, uint32_t object) {
    uint32_t current = 0;
    if (!RowCountChanged(g, object, current)) return 0;
    const uint32_t element = ResultList(object)->head.element;
    // The whole list is announced before the messages that carry the reader's own row, so that row
    // is named against the new count.
    UiSendQueryList(g, element, 0, 1);
    UiSendMessage2014(g, element, 0, 1);
    UiSendQuery2011(g, element, current);
    UiSendQuery2008(g, element, current);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene31::OnTick);

// ---- the list with full ratings ----

uint32_t MenuScene19::Construct(Guest& g, uint32_t object) {
    return ConstructResultList(g, object, kFullListVtable);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene19::Construct);

void MenuScene19::Destruct(Guest& g, uint32_t object) { DestructResultList(g, object, kFullListVtable); }
TITLE_FUNCTION_SYNTHETIC(MenuScene19::Destruct);

uint32_t MenuScene19::CreateInstance(Guest& g, uint32_t element, uint32_t out) {
    return CreateSceneInstance(g, element, out, kSize, GuestAddressOf<&MenuScene19::Construct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene19::CreateInstance);

uint32_t MenuScene19::DestroyInstance(Guest& g, uint32_t object) {
    return DestroySceneInstance(g, object, GuestAddressOf<&MenuScene19::Destruct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene19::DestroyInstance);

// Has no case for the second item text, so this list shows no team text; the count handler is
// borrowed from MenuScene31.
uint32_t MenuScene19::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgRender:
            return OnTick(g, object);
        case xui::kMsgItemCount:
            if (data != 0 && Load32(data) == 0)
                return MenuScene31::OnGetItemCount(g, object, data, HandledWord(message));
            return 0;
        case xui::kMsgItemText:
            return OnGetItemText(g, object, data, HandledWord(message));
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene19::ProcessMessage);

uint32_t MenuScene19::OnGetItemText(Guest& g, uint32_t, uint32_t data, uint32_t handled) {
    // The whole rating is shown here, team bits included: 256007 stays 256007 where the other list
    // shows 1000.
    return AnswerItemText(g, data, handled, kFullListBuffers, true);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene19::OnGetItemText);

uint32_t MenuScene19::OnTick(Guest& g, uint32_t object) {
    uint32_t current = 0;
    if (!RowCountChanged(g, object, current)) return 0;
    const uint32_t element = ResultList(object)->head.element;
    UiSendQueryList(g, element, 0, 1);
    UiSendMessage2014(g, element, 0, 1);
    // The order differs from MenuScene31, which sends 2011 before 2008, so the two tick handlers
    // cannot be merged without changing what the element receives.
    UiQuery2008Then2011(g, element, current);
    UiSendQuery2011(g, element, current);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene19::OnTick);

namespace {
// Stores each class's ProcessMessage address in the first word of its vtable, the address that
// Construct puts in the object.
const TitleDatum kLeaderboardListTables[] = {
    DatumU32("MenuScene19 vtable: message map", kFullListVtable,
             GuestAddressOf<&MenuScene19::ProcessMessage>(), data_origin::C),
    DatumU32("MenuScene31 vtable: message map", kResultListVtable,
             GuestAddressOf<&MenuScene31::ProcessMessage>(), data_origin::C),
};
TITLE_DATA_TABLE(kLeaderboardListTables);
}  // namespace

}  // namespace title
