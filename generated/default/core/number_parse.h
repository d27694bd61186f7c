#pragma once
// Text-to-number parsers of the title's definition and keyword texts. The
// vector parsers never fail: irregular text yields the numbers read so far and
// a diagnostic report for each irregularity.

#include <cstdint>

#include "generated/default/core/math_matrix.h"

namespace title {

using TextPtr = GuestPtr<char>;

// Up to four numbers; missing components keep the defaults (0, 0, 0, 1).
void ParseVector4(Guest& g, FloatPtr out, TextPtr text);
// Four numbers; a text empty after its leading separators gives (1, 0, 0, 0).
void ParseVector4Alt(Guest& g, FloatPtr out, TextPtr text);
// Two numbers.
void ParseVector2(Guest& g, FloatPtr out, TextPtr text);
// 1 when the text starts with the title's true word (any letter case) or holds
// a nonzero leading integer, else 0.
int32_t ParseBool(Guest& g, TextPtr text);

}  // namespace title
