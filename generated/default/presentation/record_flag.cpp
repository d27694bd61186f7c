// The flag a pass clears on the presentation object's record.

#include "generated/default/title_function.h"

namespace title {

// Stores the byte at +20 of the record the object holds at +8; an object or
// record not made yet is left alone.
void SetRecordFlag20(Guest&, uint32_t object, uint32_t flag) {
    if (object == 0) return;
    const uint32_t record = Load32(object + 8);
    if (record != 0) Store8(record + 20, uint8_t(flag));
}
TITLE_FUNCTION(0x820c8220, SetRecordFlag20);

}  // namespace title
