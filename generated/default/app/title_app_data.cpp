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

constexpr std::array<TitleDatum, 2 * kModeNameCount> ModeNameData() {
    std::array<TitleDatum, 2 * kModeNameCount> data{};
    for (uint32_t i = 0; i < kModeNameCount; ++i) {
        const uint32_t text = kModeNameTexts + kModeNameTextSize * i;
        data[2 * i] = DatumU32("app: direct-match mode name pointer", kModeNameTable + 4 * i, text, C);
        data[2 * i + 1] = DatumText("app: direct-match mode name", text, kModeNames[i], C);
    }
    return data;
}
constexpr auto kModeNameData = ModeNameData();
TITLE_DATA_TABLE(kModeNameData);

constexpr TitleDatum kTitleAppData[] = {
    DatumU32("app: application table: delete", kTitleAppVtable, 0x820d0768, DataOrigin::Given),
    DatumText("app: argument separator", kArgumentSeparator, " ", C),
    DatumU32("app: options file path pointer", kOptionsFilePathWord, kOptionsFilePath, C),
    DatumText("app: options file path", kOptionsFilePath, "game:\\match.txt", C),
    DatumText("app: options file missing", kOptionsFileMissingMessage, "App: no options file %d", C),
    DatumText("app: match loading display", kMatchLoadingDefinition, "loadmatch", C),
    DatumText("app: match loading sequence", kMatchLoadingSequence, "loadmatch", C),
    DatumText("app: front-end loading display", kFrontEndLoadingDefinition, "loadfront", C),
    DatumText("app: front-end loading sequence", kFrontEndLoadingSequence, "loadfront", C),
    DatumText("app: title scene", kTitleSceneName, "title", C),
};
TITLE_DATA_TABLE(kTitleAppData);

}  // namespace

}  // namespace title
