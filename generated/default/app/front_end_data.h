#pragma once
// Where the player slots' constants, the roster database's texts, the match
// options writer's keys and the front end's text tables live. Those the image
// gives an address for sit there; texts shared with the match's options reader
// are named in match_data.h. Our own texts lie in the application core's part
// of the title-data region (from 0x846E4000). front_end_data.cpp lists values.

#include <cstdint>

namespace title::front_end_data {

// Player slots.
inline constexpr uint32_t kSlotObjectBaseVtable = 0x8200c2e8;
inline constexpr uint32_t kPlayerSlotClassName = 0x8200c820;  // render object and controller
inline constexpr uint32_t kPlayerSlotSecondClassName = 0x8200c818;
inline constexpr int32_t kPlayerSlotLayer = 4;
inline constexpr int32_t kPlayerSlotSecondLayer = 6;

// Text cursors: the line-end set, the header token set and the header report.
inline constexpr uint32_t kLineEndSet = 0x8200c244;
inline constexpr uint32_t kHeaderTokenSet = 0x8200c1a8;
inline constexpr uint32_t kHeaderMismatchMessage = 0x8200c214;

// Roster files.
inline constexpr uint32_t kPlayerFileName = 0x8200d06c;
inline constexpr uint32_t kClubFileName = 0x8200d500;
inline constexpr uint32_t kPlayerTokenSet = 0x8200cd40;
inline constexpr uint32_t kClubTokenSet = 0x8200d150;
inline constexpr uint32_t kPlayerHeaderList = 0x82292ba0;  // text pointers, 0 after the last
inline constexpr uint32_t kClubHeaderList = 0x82292c34;
inline constexpr uint32_t kPlayerColumnCount = 35;
inline constexpr uint32_t kClubColumnCount = 15;
inline constexpr uint32_t kNameSeparator = 0x8200d064;  // wide
inline constexpr uint32_t kFlagColumnText = 0x8200d068;

// Keyword tables of the player list file: {text, value} in the order tried.
struct Keyword {
    uint32_t text;
    uint8_t value;
};
inline constexpr Keyword kChoiceAKeywords[] = {
    {0x8200cfb8, 0}, {0x8200cfb0, 1}, {0x8200cfa8, 4}, {0x8200cfa0, 3}, {0x8200cf9c, 2},
    {0x8200cf94, 5}, {0x8200cf8c, 6}, {0x8200cf84, 9}, {0x8200cf7c, 8}, {0x8200cf78, 7},
};
inline constexpr Keyword kChoiceBKeywords[] = {
    {0x8200d010, 0}, {0x8200d000, 1}, {0x8200cff4, 2}, {0x8200cfe8, 3}, {0x8200cfe0, 4},
};
inline constexpr Keyword kChoiceCKeywords[] = {
    {0x82000eec, 0}, {0x82000f10, 1}, {0x82000f08, 2}, {0x82000efc, 3}, {0x82000ef4, 4}, {0x82000ee4, 5},
};
inline constexpr Keyword kChoiceDKeywords[] = {
    {0x82000e78, 0},
    {0x82000e88, 1},
    {0x82000e80, 2},
    {0x8200d060, 2},
};
inline constexpr uint32_t kChoiceAUnknownMessage = 0x8200cf58;
inline constexpr uint32_t kChoiceBUnknownMessage = 0x8200cfc0;
inline constexpr uint32_t kChoiceCUnknownMessage = 0x8200d020;
inline constexpr uint32_t kChoiceDUnknownMessage = 0x8200d040;
inline constexpr uint32_t kChoiceDAlias = 0x8200d060;

// Options text: formats, the outer section and the keys the match's options
// reader does not name.
inline constexpr uint32_t kIntegerFormat = 0x8200d79c;  // written with the text serializer's data
inline constexpr uint32_t kFloatFormat = 0x8200d7a0;
inline constexpr uint32_t kTextFormat = 0x82008204;
inline constexpr uint32_t kOptionsSectionName = 0x8200d7a8;
inline constexpr uint32_t kTeamNameKey = 0x8200d6a0;
inline constexpr uint32_t kPlayerFirstNameKey = 0x8200d694;
inline constexpr uint32_t kPlayerHeightKey = 0x8200d6a8;
inline constexpr uint32_t kFlagSetText = 0x8200d6b0;
inline constexpr uint32_t kFlagClearText = 0x8200d6b8;
// Keys of the fifteen rating bytes, in the order written (file columns 20 to 34).
struct ByteKey {
    uint32_t key;
    uint32_t offset;  // in the RosterPlayer
};
inline constexpr ByteKey kRatingKeys[] = {
    {0x82000848, 164}, {0x82000818, 165}, {0x8200d6d0, 166}, {0x8200d6e0, 167}, {0x8200d6f0, 168},
    {0x8200d700, 169}, {0x8200d720, 170}, {0x8200d734, 175}, {0x8200d744, 176}, {0x8200d754, 177},
    {0x8200d768, 178}, {0x8200d77c, 171}, {0x8200d78c, 172}, {0x8200d6c0, 173}, {0x8200d710, 174},
};

// Keyword texts the options writer turns choices into, by value, and the
// report each writes for any other value.
inline constexpr uint32_t kChoiceBTexts[] = {0x82000f48, 0x82000f30, 0x82000f58, 0x82000f24, 0x82000f40};
inline constexpr uint32_t kChoiceCTexts[] = {0x82000eec, 0x82000f10, 0x82000f08,
                                             0x82000efc, 0x82000ef4, 0x82000ee4};
inline constexpr uint32_t kChoiceDTexts[] = {0x82000e78, 0x82000e88, 0x82000e80};
inline constexpr uint32_t kChoiceETexts[] = {0x82000ecc, 0x82000ec0, 0x82000eb4, 0x82000ea8, 0x82000e9c};
inline constexpr uint32_t kSideNoneText = 0x8200d510;
inline constexpr uint32_t kChoiceAFormatMessage = 0x8200cdf4;  // also the status-kind report
inline constexpr uint32_t kChoiceBFormatMessage = 0x8200cf08;
inline constexpr uint32_t kChoiceCFormatMessage = 0x8200cf1c;
inline constexpr uint32_t kChoiceDFormatMessage = 0x8200cf30;
inline constexpr uint32_t kChoiceEFormatMessage = 0x8200cf44;
inline constexpr uint32_t kSideFormatMessage = 0x8200d518;

// Front-end texts: status string keys (wide) by kind mod 5, the fallback key,
// the count formats (wide) and the name ids' wide names.
inline constexpr uint32_t kStatusKeys[5] = {0x8200cedc, 0x8200ceb0, 0x8200ce2c, 0x8200ce58, 0x8200ce84};
inline constexpr uint32_t kStatusFallbackKey = 0x8200ce00;
inline constexpr uint32_t kStatusKindMessage = kChoiceAFormatMessage;
inline constexpr uint32_t kCountFormats[32] = {
    0x8200d4f4, 0x8200d4e4, 0x8200d4d4, 0x8200d4c8, 0x8200d4b4, 0x8200d404, 0x8200d3f4, 0x8200d4a4,
    0x8200d3e0, 0x8200d3d0, 0x8200d494, 0x8200d3bc, 0x8200d3ac, 0x8200d398, 0x8200d488, 0x8200d47c,
    0x8200d37c, 0x8200d470, 0x8200d36c, 0x8200d460, 0x8200d35c, 0x8200d454, 0x8200d448, 0x8200d350,
    0x8200d334, 0x8200d328, 0x8200d31c, 0x8200d438, 0x8200d310, 0x8200d428, 0x8200d418, 0x8200d300,
};
inline constexpr uint32_t kCountDefaultFormat = 0x8200d4f0;
inline constexpr uint32_t kCountTextLength = 30;
inline constexpr uint32_t kNameIdTexts[32] = {
    0x8200d2e8, 0x8200d2e0, 0x8200d2d8, 0x8200d2d0, 0x8200d2c8, 0x8200d2c0, 0x8200d2b8, 0x8200d2b0,
    0x8200d2a8, 0x8200d2a0, 0x8200d298, 0x8200d290, 0x820096b4, 0x8200d288, 0x8200d280, 0x8200d278,
    0x8200d270, 0x8200d268, 0x8200d260, 0x8200d258, 0x8200d250, 0x820096ac, 0x8200d248, 0x8200d240,
    0x8200d238, 0x8200d230, 0x8200d228, 0x8200d220, 0x8200d218, 0x8200d210, 0x8200d208, 0x8200d200,
};

// Our own texts: the roster files' column names and the loaders' report.
inline constexpr uint32_t kTextBase = 0x846E4000;
inline constexpr uint32_t kPlayerColumnNames = kTextBase;                          // 0x20 each
inline constexpr uint32_t kClubColumnNames = kPlayerColumnNames + 0x20 * 35;       // 0x20 each
inline constexpr uint32_t kRosterFileShortMessage = kClubColumnNames + 0x20 * 15;  // file name, lines
inline constexpr uint32_t kRosterFileShortMessageSize = 0x40;

}  // namespace title::front_end_data
