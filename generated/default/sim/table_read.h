#pragma once
// Reads of image tables indexed by data that a step computed or a record
// carries. An index outside the table is reported and reads as zero, so a bad
// index never reaches memory beyond the table.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// The address of entry `index` of a table of `count` entries of `stride`
// bytes at `table`, or 0 (after a report naming the table) when out of range.
uint32_t BoundedTableEntry(Guest& g, uint32_t table, uint32_t stride, int32_t index, int32_t count,
                           uint32_t table_name);

inline uint32_t BoundedTableWord(Guest& g, uint32_t table, uint32_t stride, int32_t index, int32_t count,
                                 uint32_t table_name, uint32_t field) {
    const uint32_t entry = BoundedTableEntry(g, table, stride, index, count, table_name);
    return entry != 0 ? Load32(entry + field) : 0;
}

inline float BoundedTableFloat(Guest& g, uint32_t table, uint32_t stride, int32_t index, int32_t count,
                               uint32_t table_name, uint32_t field) {
    const uint32_t entry = BoundedTableEntry(g, table, stride, index, count, table_name);
    return entry != 0 ? LoadF32(entry + field) : 0.0f;
}

}  // namespace title
