// Stand-in until the keyword constructs are built: every construct yields
// number 0.0 without evaluating its clauses, and an index outside 0 to 4 is
// reported as the finished constructs report it.

#include "generated/default/effects/expression_keywords.h"

#include "generated/default/core/assert.h"
#include "generated/default/effects/effects_data.h"

namespace title {

GuestPtr<ValueCell> EvaluateKeywordConstruct(Guest& g, GuestPtr<ValueCell> result, int32_t keyword,
                                             GuestPtr<ExpressionNode>, GuestPtr<SequenceNode>,
                                             GuestPtr<SequenceNode>) {
    if (keyword < 0 || uint32_t(keyword) >= effects_data::kExpressionKeywordCount) {
        AssertMsgValue(g, 0, effects_data::kBadKeywordMessage, keyword);
    }
    result->tag = kValueNumber;
    result->number = 0.0f;
    result->text = 0;
    result->halt = 0;
    return result;
}
TITLE_FUNCTION_SYNTHETIC(EvaluateKeywordConstruct);

}  // namespace title
