/*
 * Turns a table index into an entry address, checking both ends while it is still signed so a
 * negative one never becomes a huge offset.
 */
#include "generated/default/sim/table_read.h"

#include "generated/default/core/assert.h"
#include "generated/default/sim/controller_data.h"

namespace title {

uint32_t BoundedTableEntry(Guest& g, uint32_t table, uint32_t stride, int32_t index, int32_t count,
                           uint32_t table_name) {
    if (index >= 0 && index < count) return table + stride * uint32_t(index);
    AssertMsg(g, 0, controller_data::kTableIndexMessage, table_name, index);
    return 0;
}

}  // namespace title
