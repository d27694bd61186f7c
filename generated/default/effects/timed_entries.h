#pragma once
// The range records, as the title's static set-up gives them their first state.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct RangeRecord {
    be<uint32_t> evaluator;  // a curve function, one float to one float
    be<float> values[4];
};
static_assert(sizeof(RangeRecord) == 20);

// The constant curve {ExprConstOne, 1.0, 0.0, 1.0, 0.0}.
void InitRangeRecord(Guest& g, GuestPtr<RangeRecord> record);

}  // namespace title
