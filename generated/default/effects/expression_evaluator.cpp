/*
 * Creates, runs and tears down one shared evaluator whose programs can ask for the current time.
 * Acquire and release count its users and reach its setup, shutdown and deletion through the
 * virtual table that is filled in at the end. Initialisation registers a time function with the
 * evaluator's own address as user word, and a timed evaluation stores the time in the evaluator
 * before running the program, so the function can read it back. Results pass through one fixed
 * cell, which is reset before each run and must be read before the next one.
 */
#include "generated/default/effects/expression_evaluator.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/float_convert.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/expression_parser.h"
#include "generated/default/title_data.h"

namespace title {

using namespace effects_data;

namespace {

// The cell lives at a fixed guest address, so all evaluators and programs share it.
GuestPtr<ValueCell> ResultCell() { return GuestPtr<ValueCell>(kExpressionResultCell); }

// Writes all four fields, so no text or halt value from an earlier use stays in the cell.
void SetEvaluatorNumber(GuestPtr<ValueCell> cell, float number) {
    cell->tag = kValueNumber;
    cell->number = number;
    cell->text = 0;
    cell->halt = 0;
}

// Steps shared by both evaluations: check, reset the result cell, run.
void RunProgram(Guest& g, EvaluatorPtr evaluator, GuestPtr<SequenceNode> program) {
    // The flag is set only at the end of a successful initialisation, so this catches runs before
    // it or after a shutdown.
    AssertMsg(g, evaluator->base.initialised, kEvaluatorNotReadyMessage);
    SetEvaluatorNumber(ResultCell(), 0.0f);
    // The cell is already zero here, so a null program evaluates to the number 0.
    if (!program) return;
    StackBuffer scratch(g, sizeof(ValueCell));
    // The scratch cell only receives what the node call returns; the callers take their value from
    // the shared result cell.
    EvaluateNode(g, program.address(), GuestPtr<ValueCell>(scratch.address()));
}

// Sets the fields by hand because the storage comes straight from the allocator. The virtual table
// must be in place before the init call goes through it, and the function table must be null or
// the initialisation would take itself as already done.
void ConstructTimedEvaluator(EvaluatorPtr evaluator) {
    evaluator->base.vtable = kTimedEvaluatorVtable;
    evaluator->base.initialised = 0;
    evaluator->base.owned_record_count = 0;
    evaluator->base.owned_records = nullptr;
    evaluator->base.functions = nullptr;
    evaluator->current_time = 0.0f;
}

}  // namespace

EvaluatorPtr SharedExpressionEvaluator() { return EvaluatorPtr(Load32(kSharedExpressionEvaluator)); }

int32_t ExpressionEvaluatorRefCount() { return int32_t(Load32(kExpressionEvaluatorRefCount)); }

// Only the step from 0 to 1 creates the instance. The count rises even when the allocation fails,
// so each acquisition still pairs with one release; the shared pointer is then null, and later
// acquisitions do not try again until the count is back at 0.
void AcquireExpressionEvaluator(Guest& g) {
    const int32_t count = ExpressionEvaluatorRefCount();
    if (count == 0) {
        const EvaluatorPtr evaluator(AllocTracked(g, sizeof(TimedExpressionEvaluator)));
        Store32(kSharedExpressionEvaluator, evaluator.address());
        if (evaluator) {
            ConstructTimedEvaluator(evaluator);
            CallVirtual(g, evaluator.address(), kEvaluatorInitSlot);
        }
    }
    Store32(kExpressionEvaluatorRefCount, uint32_t(count + 1));
}
TITLE_FUNCTION_SYNTHETIC(AcquireExpressionEvaluator);

void ReleaseExpressionEvaluator(Guest& g) {
    const int32_t count = ExpressionEvaluatorRefCount();
    // A release without an acquisition would leave the count below zero, and
    // the next acquisition would then find no instance: refuse it.
    Assert(g, count > 0);
    if (count <= 0) return;
    Store32(kExpressionEvaluatorRefCount, uint32_t(count - 1));
    if (count - 1 != 0) return;
    if (const uint32_t evaluator = Load32(kSharedExpressionEvaluator)) {
        // Shutdown comes first because it frees the records and the function table, while the
        // delete call, given flag 1, frees only the evaluator's own storage.
        CallVirtual(g, evaluator, kEvaluatorShutdownSlot);
        CallVirtual(g, evaluator, kEvaluatorDeleteSlot, 1u);
    }
    Store32(kSharedExpressionEvaluator, 0);
}
TITLE_FUNCTION_SYNTHETIC(ReleaseExpressionEvaluator);

// Hands the parser the evaluator's own function table, the one that holds the time function, so
// initialisation has to come before parsing.
GuestPtr<SequenceNode> ParseExpression(Guest& g, EvaluatorPtr evaluator, GuestPtr<char> text) {
    return CreateSequenceNode(g, text, evaluator->base.functions);
}
TITLE_FUNCTION_SYNTHETIC(ParseExpression);

GuestPtr<ValueCell> EvaluateExpression(Guest& g, EvaluatorPtr evaluator, GuestPtr<ValueCell> result,
                                       GuestPtr<SequenceNode> program) {
    RunProgram(g, evaluator, program);
    // Copied out because the next run resets the shared cell; the caller's copy stays valid after
    // that.
    std::memcpy(result.get(), ResultCell().get(), sizeof(ValueCell));
    return result;
}
TITLE_FUNCTION_SYNTHETIC(EvaluateExpression);

int32_t EvaluateExpressionToInt(Guest& g, EvaluatorPtr evaluator, GuestPtr<SequenceNode> program) {
    RunProgram(g, evaluator, program);
    // Reads the shared cell directly, with no copy, and limits numbers too large for an int32 to
    // its range.
    return SaturateToInt32(float(ResultCell()->number));
}
TITLE_FUNCTION_SYNTHETIC(EvaluateExpressionToInt);

// The time must be stored before the call, since the program reads it through the time function
// while it runs. The evaluation goes through the virtual slot and fills a cell on the guest stack,
// from which the number is taken.
float EvaluateExpressionAtTime(Guest& g, EvaluatorPtr evaluator, GuestPtr<SequenceNode> program, float t) {
    evaluator->current_time = t;
    StackBuffer result(g, sizeof(ValueCell));
    CallVirtual<uint32_t>(g, evaluator.address(), kEvaluatorEvaluateSlot, result.address(), program);
    return GuestPtr<ValueCell>(result.address())->number;
}
TITLE_FUNCTION_SYNTHETIC(EvaluateExpressionAtTime);

// The user word is the evaluator address given at registration, which is how a plain function
// finds the right instance. The arguments are ignored.
GuestPtr<ValueCell> ExpressionTimeFunction(Guest&, GuestPtr<ValueCell> result, uint32_t user_word,
                                           GuestPtr<ValueCell>) {
    SetEvaluatorNumber(result, EvaluatorPtr(user_word)->current_time);
    return result;
}
TITLE_FUNCTION_SYNTHETIC(ExpressionTimeFunction);

GuestPtr<ValueCell> MakeZeroValue(Guest&, EvaluatorPtr, GuestPtr<ValueCell> result) {
    SetEvaluatorNumber(result, 0.0f);
    return result;
}
TITLE_FUNCTION_SYNTHETIC(MakeZeroValue);

void SetEvaluatorInitialised(Guest&, EvaluatorPtr evaluator) { evaluator->base.initialised = 1; }
TITLE_FUNCTION_SYNTHETIC(SetEvaluatorInitialised);

void InitExpressionEvaluator(Guest& g, EvaluatorPtr evaluator) {
    ExpressionEvaluator& base = evaluator->base;
    // An existing function table means the setup was done, so a repeated call changes nothing.
    if (base.functions) return;

    // A failed allocation is reported by the allocator; the evaluator then stays
    // uninitialised, holding nothing.
    const GuestPtr<GuestPtr<ExpressionFunctionRecord>> records(AllocTracked(g, sizeof(uint32_t)));
    const GuestPtr<ExpressionFunctionRecord> time(AllocTracked(g, sizeof(ExpressionFunctionRecord)));
    const GuestPtr<ExpressionFunctionTable> table(AllocTracked(g, sizeof(ExpressionFunctionTable)));
    // All three blocks are obtained before any is filled or linked to the evaluator, so giving up
    // needs no more than freeing them.
    if (!records || !time || !table) {
        FreeTracked(g, records.address());
        FreeTracked(g, time.address());
        FreeTracked(g, table.address());
        return;
    }

    // Passing the evaluator's address as user word ties this record to the instance, so it must
    // not be used once the evaluator is gone.
    InitExpressionFunctionRecord(g, time, GuestPtr<char>(kTimeFunctionName), 0,
                                 GuestPtr<char>(kTimeFunctionCategory),
                                 GuestAddressOf<&ExpressionTimeFunction>(), evaluator.address(), 0);
    records[0] = time;
    base.owned_records = records;
    ConstructExpressionFunctionTable(g, table, 1);
    base.functions = table;
    AddExpressionFunction(g, table, time);
    base.owned_record_count = 1;
    // Set last, when the table and the record are both in place, because runs assert on this flag.
    SetEvaluatorInitialised(g, evaluator);
}
TITLE_FUNCTION_SYNTHETIC(InitExpressionEvaluator);

void ShutdownExpressionEvaluator(Guest& g, EvaluatorPtr evaluator) {
    ExpressionEvaluator& base = evaluator->base;
    if (const GuestPtr<GuestPtr<ExpressionFunctionRecord>> records = base.owned_records) {
        // The record addresses are read from the array, so the records go first and the array
        // after them.
        for (int32_t i = 0; i < int32_t(base.owned_record_count); ++i) FreeTracked(g, records[i].address());
        FreeTracked(g, records.address());
        base.owned_records = nullptr;
    }
    if (const GuestPtr<ExpressionFunctionTable> table = base.functions) {
        DestroyExpressionFunctionTable(g, table);
        FreeTracked(g, table.address());
        // Clearing the pointers makes a second shutdown find nothing to free and lets a later
        // initialisation start afresh.
        base.functions = nullptr;
    }
    base.initialised = 0;
}
TITLE_FUNCTION_SYNTHETIC(ShutdownExpressionEvaluator);

namespace {

// The destructor frees nothing of its own: the shutdown does.
EvaluatorPtr DeleteTimedEvaluator(Guest& g, EvaluatorPtr evaluator, uint32_t flags) {
    evaluator->base.vtable = kTimedEvaluatorVtable;
    // Without bit 0 the storage stays with the caller. With it, the returned pointer is only an
    // address and must not be read through.
    if (flags & 1) FreeTracked(g, evaluator.address());
    return evaluator;
}

void EvaluatorSpareOperation(Guest&, EvaluatorPtr) {}

}  // namespace

TITLE_FUNCTION_SYNTHETIC(DeleteTimedEvaluator);
TITLE_FUNCTION_SYNTHETIC(EvaluatorSpareOperation);

namespace {
using data_origin::C;
// Each entry sits at the table's base plus 4 times its slot number, so init, slot 5, is at offset
// 20. All seven slots are filled; a changed slot constant moves both the entry and the calls that
// use it.
const TitleDatum kTimedEvaluatorVtableData[] = {
    DatumU32("TimedExpressionEvaluator vtable: to int", kTimedEvaluatorVtable + 4 * kEvaluatorToIntSlot,
             GuestAddressOf<&EvaluateExpressionToInt>(), C),
    DatumU32("TimedExpressionEvaluator vtable: evaluate", kTimedEvaluatorVtable + 4 * kEvaluatorEvaluateSlot,
             GuestAddressOf<&EvaluateExpression>(), C),
    DatumU32("TimedExpressionEvaluator vtable: zero value", kTimedEvaluatorVtable + 4 * kEvaluatorZeroSlot,
             GuestAddressOf<&MakeZeroValue>(), C),
    DatumU32("TimedExpressionEvaluator vtable: spare", kTimedEvaluatorVtable + 4 * kEvaluatorSpareSlot,
             GuestAddressOf<&EvaluatorSpareOperation>(), C),
    DatumU32("TimedExpressionEvaluator vtable: delete", kTimedEvaluatorVtable + 4 * kEvaluatorDeleteSlot,
             GuestAddressOf<&DeleteTimedEvaluator>(), C),
    DatumU32("TimedExpressionEvaluator vtable: init", kTimedEvaluatorVtable + 4 * kEvaluatorInitSlot,
             GuestAddressOf<&InitExpressionEvaluator>(), C),
    DatumU32("TimedExpressionEvaluator vtable: shutdown", kTimedEvaluatorVtable + 4 * kEvaluatorShutdownSlot,
             GuestAddressOf<&ShutdownExpressionEvaluator>(), C),
};
TITLE_DATA_TABLE(kTimedEvaluatorVtableData);
}  // namespace

}  // namespace title
