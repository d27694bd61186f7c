#pragma once
// The registry of named functions that the expression parser searches: the 24
// built-ins in their slot order, then room for `extra` records of the owner.
// The table does not own its records.

#include <cstdint>

#include "generated/default/effects/expression_functions.h"
#include "generated/default/title_function.h"

namespace title {

struct ExpressionFunctionTable {
    be<int32_t> capacity;                                // 24 + extra
    GuestPtr<GuestPtr<ExpressionFunctionRecord>> slots;  // null = free slot
};
static_assert(sizeof(ExpressionFunctionTable) == 8);

GuestPtr<ExpressionFunctionTable> ConstructExpressionFunctionTable(Guest& g,
                                                                   GuestPtr<ExpressionFunctionTable> table,
                                                                   int32_t extra);
// Stores the record in the first free slot; a full table reports and stays as it is.
void AddExpressionFunction(Guest& g, GuestPtr<ExpressionFunctionTable> table,
                           GuestPtr<ExpressionFunctionRecord> record);
// The record of the lowest slot whose name equals `name` exactly, or null.
GuestPtr<ExpressionFunctionRecord> FindExpressionFunction(Guest& g, GuestPtr<ExpressionFunctionTable> table,
                                                          GuestPtr<char> name);
void DestroyExpressionFunctionTable(Guest& g, GuestPtr<ExpressionFunctionTable> table);

}  // namespace title
