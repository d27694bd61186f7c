/*
 * Evaluates the keyword constructs for call nodes that have no function. EvaluateKeywordConstruct
 * picks a helper by keyword, and the helpers evaluate clauses through EvaluateClause, which hands
 * back a copy of the cell. For the branch constructs the result doubles as a signal: the calling
 * node remembers whether its number was non-zero, and a following alternative or fallback asks for
 * that through PreviousTookBranch. A body's own value is dropped unless it carries the halt flag,
 * in which case it becomes the result.
 */
#include "generated/default/effects/expression_keywords.h"

#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/effects/effects_data.h"

namespace title {

using namespace effects_data;

namespace {

// A fresh call node holds keyword -1, which matches none of these and ends in the default case of
// the dispatch.
enum Keyword : int32_t { kConditional = 0, kAlternative = 1, kFallback = 2, kLoop = 3, kExtension = 4 };

GuestPtr<ValueCell> SetKeywordNumber(GuestPtr<ValueCell> cell, float number) {
    cell->tag = kValueNumber;
    cell->number = number;
    cell->text = 0;
    // The result cell may hold an earlier value, so the flag is cleared to keep that value from
    // stopping the evaluation.
    cell->halt = 0;
    return cell;
}

// Truth looks at the number only; a NaN is true.
bool Truthy(const ValueCell& cell) { return !(float(cell.number) == 0.0f); }

// The value of a clause; a missing clause is the number 0.0, as an empty one.
ValueCell EvaluateClause(Guest& g, GuestPtr<SequenceNode> clause) {
    StackBuffer buffer(g, sizeof(ValueCell));
    const GuestPtr<ValueCell> cell(buffer.address());
    if (clause) {
        EvaluateNode(g, clause.address(), cell);
    } else {
        SetKeywordNumber(cell, 0.0f);
    }
    // Returned by value because the buffer belongs to this call only; a pointer to it would not
    // outlive the return.
    return *cell;
}

GuestPtr<ValueCell> Deliver(GuestPtr<ValueCell> result, const ValueCell& value) {
    std::memcpy(result.get(), &value, sizeof(ValueCell));
    return result;
}

// Whether the construct before took its branch. A construct that opens its
// sequence acts as after one that did not.
bool PreviousTookBranch(Guest& g, GuestPtr<ExpressionNode> previous) {
    // The null test must come first, as the query goes through the node's virtual table. A
    // previous node that is not a call reports an assertion and answers 0, so the branch counts as
    // not taken.
    return previous && NodeConditionResult(g, previous.address()) == 1;
}

// Yields the condition's value, not the body's: a condition of 3 gives 3 after the body has run. A
// false condition becomes a plain 0.0, even if its cell was a text.
GuestPtr<ValueCell> Conditional(Guest& g, GuestPtr<ValueCell> result, GuestPtr<SequenceNode> first,
                                GuestPtr<SequenceNode> second) {
    const ValueCell c = EvaluateClause(g, first);
    if (c.halt) return Deliver(result, c);
    if (!Truthy(c)) return SetKeywordNumber(result, 0.0f);
    const ValueCell b = EvaluateClause(g, second);
    return Deliver(result, b.halt ? b : c);
}

GuestPtr<ValueCell> Alternative(Guest& g, GuestPtr<ValueCell> result, GuestPtr<ExpressionNode> previous,
                                GuestPtr<SequenceNode> first, GuestPtr<SequenceNode> second) {
    if (PreviousTookBranch(g, previous)) return SetKeywordNumber(result, 0.0f);
    const ValueCell c = EvaluateClause(g, first);
    // A halting condition and a false one leave the same way, with the cell delivered unchanged
    // and the body not evaluated.
    if (c.halt || !Truthy(c)) return Deliver(result, c);
    const ValueCell b = EvaluateClause(g, second);
    return Deliver(result, b.halt ? b : c);
}

// There is no condition to report, so 1.0 stands for a branch that was taken.
GuestPtr<ValueCell> Fallback(Guest& g, GuestPtr<ValueCell> result, GuestPtr<ExpressionNode> previous,
                             GuestPtr<SequenceNode> second) {
    if (PreviousTookBranch(g, previous)) return SetKeywordNumber(result, 0.0f);
    const ValueCell b = EvaluateClause(g, second);
    if (b.halt) return Deliver(result, b);
    return SetKeywordNumber(result, 1.0f);
}

// Yields the first condition value, so a loop that ran at least once counts as having taken its
// branch. With three passes the condition is evaluated four times and the body three times.
GuestPtr<ValueCell> Loop(Guest& g, GuestPtr<ValueCell> result, GuestPtr<SequenceNode> first,
                         GuestPtr<SequenceNode> second) {
    const ValueCell initial = EvaluateClause(g, first);
    ValueCell c = initial;
    for (uint32_t pass = 0;; ++pass) {
        // A NaN is not equal to 0.0, so it keeps the loop running, in line with Truthy.
        if (float(c.number) == 0.0f) return Deliver(result, initial);
        if (c.halt) return Deliver(result, c);
        // A data file's condition that never turns false would hold the main
        // thread for good: the loop ends as a finished one would.
        if (pass == kMaxExpressionLoopPasses) {
            AssertMsgValue(g, 0, kLoopGuardMessage, int32_t(kMaxExpressionLoopPasses));
            return Deliver(result, initial);
        }
        const ValueCell b = EvaluateClause(g, second);
        if (b.halt) return Deliver(result, b);
        c = EvaluateClause(g, first);
    }
}

GuestPtr<ValueCell> Extension(Guest& g, GuestPtr<ValueCell> result, GuestPtr<SequenceNode> first,
                              GuestPtr<SequenceNode> second) {
    // Read on each evaluation, so a handler installed or removed later takes effect at the next
    // one.
    const uint32_t handler = Load32(kExpressionExtensionHandler);
    if (!handler) {
        AssertMsgValue(g, 0, kNoExtensionHandlerMessage);
        return SetKeywordNumber(result, 0.0f);
    }
    // The clauses are passed unevaluated, which leaves it to the handler whether to run them. The
    // returned address is ignored, so the handler must fill `result` itself.
    CallVirtual<uint32_t>(g, handler, kExtensionHandlerSlot, result, first, second);
    return result;
}

}  // namespace

GuestPtr<ValueCell> EvaluateKeywordConstruct(Guest& g, GuestPtr<ValueCell> result, int32_t keyword,
                                             GuestPtr<ExpressionNode> previous, GuestPtr<SequenceNode> first,
                                             GuestPtr<SequenceNode> second) {
    switch (keyword) {
        case kConditional:
            return Conditional(g, result, first, second);
        case kAlternative:
            return Alternative(g, result, previous, first, second);
        case kFallback:
            return Fallback(g, result, previous, second);
        case kLoop:
            return Loop(g, result, first, second);
        case kExtension:
            return Extension(g, result, first, second);
        default:
            // The result is still filled after the report, because the calling node reads it
            // straight away.
            AssertMsgValue(g, 0, kBadKeywordMessage, keyword);
            return SetKeywordNumber(result, 0.0f);
    }
}
TITLE_FUNCTION_SYNTHETIC(EvaluateKeywordConstruct);

}  // namespace title
