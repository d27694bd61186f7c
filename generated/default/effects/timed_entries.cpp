/*
 * Writes all five words of the caller's range record, so whatever it held before does not matter.
 */
#include "generated/default/effects/timed_entries.h"

#include "generated/default/core/math_data.h"
#include "generated/default/effects/curve_record.h"

namespace title {

void InitRangeRecord(Guest&, GuestPtr<RangeRecord> record) {
    const float one = LoadF32(data::kFloatUnit);
    const float zero = LoadF32(data::kFloatOrigin);
    // The record holds the curve function as a 32-bit address word.
    record->evaluator = ExprConstOneAddress();
    record->values[0] = one;
    record->values[1] = zero;
    record->values[2] = one;
    record->values[3] = zero;
}
TITLE_FUNCTION_SYNTHETIC(InitRangeRecord);

}  // namespace title
