// The values of the player slots', roster database's, options writer's and
// front-end texts' constants (front_end_data.h).

#include "generated/default/app/front_end_data.h"

#include <array>
#include <string_view>

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace front_end_data;
using data_origin::C;

// The order matters, since the index gives both the text's address and its place in the pointer
// list. Columns 20 to 34 run in the order of kRatingKeys, whose offsets are not consecutive:
// column 27, vision, pairs with offset 175, not 171. A missing text would still compile and leave
// an empty name at the end, while an extra one stops the build.
constexpr std::string_view kPlayerColumns[kPlayerColumnCount] = {
    "id",      "value",     "jersey",    "first",    "last",     "feet",       "inches",
    "weight",  "position",  "role",      "speed",    "jump",     "defense",    "shooting",
    "rebound", "passing",   "starter",   "style",    "stamina",  "shot",       "inside",
    "outside", "freeThrow", "dribbling", "blocking", "stealing", "offRebound", "vision",
    "hustle",  "endurance", "strength",  "vertical", "dunking",  "layup",      "defRebound",
};
// The ten columns p1 to p10 take indexes 5 to 14. The header repeats the count as a literal 15
// where it places kRosterFileShortMessage behind these names, so a new column has to change both.
constexpr std::string_view kClubColumns[kClubColumnCount] = {
    "name", "tag", "id", "kit", "court", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10",
};

// Each of the 50 columns takes two entries, its text and the pointer to it, and each of the two
// lists adds one end word: 2 * (35 + 15) + 2 = 102.
constexpr size_t kHeaderDataCount = 2 * (kPlayerColumnCount + kClubColumnCount) + 2;

// Each column name and a pointer to it; each list ends with a null word.
constexpr std::array<TitleDatum, kHeaderDataCount> HeaderData() {
    // The number of writes below has to match this size exactly. One write too many stops the
    // build, because the table is computed at compile time, but a size set too high goes unnoticed
    // and leaves blank entries at the end.
    std::array<TitleDatum, kHeaderDataCount> data{};
    size_t n = 0;
    for (uint32_t i = 0; i < kPlayerColumnCount; ++i) {
        // Names sit 0x20 bytes apart, which leaves 31 characters and a terminator for each. Column
        // 2, jersey, goes to 0x846E4040 and its pointer to 0x82292BA8.
        data[n++] =
            DatumText("roster: player column name", kPlayerColumnNames + 0x20 * i, kPlayerColumns[i], C);
        data[n++] = DatumU32("roster: player column list", kPlayerHeaderList + 4 * i,
                             kPlayerColumnNames + 0x20 * i, C);
    }
    // This null word lands at 0x82292C2C. The club list starts at 0x82292C34, so there is room for
    // one more player column; with two more, the end word would fall on the first club pointer.
    data[n++] = DatumU32("roster: player column list end", kPlayerHeaderList + 4 * kPlayerColumnCount, 0, C);
    for (uint32_t i = 0; i < kClubColumnCount; ++i) {
        // Club names start at 0x846E4460, right behind the 35 player names, so p1 at index 5 lies
        // at 0x846E4500.
        data[n++] = DatumText("roster: club column name", kClubColumnNames + 0x20 * i, kClubColumns[i], C);
        data[n++] =
            DatumU32("roster: club column list", kClubHeaderList + 4 * i, kClubColumnNames + 0x20 * i, C);
    }
    // Here n is 101, the last index of the table, and the null word goes to 0x82292C70.
    data[n++] = DatumU32("roster: club column list end", kClubHeaderList + 4 * kClubColumnCount, 0, C);
    return data;
}
constexpr auto kHeaderData = HeaderData();
TITLE_DATA_TABLE(kHeaderData);

// The index is the value shown. FormatCountText uses these as formats without passing arguments,
// so a percent sign in one would be read as a conversion. Some addresses in kCountFormats are only
// 12 bytes apart, room for five wide characters and a terminator; the longest text here has four.
constexpr std::u16string_view kCountTexts[32] = {
    u"0th",  u"1st",  u"2nd",  u"3rd",  u"4th",  u"5th",  u"6th",  u"7th",  u"8th",  u"9th",  u"10th",
    u"11th", u"12th", u"13th", u"14th", u"15th", u"16th", u"17th", u"18th", u"19th", u"20th", u"21st",
    u"22nd", u"23rd", u"24th", u"25th", u"26th", u"27th", u"28th", u"29th", u"30th", u"31st",
};
// The index is the id LookupNameId returns, so MAV is 12 and reordering the list renumbers the
// names. Most addresses in kNameIdTexts are 8 bytes apart, exactly three wide characters and a
// terminator, so a fourth character would run into the neighbouring name. The texts must also
// differ from each other, since the first match wins.
constexpr std::u16string_view kNameIds[32] = {
    u"ARC", u"BAY", u"CAP", u"DUN", u"ELK", u"FOX", u"GUL", u"HAW", u"IRO", u"JAY", u"KIT",
    u"LYN", u"MAV", u"NOR", u"OWL", u"PIK", u"QUA", u"RAM", u"SUN", u"TID", u"UNI", u"VIP",
    u"WOL", u"XEN", u"YAK", u"ZEP", u"ACE", u"BOL", u"COB", u"DRA", u"EAG", u"FAL",
};

constexpr std::array<TitleDatum, 64> FrontEndTextData() {
    std::array<TitleDatum, 64> data{};
    // One pass fills both halves of the table: i = 5 puts 5th in entry 5 and FOX in entry 37.
    for (size_t i = 0; i < 32; ++i) {
        data[i] = DatumWide("front end: count format", kCountFormats[i], kCountTexts[i], C);
        data[32 + i] = DatumWide("front end: name id", kNameIdTexts[i], kNameIds[i], C);
    }
    return data;
}
constexpr auto kFrontEndTextData = FrontEndTextData();
TITLE_DATA_TABLE(kFrontEndTextData);

// The keyword texts of the options reader (choices C, D and E and the side
// values) are listed with the match's data and shared here.
const TitleDatum kFrontEndData[] = {
    DatumText("player slot: line-end set", kLineEndSet, "\r\n", C),
    DatumText("player slot: header token set", kHeaderTokenSet,
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_", C),
    DatumText("player slot: header token mismatch", kHeaderMismatchMessage, "unexpected column name", C),
    DatumText("roster: player file name", kPlayerFileName, "players.csv", C),
    DatumText("roster: club file name", kClubFileName, "clubs.csv", C),
    DatumText("roster: player token set", kPlayerTokenSet,
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .'-_", C),
    DatumText("roster: club token set", kClubTokenSet,
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .'-_", C),
    DatumWide("roster: name separator", kNameSeparator, u"-", C),
    DatumText("roster: flag column text", kFlagColumnText, "Y", C),
    DatumText("roster: choice A 0", 0x8200cfb8, "PG", C),
    DatumText("roster: choice A 1", 0x8200cfb0, "SG", C),
    DatumText("roster: choice A 4", 0x8200cfa8, "C", C),
    DatumText("roster: choice A 3", 0x8200cfa0, "PF", C),
    DatumText("roster: choice A 2", 0x8200cf9c, "SF", C),
    DatumText("roster: choice A 5", 0x8200cf94, "GF", C),
    DatumText("roster: choice A 6", 0x8200cf8c, "FC", C),
    DatumText("roster: choice A 9", 0x8200cf84, "UT", C),
    DatumText("roster: choice A 8", 0x8200cf7c, "F", C),
    DatumText("roster: choice A 7", 0x8200cf78, "G", C),
    // The playing positions, named as the match options name them: each
    // gives the player's play rate class and body.
    DatumText("roster: choice B 0", 0x8200d010, "powerForward", C),
    DatumText("roster: choice B 1", 0x8200d000, "center", C),
    DatumText("roster: choice B 2", 0x8200cff4, "pointGuard", C),
    DatumText("roster: choice B 3", 0x8200cfe8, "shootGuard", C),
    DatumText("roster: choice B 4", 0x8200cfe0, "forward", C),
    DatumText("roster: choice D alias", kChoiceDAlias, "avg", C),
    DatumText("roster: unknown choice A", kChoiceAUnknownMessage, "unknown position keyword", C),
    DatumText("roster: unknown choice B", kChoiceBUnknownMessage, "unknown role keyword", C),
    DatumText("roster: unknown choice C", kChoiceCUnknownMessage, "unknown style keyword", C),
    DatumText("roster: unknown choice D", kChoiceDUnknownMessage, "unknown stamina keyword", C),
    DatumText("roster: file too short", kRosterFileShortMessage, "%s ends after %d of %d lines", C),
    DatumText("options: float format", kFloatFormat, "%f", C),
    DatumText("options: text format", kTextFormat, "%s", C),
    DatumText("options: section", kOptionsSectionName, "options", C),
    DatumText("options: key: team name", kTeamNameKey, "club", C),
    DatumText("options: key: player first name", kPlayerFirstNameKey, "first", C),
    DatumText("options: key: player height", kPlayerHeightKey, "jump", C),
    DatumText("options: value: flag set", kFlagSetText, "yes", C),
    DatumText("options: value: flag clear", kFlagClearText, "no", C),
    DatumText("options: key: rating 164", 0x82000848, "inside", C),
    DatumText("options: key: rating 165", 0x82000818, "outside", C),
    DatumText("options: key: rating 166", 0x8200d6d0, "freeThrow", C),
    DatumText("options: key: rating 167", 0x8200d6e0, "dribbling", C),
    DatumText("options: key: rating 168", 0x8200d6f0, "blocking", C),
    DatumText("options: key: rating 169", 0x8200d700, "stealing", C),
    DatumText("options: key: rating 170", 0x8200d720, "offRebound", C),
    DatumText("options: key: rating 175", 0x8200d734, "vision", C),
    DatumText("options: key: rating 176", 0x8200d744, "hustle", C),
    DatumText("options: key: rating 177", 0x8200d754, "endurance", C),
    DatumText("options: key: rating 178", 0x8200d768, "strength", C),
    DatumText("options: key: rating 171", 0x8200d77c, "vertical", C),
    DatumText("options: key: rating 172", 0x8200d78c, "dunking", C),
    DatumText("options: key: rating 173", 0x8200d6c0, "layup", C),
    DatumText("options: key: rating 174", 0x8200d710, "defRebound", C),
    DatumText("options: value: side none", kSideNoneText, "none", C),
    DatumText("options: bad choice", kChoiceAFormatMessage, "bad choice", C),
    DatumText("options: bad choice B", kChoiceBFormatMessage, "bad role choice", C),
    DatumText("options: bad choice C", kChoiceCFormatMessage, "bad style choice", C),
    DatumText("options: bad choice D", kChoiceDFormatMessage, "bad stamina choice", C),
    DatumText("options: bad choice E", kChoiceEFormatMessage, "bad shot choice", C),
    DatumText("options: bad side", kSideFormatMessage, "bad side choice", C),
    DatumWide("front end: status key 0", kStatusKeys[0], u"STATUS_IDLE", C),
    DatumWide("front end: status key 1", kStatusKeys[1], u"STATUS_READY", C),
    DatumWide("front end: status key 2", kStatusKeys[2], u"STATUS_WAITING", C),
    DatumWide("front end: status key 3", kStatusKeys[3], u"STATUS_PLAYING", C),
    DatumWide("front end: status key 4", kStatusKeys[4], u"STATUS_DONE", C),
    DatumWide("front end: status fallback key", kStatusFallbackKey, u"STATUS_UNKNOWN", C),
    DatumWide("front end: count default format", kCountDefaultFormat, u"-", C),
};
// Several addresses above leave no spare room, so a text cannot simply be made longer. The alias
// avg at 0x8200d060 fills the four bytes before the name separator at 0x8200d064 with its
// terminator, and the separator, one wide character and its terminator, ends where the flag text
// begins at 0x8200d068.
TITLE_DATA_TABLE(kFrontEndData);

}  // namespace

}  // namespace title
