/*
 * Reads environment variables through getenv for UTF-16 and UTF-8 callers. A variable set to
 * nothing counts as missing in the first call but gives an empty string in the second.
 */
#include "hostapi/environment.h"

#include <cstdlib>

#include "runtime/text/utf.h"

namespace hostapi {

uint32_t GetEnvironmentVariableW(const char16_t* name, char16_t* buffer, uint32_t size) {
    if (!name) return 0;
    std::string key = tern::text::Utf16ToUtf8(name);
    const char* value = std::getenv(key.c_str());
    if (!value || !*value) return 0;
    std::u16string wide = tern::text::Utf8ToUtf16(value);
    // For "abc", size 3 returns 4 and writes nothing; size 4 copies and returns 3.
    if (wide.size() + 1 > size || !buffer) return uint32_t(wide.size() + 1);
    wide.copy(buffer, wide.size());
    buffer[wide.size()] = u'\0';
    return uint32_t(wide.size());
}

std::optional<std::string> GetEnvironmentUtf8(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace hostapi
