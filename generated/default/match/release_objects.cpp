/*
 * Destroys up to four objects through their own virtual tables, skipping null pointers; the record
 * still holds the old pointers afterwards.
 */
#include "generated/default/match/release_objects.h"

namespace title {

void ReleaseFourObjects(Guest& g, GuestPtr<be<uint32_t>> record) {
    for (int i = 0; i < 4; ++i) {
        const uint32_t object = record[i];
        if (object) CallVirtual(g, object, 0, 1u);
    }
}
TITLE_FUNCTION(0x82090000, ReleaseFourObjects);

}  // namespace title
