#pragma once
// The console region, the title language and whether a file can be opened.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kNoLanguageOverride = 17;

// A small region index from the console's game region (and locale).
uint32_t QueryGameRegion(Guest& g);
// 0 to 16: the override file's language, else the console language's.
uint32_t GetTitleLanguage(Guest& g);
// 0 to 16, or kNoLanguageOverride.
uint32_t ReadLanguageOverride(Guest& g);
// 1 when the file opens, -2 when it does not.
int32_t FileExists(Guest& g, GuestPtr<char> path);

}  // namespace title
