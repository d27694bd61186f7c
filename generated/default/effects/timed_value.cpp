/*
 * A single load from guest memory at a fixed offset in the caller's record.
 */
#include "generated/default/effects/timed_value.h"

namespace title {

float GetTimedValue(Guest&, uint32_t record) { return LoadF32(record + 8); }
TITLE_FUNCTION(0x8220c818, GetTimedValue);

}  // namespace title
