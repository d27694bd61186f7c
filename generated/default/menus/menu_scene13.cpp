/*
 * Feeds the rows of a game list from the schedule record of the live schedule scene and restyles
 * them as the selection moves. Init puts the row-position text at 1 and passes the number of games
 * to the element. A selection notification then works out the visible window, plays an animation
 * per row, writes the scores of played games and sets the scene's opponent title. The two text
 * messages share the columns: names and position through one, scores and margin through the other.
 * Schedule and scene are looked up anew for each message, and answers point into fixed shared
 * buffers or into the list object.
 */
#include "generated/default/menus/menu_scene13.h"

#include <algorithm>
#include <cstring>

#include "generated/default/app/roster_team.h"
#include "generated/default/core/assert.h"
#include "generated/default/menus/menu_scene11.h"
#include "generated/default/menus/schedule_texts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_messages.h"

namespace title {

namespace {

constexpr uint32_t kGameListVtable = scenes_data::SceneVtable(11);
// Compared with the first word of the notification data; OnNotify ignores other codes.
constexpr uint32_t kGameListSelectionChanged = 2;
constexpr int32_t kGameListLastRowNumber = 10;
// The character limits leave out the terminator, so a local buffer needs 2 * (chars + 1) bytes: 12
// for a score of 5 characters.
constexpr uint32_t kGameListScoreChars = 5;
constexpr uint32_t kGameListMarginChars = 10;
constexpr uint32_t kGameListOpponentChars = 255;

// The list's text buffers, one per column, reused by every request.
constexpr uint32_t kGameListOpponentNameBuffer = schedule_data::kScheduleDataBase + 0x1800;  // 55 characters
// The steps between buffers are in bytes and the characters are two bytes wide. 55 characters and
// a terminator take 112 of the 0x80 (128) bytes, and 5 with a terminator take 12 of the 0x10 (16).
// Raising a limit means checking its step too, or one column's text runs into the next.
constexpr uint32_t kGameListOwnScoreBuffer = kGameListOpponentNameBuffer + 0x80;             // 5
constexpr uint32_t kGameListOpponentScoreBuffer = kGameListOwnScoreBuffer + 0x10;            // 5
constexpr uint32_t kGameListMarginBuffer = kGameListOpponentScoreBuffer + 0x10;              // 10

GuestPtr<MenuScene13Object> GameList(uint32_t object) { return GuestPtr<MenuScene13Object>(object); }

// The schedule of the live schedule scene, 0 without one.
GuestPtr<ScheduleRecord> LiveGameListSchedule() {
    // The result is also null when the scene exists but its schedule field is 0, so callers need
    // to test only the schedule.
    const uint32_t scene = ScheduleSceneInstance();
    return GuestPtr<ScheduleRecord>(scene ? uint32_t(GuestPtr<MenuScene11Object>(scene)->schedule) : 0u);
}

// The visual of a row, on which its named animations play.
uint32_t GameListRowVisual(Guest& g, uint32_t list, int32_t row) {
    // The query yields the row's element, and the visual is that element's first scene child. A
    // row without an element gives 0.
    const uint32_t row_element = UiSendQueryObject(g, list, uint32_t(row));
    if (row_element == 0) return 0;
    StackBuffer visual(g, 4);
    xui::UiGetFirstSceneChild(row_element, visual.address());
    return Load32(visual.address());
}

void PlayOnGameListRow(Guest& g, uint32_t list, int32_t row, ScheduleText animation) {
    PlayNamedAnimation(g, GameListRowVisual(g, list, row), ScheduleTextAddress(animation), 0);
}

void FormatGameListNumber(Guest& g, uint32_t buffer, uint32_t chars, ScheduleText format, int32_t value) {
    FormatText(g, buffer, int32_t(chars), ScheduleTextAddress(format), value);
}

// The row and column a text request names, or false with the status to answer.
bool ReadGameListRequest(uint32_t data, GuestPtr<ScheduleRecord>& schedule, int32_t& row, uint32_t& status) {
    // The status is written only on a false return. On success just the row comes back, unchecked:
    // callers read the column from data + 4 and test the row with GameListRowInSchedule before
    // they index the schedule's arrays.
    if (data == 0) {
        status = kScheduleListBadArgument;
        return false;
    }
    schedule = LiveGameListSchedule();
    if (!schedule) {
        status = kScheduleListFailure;
        return false;
    }
    row = int32_t(Load32(data));
    return true;
}

bool GameListRowInSchedule(int32_t row) { return row >= 0 && row < int32_t(kScheduleGames); }

}  // namespace

uint32_t ScheduleListInstance() { return Load32(schedule_data::kScheduleListInstance); }

// Clearing comes first because it covers the head too and would wipe the vtable. The object then
// becomes the one ScheduleListInstance returns, replacing any earlier one.
uint32_t MenuScene13::Construct(Guest&, uint32_t object) {
    std::memset(GuestToHost(object), 0, kSize);
    GameList(object)->head.vtable = kGameListVtable;
    Store32(schedule_data::kScheduleListInstance, object);
    return object;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene13::Construct);

void MenuScene13::Destruct(Guest&, uint32_t object) {
    GameList(object)->head.vtable = kGameListVtable;
    // Clears the global only while it still names this object, so destroying an older list after a
    // newer one was built leaves the newer one registered.
    if (ScheduleListInstance() == object) Store32(schedule_data::kScheduleListInstance, 0);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene13::Destruct);

uint32_t MenuScene13::CreateInstance(Guest& g, uint32_t element, uint32_t out) {
    return CreateSceneInstance(g, element, out, kSize, GuestAddressOf<&MenuScene13::Construct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene13::CreateInstance);

uint32_t MenuScene13::DestroyInstance(Guest& g, uint32_t object) {
    return DestroySceneInstance(g, object, GuestAddressOf<&MenuScene13::Destruct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene13::DestroyInstance);

uint32_t MenuScene13::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    // The two text messages are not interchangeable. kMsgItemText serves columns 2 to 4 and takes
    // its answer at data + 12; kMsgItemText2 serves columns 0 and 1 and takes it at data + 16.
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object);
        case xui::kMsgNotify:
            return OnNotify(g, object, data, HandledWord(message));
        case xui::kMsgItemText:
            return GetRowFigure(g, object, data, HandledWord(message));
        case xui::kMsgItemText2:
            return GetRowText(g, object, data, HandledWord(message));
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene13::ProcessMessage);

uint32_t MenuScene13::OnInit(Guest& g, uint32_t object) {
    SetRowNumber(g, object, 1);
    const uint32_t element = GameList(object)->head.element;
    // Query 2012 is also where OnNotify gets the length of its row window; here the answer is
    // passed straight back to the element.
    UiSendMessage2014(g, element, 0, uint32_t(UiSendQuery2012(g, element)));
    UiSendQueryList(g, element, 0, kScheduleGames);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene13::OnInit);

// Clamps n to 1 through 10 before storing it, so 0 becomes 1 and 12 becomes 10. Only 10 uses
// format A. The text stays in the object, where GetRowText finds it for column 1.
void MenuScene13::SetRowNumber(Guest& g, uint32_t object, int32_t n) {
    GuestPtr<MenuScene13Object> list = GameList(object);
    const int32_t row = std::clamp(n, 1, kGameListLastRowNumber);
    list->row_number = row;
    FormatText(g, list.At(&MenuScene13Object::row_text).address(), int32_t(kRowTextChars),
               ScheduleTextAddress(row == kGameListLastRowNumber ? ScheduleText::kRowPositionFormatA
                                                                 : ScheduleText::kRowPositionFormatB),
               row);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene13::SetRowNumber);

uint32_t MenuScene13::OnNotify(Guest& g, uint32_t object, uint32_t data, uint32_t handled) {
    const uint32_t scene = ScheduleSceneInstance();
    GuestPtr<ScheduleRecord> schedule = LiveGameListSchedule();
    // Without data or a schedule the notification is left unhandled. This test also covers the
    // scene: a null scene gives a null schedule, so the scene can be used further down without its
    // own test.
    if (data == 0 || !schedule) return 0;
    const uint32_t list = GameList(object)->head.element;
    const int32_t s = int32_t(UiSendQueryValue(g, list, 0));
    if (Load32(data) != kGameListSelectionChanged) return 0;
    Store32(handled, 1);
    const int32_t t = UiSendQuery2010(g, list);
    const int32_t v = UiSendQuery2012NonNegative(g, list);
    // Turns the selected index into a one-based place in the window: with first visible row 10 and
    // selection 14, the number is 14 - 10 + 1 = 5.
    SetRowNumber(g, object, s - t + 1);
    // Splits the list: rows below n are played, row n is next and rows above it are locked.
    // Clamping keeps i < n inside the result arrays; n equals kScheduleGames when no game is left.
    const int32_t n = std::clamp<int32_t>(schedule->position, 0, int32_t(kScheduleGames));

    // Gives each visible row its base look first. The played, locked and selected animations
    // further down are played over it, so this pass has to stay ahead of them.
    for (int32_t i = t; i < t + v; ++i)
        PlayOnGameListRow(g, list, i,
                          i == n ? ScheduleText::kNextRowAnimation : ScheduleText::kPlainRowAnimation);

    StackBuffer text(g, 2 * (kGameListScoreChars + 1));
    StackBuffer scores(g, 2 * sizeof(NamedElementEntry));
    GuestPtr<NamedElementEntry> entries = scores.As<NamedElementEntry>();
    StackBuffer handles(g, 8);
    // Visits only rows that are both visible and played. With t = 10, v = 10 and n = 14 these are
    // rows 10 to 13. The lower bound of 0 keeps a negative first row from indexing the results.
    for (int32_t i = std::max(t, 0); i < n && i < t + v; ++i) {
        PlayOnGameListRow(g, list, i, ScheduleText::kPlayedRowAnimation);
        // The handles are reused for each row. Zeroing them keeps a control that fails to bind
        // from leaving the previous row's handle in place, which would put this score on the wrong
        // row.
        Store32(handles.address(), 0);
        Store32(handles.address() + 4, 0);
        entries[0].target = handles.address();
        entries[0].identifier = ScheduleTextAddress(ScheduleText::kRowOwnScoreId);
        entries[1].target = handles.address() + 4;
        entries[1].identifier = ScheduleTextAddress(ScheduleText::kRowOpponentScoreId);
        BindNamedElements(g, UiSendQueryObject(g, list, uint32_t(i)), entries, 2, 1, 1);
        // One text buffer serves both scores, so the first control must be set before the second
        // number is formatted.
        FormatGameListNumber(g, text.address(), kGameListScoreChars, ScheduleText::kNumberFormat,
                             schedule->first_results[i]);
        xui::UiSetControlText(Load32(handles.address()), text.address());
        FormatGameListNumber(g, text.address(), kGameListScoreChars, ScheduleText::kNumberFormat,
                             schedule->second_results[i]);
        xui::UiSetControlText(Load32(handles.address() + 4), text.address());
    }

    // A selection past the next game ends here, which leaves the opponent title as it was.
    if (s > n) {
        PlayOnGameListRow(g, list, s, ScheduleText::kLockedRowAnimation);
        return 0;
    }
    PlayOnGameListRow(g, list, s,
                      s < n ? ScheduleText::kSelectedPlayedAnimation : ScheduleText::kSelectedNextAnimation);
    // The branch above rules out only s > n. A selection of -1, or of kScheduleGames once all
    // games are played, can still arrive and must not index others.
    if (!GameListRowInSchedule(s)) return 0;
    if (const uint32_t team = TeamRecordOfId(schedule->others[s])) {
        StackBuffer name(g, 2 * (kGameListOpponentChars + 1));
        FormatText(g, name.address(), int32_t(kGameListOpponentChars),
                   ScheduleTextAddress(ScheduleText::kOpponentFormat),
                   GuestPtr<RosterTeam>(team).At(&RosterTeam::name).address());
        xui::UiSetText(GuestPtr<MenuScene11Object>(scene)->opponent_title, name.address());
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene13::OnNotify);

uint32_t MenuScene13::GetRowText(Guest& g, uint32_t object, uint32_t data, uint32_t handled) {
    GuestPtr<ScheduleRecord> schedule;
    int32_t row = 0;
    uint32_t status = 0;
    if (!ReadGameListRequest(data, schedule, row, status)) return status;
    const uint32_t column = Load32(data + 4);
    switch (column) {
        case 0: {
            if (!GameListRowInSchedule(row)) return kScheduleListBadArgument;
            // Emptied first so that an id without a team record answers with an empty text and not
            // with the name left by the previous request.
            Store16(kGameListOpponentNameBuffer, 0);
            if (const uint32_t team = TeamRecordOfId(schedule->others[row]))
                FormatText(g, kGameListOpponentNameBuffer, int32_t(kRowTextChars),
                           ScheduleTextAddress(ScheduleText::kRowFormat),
                           GuestPtr<RosterTeam>(team).At(&RosterTeam::name).address());
            // The answer is the address of a shared buffer, whose contents last only until the
            // next name request.
            Store32(data + 16, kGameListOpponentNameBuffer);
            break;
        }
        case 1:
            // The position text belongs to the list and not to a row, so this column does not
            // check the row.
            Store32(data + 16, GameList(object).At(&MenuScene13Object::row_text).address());
            break;
        default:
            AssertMsg(g, 0, ScheduleTextAddress(ScheduleText::kBadColumn), column);
            return kScheduleListFailure;
    }
    Store32(handled, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene13::GetRowText);

uint32_t MenuScene13::GetRowFigure(Guest& g, uint32_t, uint32_t data, uint32_t handled) {
    GuestPtr<ScheduleRecord> schedule;
    int32_t row = 0;
    uint32_t status = 0;
    if (!ReadGameListRequest(data, schedule, row, status)) return status;
    const uint32_t column = Load32(data + 4);
    // The column is tested before the row, so a request with both wrong gets the failure status,
    // not the bad-argument one.
    if (column < 2 || column > 4) {
        AssertMsg(g, 0, ScheduleTextAddress(ScheduleText::kBadColumn), column);
        return kScheduleListFailure;
    }
    if (!GameListRowInSchedule(row)) return kScheduleListBadArgument;
    const int32_t own = schedule->first_results[row];
    const int32_t opponent = schedule->second_results[row];
    uint32_t buffer = 0;
    switch (column) {
        case 2:
            buffer = kGameListOwnScoreBuffer;
            FormatGameListNumber(g, buffer, kGameListScoreChars, ScheduleText::kNumberFormat, own);
            break;
        case 3:
            buffer = kGameListOpponentScoreBuffer;
            FormatGameListNumber(g, buffer, kGameListScoreChars, ScheduleText::kNumberFormat, opponent);
            break;
        // Only column 4 gets here after the range test. The margin is signed: 88 against 95 gives
        // -7. Each figure has its own buffer, so the three texts of one row can stand side by
        // side, but the next row overwrites them.
        default:
            buffer = kGameListMarginBuffer;
            FormatGameListNumber(g, buffer, kGameListMarginChars, ScheduleText::kMarginFormat,
                                 own - opponent);
            break;
    }
    Store32(data + 12, buffer);
    Store32(handled, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene13::GetRowFigure);

namespace {
// Places ProcessMessage in the vtable that Construct stores in the object's head, which ties the
// message handler to the class.
const TitleDatum kMenuScene13TableData[] = {
    DatumU32("MenuScene13 vtable: message map", kGameListVtable,
             GuestAddressOf<&MenuScene13::ProcessMessage>(), data_origin::C),
};
TITLE_DATA_TABLE(kMenuScene13TableData);
}  // namespace

}  // namespace title
