#pragma once
// The keyword constructs of the expression language (conditional, alternative,
// fallback, loop, extension), run by a call node that has no function.

#include <cstdint>

#include "generated/default/effects/expression_nodes.h"

namespace title {

// Fills `result` with the construct's value and returns it.
GuestPtr<ValueCell> EvaluateKeywordConstruct(Guest& g, GuestPtr<ValueCell> result, int32_t keyword,
                                             GuestPtr<ExpressionNode> previous,
                                             GuestPtr<SequenceNode> first_clause,
                                             GuestPtr<SequenceNode> second_clause);

}  // namespace title
