/*
 * Turns console settings into the small region and language indices the title works with, and
 * probes whether a file opens. The language is looked up first in an override text file, whose
 * contents are matched against the table of language names. Only when that file does not load or
 * names no known language does the console's own language setting decide. Nothing is cached, so
 * GetTitleLanguage reads the file again on each call.
 */
#include "generated/default/core/region_language.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/file_load.h"
#include "generated/default/core/game_file.h"
#include "generated/default/core/services_data.h"
#include "generated/default/core/title_heap.h"
#include "generated/default/render/game_string.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/sdk/xapi/xapi_config.h"

namespace title {

using namespace services_data;

uint32_t QueryGameRegion(Guest&) {
    switch (xapi::GetGameRegion()) {
        case 0x0FF:
            return 0;
        case 0x101:
        case 0x3FF:
            return 3;
        case 0x102:
        case 0x1FC:
        case 0x1FF:
            return 2;
        case 0x201:
        case 0x2FE:
        case 0x2FF:
            // These three codes share a region that the locale splits further: 0x2FE gives 5 with
            // locale 13, 4 with locale 27 and 1 with the rest.
            switch (xapi::GetLocale()) {
                case 13:
                    return 5;
                case 27:
                    return 4;
                default:
                    return 1;
            }
        default:
            // A region the title does not know gets the first index, not an
            // undefined one.
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(QueryGameRegion);

uint32_t ReadLanguageOverride(Guest& g) {
    // One guest buffer holds three outputs: the size at offset 0, the data pointer at 4 and the
    // string from 8.
    StackBuffer out(g, 8 + sizeof(GameString));
    auto size = out.As<be<uint32_t>>();
    auto data = out.As<be<uint32_t>>() + 1;
    GuestPtr<GameString> text(out.address() + 8);
    if (LoadFile(g, GuestPtr<char>(kLanguageOverridePath), size, data, 0, nullptr, nullptr, 1, 0) !=
        kLoadOk) {
        return kNoLanguageOverride;
    }
    SetGameStringEmpty(text);
    AssignStringChars(g, text, GuestPtr<char>(uint32_t(*data)), int32_t(uint32_t(*size)));
    FreeToHeapOrTracked(g, nullptr, uint32_t(*data));
    uint32_t result = kNoLanguageOverride;
    if (text->length != 0u) {
        for (uint32_t k = 0; k < kLanguageNameCount; ++k) {
            uint32_t name = LanguageName(k);
            // Only as many characters as the name has are compared, without regard to case, so
            // "German" followed by a line break still gives 4. The first match wins.
            if (crt::Strnicmp(text->chars.address(), name, crt::Strlen(name)) == 0) {
                result = k;
                break;
            }
        }
    }
    if (text->chars.address() != kEmptyStringSentinel) FreeTracked(g, text->chars.address());
    return result;
}
TITLE_FUNCTION_SYNTHETIC(ReadLanguageOverride);

uint32_t GetTitleLanguage(Guest& g) {
    uint32_t override_index = ReadLanguageOverride(g);
    if (override_index != kNoLanguageOverride) return override_index;
    static constexpr uint32_t kByConsoleLanguage[13] = {0, 0, 1, 4, 2, 3, 5, 9, 10, 7, 11, 16, 8};
    uint32_t language = xapi::GetLanguage();
    // Entry 0 of the table is never read. Console language 3 gives 4, the index of "german"; 0 or
    // 13 falls back to 0.
    return language >= 1 && language <= 12 ? kByConsoleLanguage[language] : 0;
}
TITLE_FUNCTION(0x821173f8, GetTitleLanguage);

int32_t FileExists(Guest& g, GuestPtr<char> path) {
    int32_t fd = ProbeFormattedPath(g, path, 0x8000, 0);
    if (fd == -1) return -2;
    crt::Close(fd);
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(FileExists);

}  // namespace title
