#include "generated/default/effects/timed_entries.h"

#include "generated/default/core/math_data.h"
#include "generated/default/effects/curve_record.h"

namespace title {

void InitRangeRecord(Guest&, GuestPtr<RangeRecord> record) {
    const float one = LoadF32(data::kFloatUnit);
    const float zero = LoadF32(data::kFloatOrigin);
    record->evaluator = ExprConstOneAddress();
    record->values[0] = one;
    record->values[1] = zero;
    record->values[2] = one;
    record->values[3] = zero;
}
TITLE_FUNCTION_SYNTHETIC(InitRangeRecord);

void InitTimedEntry(Guest& g, uint32_t e) {
    Store8(e + 0, 0);
    Store8(e + 17, 0);
    Store8(e + 18, 1);
    Store32(e + 20, 0xFFFFFFFFu);
    Store32(e + 76, 0);
    InitRangeRecord(g, GuestPtr<RangeRecord>(e + 80));
    for (uint32_t at : {100u, 104u, 108u, 112u}) StoreF32(e + at, 0.0f);
    InitRangeRecord(g, GuestPtr<RangeRecord>(e + 116));
    StoreF32(e + 136, 0.0f);
    Store32(e + 140, 0);
    for (uint32_t at : {148u, 152u, 160u}) StoreF32(e + at, 0.0f);
    for (uint32_t at : {156u, 180u, 188u}) Store8(e + at, 0);
    StoreF32(e + 184, 1.0f);
}

}  // namespace title
