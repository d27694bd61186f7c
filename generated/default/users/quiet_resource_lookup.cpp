/*
 * Reads and writes one byte at a fixed offset in the block whose address is the word at r13;
 * without a block, reads give 0 and writes are dropped.
 */
#include "generated/default/users/quiet_resource_lookup.h"

namespace title {

uint32_t QuietResourceLookupFlag(Guest& g) {
    const uint32_t local_storage = Load32(g.ctx.r13.u32);
    return local_storage ? local_storage + kQuietResourceLookupOffset : 0;
}

uint8_t QuietResourceLookup(Guest& g) {
    const uint32_t flag = QuietResourceLookupFlag(g);
    return flag ? Load8(flag) : 0;
}

void SetQuietResourceLookup(Guest& g, uint8_t quiet) {
    if (const uint32_t flag = QuietResourceLookupFlag(g)) Store8(flag, quiet);
}

}  // namespace title
