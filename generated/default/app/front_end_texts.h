#pragma once
// Table-driven texts of the menu scenes: a status kind as a localized text, a
// small number as one of 32 texts, and a wide name as its id.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// The localized text of the kind's key (kinds k and k + 5 share one) into
// `buffer`, at most `length` characters with the terminator. A kind of 10 or
// more is reported and gets the fallback key's text. The text is copied, never
// used as a format.
void FormatStatusText(Guest& g, uint32_t kind, uint32_t buffer, uint32_t length);
// The text of `value` (0..31; any other value the default) formatted into
// `buffer`, which holds 30 characters.
void FormatCountText(Guest& g, uint32_t value, uint32_t buffer);
// The id 0..31 of the first name equal to `name` (case-sensitive), else -1.
int32_t LookupNameId(Guest& g, uint32_t name);

}  // namespace title
