// The application object's constants (title_app_data.h).

#include "generated/default/app/title_app_data.h"

#include <array>
#include <string_view>

#include "generated/default/app/title_app.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace title_app_data;
using data_origin::C;

// Named after the input modes of the match input log, in its order.
constexpr std::string_view kModeNames[kModeNameCount] = {"nethost", "single",   "versus",  "default", "free",
                                                         "swapped", "netguest", "single2", "watch"};

// Fills two entries for each mode: the even index holds the pointer word, the odd index after it
// the text that word points to. For i = 2, entry 4 puts 0x846EC040 into the word at 0x82292cc0,
// and entry 5 places "versus" at 0x846EC040.
constexpr std::array<TitleDatum, 2 * kModeNameCount> ModeNameData() {
    std::array<TitleDatum, 2 * kModeNameCount> data{};
    for (uint32_t i = 0; i < kModeNameCount; ++i) {
        // A name and its terminator have to fit in the 32-byte slot. The ninth slot ends at region
        // offset 0x120, below the options file path at 0x140.
        const uint32_t text = kModeNameTexts + kModeNameTextSize * i;
        // Nine pointers of four bytes end exactly at 0x82292cdc, which is kOptionsFilePathWord, so
        // a tenth mode name would land on that word.
        data[2 * i] = DatumU32("app: direct-match mode name pointer", kModeNameTable + 4 * i, text, C);
        data[2 * i + 1] = DatumText("app: direct-match mode name", text, kModeNames[i], C);
    }
    return data;
}
constexpr auto kModeNameData = ModeNameData();
TITLE_DATA_TABLE(kModeNameData);

// Slot n of the application table is the word at kTitleAppVtable + 4 * n, so post 8 in slot 9 sits
// at + 36.
constexpr TitleDatum kTitleAppData[] = {
    DatumU32("app: application table: delete", kTitleAppVtable, 0x820d0768, DataOrigin::Given),
    // Slots 1 to 9: the request posters of kinds 0 to 8, which the online
    // manager also calls as its listener.
    DatumU32("app: application table: post 0", kTitleAppVtable + 4, 0x820cfd08, DataOrigin::Given),
    DatumU32("app: application table: post 1", kTitleAppVtable + 8, 0x820cfda0, DataOrigin::Given),
    DatumU32("app: application table: post 2", kTitleAppVtable + 12, 0x820cfe30, DataOrigin::Given),
    DatumU32("app: application table: post 3", kTitleAppVtable + 16, 0x820cfef8, DataOrigin::Given),
    DatumU32("app: application table: post 4", kTitleAppVtable + 20, 0x820cffc0, DataOrigin::Given),
    DatumU32("app: application table: post 5", kTitleAppVtable + 24, 0x820d0090, DataOrigin::Given),
    DatumU32("app: application table: post 6", kTitleAppVtable + 28, 0x820d0130, DataOrigin::Given),
    DatumU32("app: application table: post 7", kTitleAppVtable + 32, 0x820d01d8, DataOrigin::Given),
    DatumU32("app: application table: post 8", kTitleAppVtable + 36, 0x820d0278, DataOrigin::Given),
    DatumText("app: argument separator", kArgumentSeparator, " ", C),
    DatumU32("app: options file path pointer", kOptionsFilePathWord, kOptionsFilePath, C),
    // Relative like every path of the file loader, which places paths under the game root itself.
    DatumText("app: options file path", kOptionsFilePath, "match.txt", C),
    DatumText("app: options file missing", kOptionsFileMissingMessage, "App: no options file %d", C),
    DatumText("app: match loading display", kMatchLoadingDefinition, "matchscreen", C),
    DatumText("app: match loading sequence", kMatchLoadingSequence, "loadmatch", C),
    DatumText("app: front-end loading display", kFrontEndLoadingDefinition, "frontscreen", C),
    DatumText("app: front-end loading sequence", kFrontEndLoadingSequence, "loadfront", C),
    DatumWide("app: title scene", kTitleSceneName, u"title", C),
};
// The addresses leave little room for longer texts: kMatchLoadingSequence lies 16 bytes before
// kMatchLoadingDefinition, so its text may have 15 characters and a terminator.
TITLE_DATA_TABLE(kTitleAppData);

}  // namespace

}  // namespace title
