/*
 * Constructs, evaluates and destroys the four node kinds of an expression tree in guest memory.
 * EvaluateNode, DeleteNode, ParseNode and NodeConditionResult dispatch through a node's virtual
 * table, so parents need not know the kind of a child. A sequence walks its chain and a call node
 * gathers argument cells, then runs its function or keyword construct. Two marks steer evaluation:
 * a cell's halt flag ends each enclosing level in turn, and a node's constant flag lets a call
 * node answer from its stored value. A node owns its children and the later elements of its chain.
 */
#include "generated/default/effects/expression_nodes.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/expression_keywords.h"
#include "generated/default/title_data.h"

namespace title {

using namespace effects_data;

namespace {

void SetNumber(GuestPtr<ValueCell> cell, float number) {
    cell->tag = kValueNumber;
    cell->number = number;
    cell->text = 0;
    cell->halt = 0;
}

void CopyCell(GuestPtr<ValueCell> to, const ValueCell& from) {
    std::memcpy(to.get(), &from, sizeof(ValueCell));
}

}  // namespace

// Construction.

void ConstructExpressionNode(Guest&, GuestPtr<ExpressionNode> node) {
    node->vtable = kExpressionNodeVtable;
    node->next = nullptr;
    node->previous = nullptr;
    node->constant = 0;
    // SetNumber leaves the reserved bytes alone, so the whole cell is cleared first.
    std::memset(&node->value, 0, sizeof(ValueCell));
    SetNumber(node.At(&ExpressionNode::value), 0.0f);
}
TITLE_FUNCTION_SYNTHETIC(ConstructExpressionNode);

void ConstructSequenceNode(Guest& g, GuestPtr<SequenceNode> node) {
    ConstructExpressionNode(g, GuestPtr<ExpressionNode>(node));
    // The base constructor has just installed the base table, so this store must follow it;
    // otherwise the node would be evaluated and deleted as a plain one.
    node->base.vtable = kSequenceNodeVtable;
    node->first = nullptr;
    node->cursor = nullptr;
}
TITLE_FUNCTION_SYNTHETIC(ConstructSequenceNode);

void ConstructLiteralNode(Guest& g, GuestPtr<LiteralNode> node) {
    ConstructExpressionNode(g, GuestPtr<ExpressionNode>(node));
    node->base.vtable = kLiteralNodeVtable;
    node->text.text[0] = '\0';
    node->text.length = 0;
}
TITLE_FUNCTION_SYNTHETIC(ConstructLiteralNode);

void ConstructCallNode(Guest& g, GuestPtr<CallNode> node) {
    ConstructExpressionNode(g, GuestPtr<ExpressionNode>(node));
    node->base.vtable = kCallNodeVtable;
    node->function = nullptr;
    // Matches no keyword, so a node evaluated with neither function nor keyword set reports and
    // yields 0.0.
    node->keyword = -1;
    node->last_condition = 0;
    node->arguments = nullptr;
    node->first_clause = nullptr;
    node->second_clause = nullptr;
}
TITLE_FUNCTION_SYNTHETIC(ConstructCallNode);

// Destruction.

void DestroyExpressionNode(Guest& g, GuestPtr<ExpressionNode> node) {
    // As in a C++ destructor, the node falls back to its base type, because the derived part has
    // already been taken down.
    node->vtable = kExpressionNodeVtable;
    // Deleting an element deletes every later element of its chain. The chain is
    // taken apart one element at a time, so that its length never deepens the
    // host stack.
    GuestPtr<ExpressionNode> rest = node->next;
    // The chain is detached from this node before any element is deleted, so nothing can reach it
    // through here again.
    node->next = nullptr;
    while (rest) {
        // Read before the deletion, which frees the element's memory.
        const GuestPtr<ExpressionNode> after = rest->next;
        // With its link cut, the element's own destructor finds no chain to follow. For a, b, c,
        // deleting a deletes b and then c from this loop, both at the same depth.
        rest->next = nullptr;
        DeleteNode(g, rest.address());
        rest = after;
    }
    std::memset(&node->value, 0, sizeof(ValueCell));
}
TITLE_FUNCTION_SYNTHETIC(DestroyExpressionNode);

namespace {

void DestroySequenceNode(Guest& g, GuestPtr<SequenceNode> node) {
    node->base.vtable = kSequenceNodeVtable;
    // Deleting the first element takes the rest of its chain with it. An empty sequence passes 0,
    // which DeleteNode ignores.
    DeleteNode(g, node->first.address());
    node->first = nullptr;
    // Runs last, and also deletes the elements that follow this sequence in its own parent's
    // chain.
    DestroyExpressionNode(g, GuestPtr<ExpressionNode>(node));
}

// Deletes the argument sequence and both clauses, any of which may be null. The function record is
// left alone: it is shared by the calls that name it.
void DestroyCallNode(Guest& g, GuestPtr<CallNode> node) {
    node->base.vtable = kCallNodeVtable;
    DeleteNode(g, node->arguments.address());
    DeleteNode(g, node->first_clause.address());
    DeleteNode(g, node->second_clause.address());
    node->arguments = nullptr;
    node->first_clause = nullptr;
    node->second_clause = nullptr;
    DestroyExpressionNode(g, GuestPtr<ExpressionNode>(node));
}

// Common body of the deleting entries. Bit 0 of flags asks for the memory to be freed as well;
// without it the node is only torn down and the storage stays with the caller. After a free, the
// returned pointer must not be followed.
template <class Node, void (*Destroy)(Guest&, GuestPtr<Node>)>
GuestPtr<Node> DeleteWith(Guest& g, GuestPtr<Node> node, uint32_t flags) {
    Destroy(g, node);
    if (flags & 1) FreeTracked(g, node.address());
    return node;
}

}  // namespace

GuestPtr<ExpressionNode> DeleteExpressionNode(Guest& g, GuestPtr<ExpressionNode> node, uint32_t flags) {
    return DeleteWith<ExpressionNode, DestroyExpressionNode>(g, node, flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteExpressionNode);

GuestPtr<SequenceNode> DeleteSequenceNode(Guest& g, GuestPtr<SequenceNode> node, uint32_t flags) {
    return DeleteWith<SequenceNode, DestroySequenceNode>(g, node, flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteSequenceNode);

// A literal has no children of its own to delete, so the base teardown is enough.
GuestPtr<LiteralNode> DeleteLiteralNode(Guest& g, GuestPtr<LiteralNode> node, uint32_t flags) {
    node->base.vtable = kLiteralNodeVtable;
    DestroyExpressionNode(g, GuestPtr<ExpressionNode>(node));
    if (flags & 1) FreeTracked(g, node.address());
    return node;
}
TITLE_FUNCTION_SYNTHETIC(DeleteLiteralNode);

GuestPtr<CallNode> DeleteCallNode(Guest& g, GuestPtr<CallNode> node, uint32_t flags) {
    return DeleteWith<CallNode, DestroyCallNode>(g, node, flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteCallNode);

// Evaluation.

GuestPtr<ValueCell> EvaluateExpressionNode(Guest&, GuestPtr<ExpressionNode> node,
                                           GuestPtr<ValueCell> result) {
    // Plain and literal nodes share this: their value is already stored, so nothing is computed.
    CopyCell(result, node->value);
    return result;
}
TITLE_FUNCTION_SYNTHETIC(EvaluateExpressionNode);

GuestPtr<ValueCell> EvaluateSequenceNode(Guest& g, GuestPtr<SequenceNode> node, GuestPtr<ValueCell> result) {
    // An empty sequence yields this 0.0. Otherwise each element overwrites the result, so elements
    // giving 1, 2 and 5 yield 5.
    SetNumber(result, 0.0f);
    for (GuestPtr<ExpressionNode> element = node->first; element; element = element->next) {
        EvaluateNode(g, element.address(), result);
        // The halting element's cell is left in `result`, which lets the enclosing level see the
        // flag and stop too.
        if (result->halt) break;
    }
    return result;
}
TITLE_FUNCTION_SYNTHETIC(EvaluateSequenceNode);

// Runs in one of three ways: a kept value is returned at once, a node without a function runs its
// keyword construct, and otherwise the arguments are evaluated and the function is invoked.
GuestPtr<ValueCell> EvaluateCallNode(Guest& g, GuestPtr<CallNode> node, GuestPtr<ValueCell> result) {
    // A kept result skips the arguments as well, so their side effects are not repeated.
    if (node->base.constant == 1) {
        CopyCell(result, node->base.value);
        return result;
    }

    if (!node->function) {
        EvaluateKeywordConstruct(g, result, node->keyword, node->base.previous, node->first_clause,
                                 node->second_clause);
        // Leaves before last_condition is updated, so a halted construct keeps the answer of its
        // previous run.
        if (result->halt) return result;
        const float number = result->number;
        node->last_condition = !(number == 0.0f);  // a NaN counts as taken
        // Reduces the result to a bare number, dropping any text a clause delivered. Keyword
        // results are not kept, so a call with such an argument is normally evaluated again.
        SetNumber(result, number);
        return result;
    }

    const GuestPtr<ExpressionFunctionRecord> function = node->function;
    // The argument cells live on the guest stack: a call allocates nothing.
    StackBuffer buffer(g, kExpressionArgumentCount * sizeof(ValueCell));
    const GuestPtr<ValueCell> cells = buffer.As<ValueCell>();
    // Handlers read fixed positions without knowing the argument count, so cells without an
    // argument must already hold 0.0.
    for (uint32_t i = 0; i < kExpressionArgumentCount; ++i) SetNumber(cells + int32_t(i), 0.0f);

    // Starts from the function's own permission, and one non-constant argument is enough to
    // withdraw it. A cacheable function without arguments is kept after its first run.
    bool keep = function->cacheable != 0;
    uint32_t count = 0;
    // The parser keeps at most 16 arguments; the bound here only guards the cells.
    for (GuestPtr<ExpressionNode> element = node->arguments ? node->arguments->first : nullptr;
         element && count < kExpressionArgumentCount; element = element->next, ++count) {
        const GuestPtr<ValueCell> cell = cells + int32_t(count);
        EvaluateNode(g, element.address(), cell);
        if (cell->halt) {
            // A halting argument stops the call: the function is not run and
            // nothing is kept.
            CopyCell(result, *cell);
            return result;
        }
        // Checked after the element was evaluated, because that evaluation may have just marked it
        // constant. In add(mul(2, 3), 4) with constant literals, mul keeps 6 and add can then keep
        // 10 in the same pass.
        if (element->constant == 0) keep = false;
    }

    InvokeExpressionFunction(g, result, function, cells);
    // Overrides the argument check above, so even an argument that changes is evaluated only until
    // the first completed call.
    if (function->always_constant == 1) keep = true;
    if (keep) {
        CopyCell(node.At(&CallNode::base).At(&ExpressionNode::value), *result);
        node->base.constant = 1;
    }
    // The result was copied out of the handler's scratch cell, so clearing the arguments does not
    // touch it.
    std::memset(cells.get(), 0, kExpressionArgumentCount * sizeof(ValueCell));
    return result;
}
TITLE_FUNCTION_SYNTHETIC(EvaluateCallNode);

// Shared by the plain, sequence and literal nodes. After the report it answers 0, so a following
// alternative or fallback acts as if no branch was taken.
uint32_t ExpressionNodeConditionResult(Guest& g, GuestPtr<ExpressionNode>) {
    AssertMsg(g, 0, kNodeNotKeywordMessage);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(ExpressionNodeConditionResult);

uint32_t CallNodeConditionResult(Guest& g, GuestPtr<CallNode> node) {
    // Only reports; the answer below is still returned. For a node that calls a function it is the
    // 0 set at construction.
    if (!node->first_clause) AssertMsg(g, 0, kCallNotKeywordMessage);
    return node->last_condition;
}
TITLE_FUNCTION_SYNTHETIC(CallNodeConditionResult);

// Calls through the virtual tables.

GuestPtr<ValueCell> EvaluateNode(Guest& g, uint32_t node, GuestPtr<ValueCell> result) {
    // Unlike DeleteNode, this makes no null check, so callers test the node first.
    return GuestPtr<ValueCell>(CallVirtual<uint32_t>(g, node, kNodeEvaluateSlot, result));
}

void DeleteNode(Guest& g, uint32_t node) {
    // The flag 1 asks the node to free its memory as well as destroy itself, so it suits only
    // nodes that came from the tracked allocator.
    if (node) CallVirtual(g, node, kNodeDeleteSlot, 1u);
}

int32_t ParseNode(Guest& g, uint32_t node, GuestPtr<char> text, GuestPtr<ExpressionFunctionTable> table) {
    return CallVirtual<int32_t>(g, node, kNodeParseSlot, text, table);
}

uint32_t NodeConditionResult(Guest& g, uint32_t node) {
    // Only the low byte of the answer is read, which is enough for the 0 or 1 that a call node
    // stores.
    return CallVirtual<uint8_t>(g, node, kNodeConditionResultSlot);
}

namespace {
using data_origin::C;
// Slots 0, 1 and 3 of the four virtual tables; the parser fills slot 2.
const TitleDatum kExpressionNodeVtables[] = {
    DatumU32("ExpressionNode vtable: evaluate", kExpressionNodeVtable + 0,
             GuestAddressOf<&EvaluateExpressionNode>(), C),
    DatumU32("ExpressionNode vtable: delete", kExpressionNodeVtable + 4,
             GuestAddressOf<&DeleteExpressionNode>(), C),
    DatumU32("ExpressionNode vtable: condition result", kExpressionNodeVtable + 12,
             GuestAddressOf<&ExpressionNodeConditionResult>(), C),
    DatumU32("SequenceNode vtable: evaluate", kSequenceNodeVtable + 0,
             GuestAddressOf<&EvaluateSequenceNode>(), C),
    DatumU32("SequenceNode vtable: delete", kSequenceNodeVtable + 4, GuestAddressOf<&DeleteSequenceNode>(),
             C),
    DatumU32("SequenceNode vtable: condition result", kSequenceNodeVtable + 12,
             GuestAddressOf<&ExpressionNodeConditionResult>(), C),
    DatumU32("LiteralNode vtable: evaluate", kLiteralNodeVtable + 0,
             GuestAddressOf<&EvaluateExpressionNode>(), C),
    DatumU32("LiteralNode vtable: delete", kLiteralNodeVtable + 4, GuestAddressOf<&DeleteLiteralNode>(), C),
    DatumU32("LiteralNode vtable: condition result", kLiteralNodeVtable + 12,
             GuestAddressOf<&ExpressionNodeConditionResult>(), C),
    DatumU32("CallNode vtable: evaluate", kCallNodeVtable + 0, GuestAddressOf<&EvaluateCallNode>(), C),
    DatumU32("CallNode vtable: delete", kCallNodeVtable + 4, GuestAddressOf<&DeleteCallNode>(), C),
    DatumU32("CallNode vtable: condition result", kCallNodeVtable + 12,
             GuestAddressOf<&CallNodeConditionResult>(), C),
};
// Entries are 4 bytes wide, so offsets 0, 4 and 12 are slots 0, 1 and 3. A node kind without its
// own behaviour reuses the base entry, as the literal does for evaluation.
TITLE_DATA_TABLE(kExpressionNodeVtables);
}  // namespace

}  // namespace title
