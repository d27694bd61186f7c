#pragma once
// Curve records: outScale x f(inScale x x + inOffset) + outOffset, with f a
// named one-float curve function, read from a short text form.

#include <cstdint>

#include "generated/default/effects/timed_entries.h"
#include "generated/default/title_function.h"

namespace title {

// The name buffer of the curve text: longer names are cut to 63 characters.
constexpr uint32_t kCurveNameCapacity = 64;

float ExprConstOne(Guest& g, float x);
float CurveRandom(Guest& g, float x);
uint32_t ExprConstOneAddress();

float EvaluateRange(Guest& g, GuestPtr<RangeRecord> record, float x);
// Fields read before a fault in the text keep their new values; the others stay.
void ParseRangeRecord(Guest& g, GuestPtr<RangeRecord> record, GuestPtr<char> text);

}  // namespace title
