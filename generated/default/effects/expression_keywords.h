#pragma once
// The keyword constructs of the expression language (conditional, alternative,
// fallback, loop, extension), run by a call node that has no function. An
// alternative or a fallback that opens its sequence runs as after a construct
// that did not take its branch.

#include <cstdint>

#include "generated/default/effects/expression_nodes.h"

namespace title {

// A loop runs its body at most this many times; then it is reported and ends
// as a loop whose condition turned false.
constexpr uint32_t kMaxExpressionLoopPasses = 65536;

// The extension construct calls this virtual slot of the installed handler
// object: (handler, result cell, first clause, second clause) -> result cell.
// With no handler installed the construct reports and yields 0.0.
constexpr uint32_t kExtensionHandlerSlot = 2;

// Fills `result` with the construct's value and returns it.
GuestPtr<ValueCell> EvaluateKeywordConstruct(Guest& g, GuestPtr<ValueCell> result, int32_t keyword,
                                             GuestPtr<ExpressionNode> previous,
                                             GuestPtr<SequenceNode> first_clause,
                                             GuestPtr<SequenceNode> second_clause);

}  // namespace title
