/*
 * Keeps the functions an expression can call in a flat array of record pointers, where null marks
 * a free slot. Construction sizes and clears the array and then adds the built-ins; later
 * additions take the slots left over, and lookup is a linear search by name.
 */
#include "generated/default/effects/expression_table.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/effects/effects_data.h"

namespace title {

using namespace effects_data;

GuestPtr<ExpressionFunctionTable> ConstructExpressionFunctionTable(Guest& g,
                                                                   GuestPtr<ExpressionFunctionTable> table,
                                                                   int32_t extra) {
    // With 24 built-ins and an extra of 8 the capacity is 32 and the request 128 bytes. A negative
    // extra leaves too few slots, and each built-in that does not fit is reported.
    const int64_t capacity = int64_t(kBuiltinExpressionCount) + extra;
    table->capacity = int32_t(uint32_t(capacity));  // wraps as the 32-bit sum does
    // A count whose byte size does not fit 32 bits asks for the largest size,
    // which fails and is reported by the allocation.
    const int64_t count = int32_t(table->capacity);
    const uint64_t bytes = uint64_t(count < 0 ? UINT64_MAX : uint64_t(count) * 4);
    const uint32_t request = bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes);
    table->slots = AllocTracked(g, request);
    // Clearing is what makes the slots free. As additions take the first free slot, built-in n
    // then lands in slot n.
    if (table->slots) std::memset(static_cast<void*>(table->slots.get()), 0, request);
    for (uint32_t slot = 0; slot < kBuiltinExpressionCount; ++slot) {
        AddExpressionFunction(g, table, BuiltinExpressionRecord(slot));
    }
    return table;
}
TITLE_FUNCTION_SYNTHETIC(ConstructExpressionFunctionTable);

void AddExpressionFunction(Guest& g, GuestPtr<ExpressionFunctionTable> table,
                           GuestPtr<ExpressionFunctionRecord> record) {
    const int32_t capacity = table->capacity;
    if (table->slots) {
        for (int32_t i = 0; i < capacity; ++i) {
            if (!table->slots[i]) {
                table->slots[i] = record;
                return;
            }
        }
    }
    AssertMsgValue(g, 0, kFunctionTableFullMessage);
}
TITLE_FUNCTION_SYNTHETIC(AddExpressionFunction);

GuestPtr<ExpressionFunctionRecord> FindExpressionFunction(Guest&, GuestPtr<ExpressionFunctionTable> table,
                                                          GuestPtr<char> name) {
    const int32_t capacity = table->capacity;
    if (capacity <= 0 || !table->slots || !name) return nullptr;
    for (int32_t i = 0; i < capacity; ++i) {
        const GuestPtr<ExpressionFunctionRecord> record = table->slots[i];
        // A free slot is skipped and does not end the search. A record added later under a
        // built-in's name is not found, because the built-in sits in a lower slot.
        if (!record) continue;
        // Record names are always terminated inside their field.
        if (std::strcmp(record->name, name.get()) == 0) return record;
    }
    return nullptr;
}
TITLE_FUNCTION_SYNTHETIC(FindExpressionFunction);

void DestroyExpressionFunctionTable(Guest& g, GuestPtr<ExpressionFunctionTable> table) {
    // Only the array is freed, not the records. The null pointer makes later lookups give null
    // although the capacity keeps its value.
    FreeTracked(g, table->slots.address());
    table->slots = nullptr;
}
TITLE_FUNCTION_SYNTHETIC(DestroyExpressionFunctionTable);

}  // namespace title
