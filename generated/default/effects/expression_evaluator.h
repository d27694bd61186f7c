#pragma once
// The shared expression evaluator: parses attribute texts into programs and
// runs them. It owns the function table (the 24 built-ins and its own time
// function) and is counted: the first acquisition creates it, the last release
// shuts it down and deletes it. Evaluation is not reentrant: every program
// leaves its result in the one result cell.

#include <cstddef>
#include <cstdint>

#include "generated/default/effects/expression_nodes.h"
#include "generated/default/effects/expression_table.h"
#include "generated/default/title_function.h"

namespace title {

// Virtual slots of an evaluator.
constexpr uint32_t kEvaluatorToIntSlot = 0;     // (evaluator, program) -> int32
constexpr uint32_t kEvaluatorEvaluateSlot = 1;  // (evaluator, result cell, program) -> result cell
constexpr uint32_t kEvaluatorZeroSlot = 2;      // (evaluator, result cell) -> result cell
constexpr uint32_t kEvaluatorSpareSlot = 3;     // does nothing
constexpr uint32_t kEvaluatorDeleteSlot = 4;    // (evaluator, flags); bit 0 frees the storage
constexpr uint32_t kEvaluatorInitSlot = 5;
constexpr uint32_t kEvaluatorShutdownSlot = 6;
constexpr uint32_t kEvaluatorSlotCount = 7;

struct ExpressionEvaluator {
    be<uint32_t> vtable;
    uint8_t initialised;
    uint8_t reserved[3];
    be<int32_t> owned_record_count;
    GuestPtr<GuestPtr<ExpressionFunctionRecord>> owned_records;  // owned, and so are the records
    GuestPtr<ExpressionFunctionTable> functions;                 // owned; null when not initialised
};
static_assert(sizeof(ExpressionEvaluator) == 20);

struct TimedExpressionEvaluator {
    ExpressionEvaluator base;
    be<float> current_time;  // of the evaluation in progress
};
static_assert(sizeof(TimedExpressionEvaluator) == 24);
static_assert(offsetof(TimedExpressionEvaluator, current_time) == 20);

using EvaluatorPtr = GuestPtr<TimedExpressionEvaluator>;

// The shared instance, or null while none exists.
EvaluatorPtr SharedExpressionEvaluator();
int32_t ExpressionEvaluatorRefCount();

void AcquireExpressionEvaluator(Guest& g);
void ReleaseExpressionEvaluator(Guest& g);

// A new program parsed from `text` (writable, left as it was), owned by the
// caller, who deletes it through its virtual table.
GuestPtr<SequenceNode> ParseExpression(Guest& g, EvaluatorPtr evaluator, GuestPtr<char> text);

// The classes' own operations, as the virtual table holds them.
GuestPtr<ValueCell> EvaluateExpression(Guest& g, EvaluatorPtr evaluator, GuestPtr<ValueCell> result,
                                       GuestPtr<SequenceNode> program);
int32_t EvaluateExpressionToInt(Guest& g, EvaluatorPtr evaluator, GuestPtr<SequenceNode> program);
GuestPtr<ValueCell> MakeZeroValue(Guest& g, EvaluatorPtr evaluator, GuestPtr<ValueCell> result);
void InitExpressionEvaluator(Guest& g, EvaluatorPtr evaluator);
void ShutdownExpressionEvaluator(Guest& g, EvaluatorPtr evaluator);
void SetEvaluatorInitialised(Guest& g, EvaluatorPtr evaluator);

// Runs the program with the time function giving `t`; the result's number,
// whatever its tag.
float EvaluateExpressionAtTime(Guest& g, EvaluatorPtr evaluator, GuestPtr<SequenceNode> program, float t);

// The time function's handler: the evaluator (the user word)'s current time.
GuestPtr<ValueCell> ExpressionTimeFunction(Guest& g, GuestPtr<ValueCell> result, uint32_t user_word,
                                           GuestPtr<ValueCell> arguments);

}  // namespace title
