// The application core's constants: the shared record block's labels and
// snapshot field table, the title audio's names and the core's report texts.

#include "generated/default/app/app_data.h"

#include <array>
#include <string_view>

#include "generated/default/app/title_app.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace app_data;
using data_origin::C;

constexpr std::string_view kIndexLabels[kIndexLabelCount] = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15",
    "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31"};

constexpr std::array<TitleDatum, kIndexLabelCount> IndexLabelData() {
    std::array<TitleDatum, kIndexLabelCount> data{};
    for (int32_t i = 0; i < kIndexLabelCount; ++i)
        data[size_t(i)] = DatumText("app: index label", kIndexLabel0 - 4 * uint32_t(i), kIndexLabels[i], C);
    return data;
}

// Field names of the block's rows.
enum FieldNameId : uint32_t { kSettings, kLevels, kPoints, kAssists, kRebounds, kTeams, kFieldNameCount };
constexpr std::string_view kFieldNames[kFieldNameCount] = {"settings", "levels",   "points",
                                                           "assists",  "rebounds", "teams"};

struct FieldRow {
    FieldNameId name;
    uint32_t offset;
    uint32_t size;
    bool enabled;
};

constexpr uint32_t kRecord28Base = 1280;
constexpr uint32_t kRecordCount = 20;
constexpr uint32_t kFieldRowCount = 2 + 4 * kRecordCount;

// Of each 28-byte record the three levels and the fouls, which a re-run step
// recomputes, but not the points, assists and rebounds, which are credited on
// live steps only. The twenty 64-byte records and the team trailer are left
// out: the match options write them before the match registers its state, no
// step changes them, and registering a field clears it (a cleared record
// would lose each player's name, body, settings and the name's buffer).
constexpr std::array<FieldRow, kFieldRowCount> FieldRows() {
    std::array<FieldRow, kFieldRowCount> rows{};
    size_t n = 0;
    rows[n++] = {kSettings, 0, kRecord28Base, false};
    for (uint32_t i = 0; i < kRecordCount; ++i) {
        const uint32_t base = kRecord28Base + 28 * i;
        rows[n++] = {kLevels, base, 16, true};
        rows[n++] = {kPoints, base + 16, 4, false};
        rows[n++] = {kAssists, base + 20, 4, false};
        rows[n++] = {kRebounds, base + 24, 4, false};
    }
    rows[n++] = {kTeams, 1840, 12, false};
    return rows;
}

constexpr std::array<TitleDatum, 4 * kFieldRowCount> FieldTableData() {
    std::array<TitleDatum, 4 * kFieldRowCount> data{};
    const auto rows = FieldRows();
    for (uint32_t r = 0; r < kFieldRowCount; ++r) {
        const uint32_t at = kSharedRecordFieldTable + 16 * r;
        const FieldRow& row = rows[r];
        data[4 * r] = DatumU32("app: shared record field name", at, app_data::FieldName(row.name), C);
        data[4 * r + 1] = DatumU32("app: shared record field offset", at + 4, row.offset, C);
        data[4 * r + 2] = DatumU32("app: shared record field size", at + 8, row.size, C);
        // The enabled byte leads the row's last word.
        data[4 * r + 3] =
            DatumU32("app: shared record field enabled", at + 12, row.enabled ? 0x01000000u : 0u, C);
    }
    return data;
}

constexpr std::array<TitleDatum, kFieldNameCount> FieldNameData() {
    std::array<TitleDatum, kFieldNameCount> data{};
    for (uint32_t i = 0; i < kFieldNameCount; ++i)
        data[i] = DatumText("app: shared record field name text", app_data::FieldName(i), kFieldNames[i], C);
    return data;
}

constexpr TitleDatum kAppData[] = {
    DatumU32("app: application base table: delete", kTitleAppBaseVtable, 0x820cd370, DataOrigin::Given),
    DatumU32("app: shared record block", kSharedRecordBlockPointer, 0, C),
    DatumText("app: shared record snapshot label", kSharedRecordLabel, "Roster", C),
    DatumU32("app: shared record field count", kSharedRecordFieldCount, kFieldRowCount, C),
    DatumU32("app: sound cue table", kSoundCueTable, 0, C),
    DatumText("app: sound group 1 name", kSoundGroupName1, "match", C),
    DatumText("app: sound group 2 name", kSoundGroupName2, "ui", C),
    DatumText("app: sound group 3 name", kSoundGroupName3, "frontend", C),
    DatumText("app: front-end cue name", kFrontEndCueName, "music", C),
    DatumText("app: shared empty text not empty", kEmptyTextNotEmptyMessage,
              "String: shared empty text is not empty", C),
    DatumText("app: pointer array without words", kPointerArrayNoWordsMessage,
              "PointerArray: no words for index %d of %d", C),
};
TITLE_DATA_TABLE(kAppData);

// Input modes: local players, networked, pads a frame needs, pad of local
// player 0, pad of local player 1, pad of the peer. 0 and 6 are the two ends of
// a networked match (the host plays pad 0).
constexpr int32_t kInputModes[9][6] = {
    {1, 1, 2, 0, -1, 1},   // networked, host
    {1, 0, 1, 0, -1, 1},   // one local player
    {2, 0, 2, 0, 1, 1},    // two local players
    {1, 0, 1, 0, -1, 1},   // default of a new log
    {1, 0, 0, 0, -1, 1},   // free running: no pad needed
    {2, 0, 2, 1, 0, 0},    // two local players, sides swapped
    {1, 1, 2, 1, -1, 0},   // networked, guest
    {1, 0, 1, 1, -1, 0},   // one local player on side 1
    {0, 0, 0, -1, -1, 1},  // no local input
};

constexpr std::array<TitleDatum, 9 * 6> InputModeData() {
    std::array<TitleDatum, 9 * 6> data{};
    for (uint32_t m = 0; m < 9; ++m)
        for (uint32_t w = 0; w < 6; ++w)
            data[6 * m + w] = DatumU32("app: input mode word", kInputModeTable + 24 * m + 4 * w,
                                       uint32_t(kInputModes[m][w]), C);
    return data;
}
constexpr auto kInputModeData = InputModeData();
TITLE_DATA_TABLE(kInputModeData);

constexpr TitleDatum kInputLogData[] = {
    DatumU32("app: input window size", kInputWindowSize, 120, C),
    DatumF32("app: input period", kInputPeriod, 1.0f / 60.0f, C),
    // A half turn: the pad readers turn the stick by this angle, and with the match camera looking
    // across the court toward its -y sideline (the far one on screen), a half turn puts left on screen
    // left and up away from the camera.
    DatumF32("app: stick angle", kStickAngle, 3.14159265f, C),
    DatumF32("app: stick scale", kStickScale, 127.0f, C),
    DatumText("app: session handshake", kSessionHandshakeText, "KVHS1", C),
    DatumU32("app: in-match scene handle", kInMatchSceneHandle, 0, C),
    DatumText("app: input message index", kInputMessageIndexMessage, "InputMessage: no entry %d", C),
    DatumText("app: input message full", kInputMessageFullMessage, "InputMessage: full", C),
    DatumText("app: input queue full", kInputQueueFullMessage, "InputExchange: outgoing table full", C),
    DatumText("app: input mode range", kInputModeRangeMessage, "MatchInputLog: no input mode %d", C),
    DatumText("app: input window full", kInputWindowFullMessage, "MatchInputLog: frame %d beyond the window",
              C),
    DatumText("app: input take not head", kInputTakeNotHeadMessage, "MatchInputLog: frame %d is not the head",
              C),
    DatumText("app: input not recorded", kInputNotRecordedMessage, "MatchInputLog: frame %d not recorded", C),
    DatumText("app: no local players", kNoLocalPlayersMessage, "MatchInputLog: no local players", C),
};
TITLE_DATA_TABLE(kInputLogData);

constexpr auto kIndexLabelData = IndexLabelData();
TITLE_DATA_TABLE(kIndexLabelData);
constexpr auto kFieldTableData = FieldTableData();
TITLE_DATA_TABLE(kFieldTableData);
constexpr auto kFieldNameData = FieldNameData();
TITLE_DATA_TABLE(kFieldNameData);

}  // namespace

}  // namespace title
