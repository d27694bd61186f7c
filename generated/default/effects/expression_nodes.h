#pragma once
// The nodes of an expression program: sequences of elements, literals, and
// calls (of a named function, or a keyword construct with two clauses). Nodes
// are guest objects with guest virtual tables; everything outside a node's own
// class reaches its operations through those tables.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/resource.h"
#include "generated/default/effects/expression_functions.h"
#include "generated/default/title_function.h"

namespace title {

struct ExpressionFunctionTable;

// Virtual slots of every node.
constexpr uint32_t kNodeEvaluateSlot = 0;         // (node, result cell) -> result cell
constexpr uint32_t kNodeDeleteSlot = 1;           // (node, flags); bit 0 frees the storage
constexpr uint32_t kNodeParseSlot = 2;            // (node, text, table) -> characters consumed
constexpr uint32_t kNodeConditionResultSlot = 3;  // (node) -> byte

// A call passes at most this many arguments, in consecutive cells.
constexpr uint32_t kExpressionArgumentCount = 16;

struct ExpressionNode {
    be<uint32_t> vtable;
    GuestPtr<ExpressionNode> next;      // owned; the rest of the enclosing sequence
    GuestPtr<ExpressionNode> previous;  // not owned
    uint8_t constant;                   // 1: `value` is final
    uint8_t reserved[3];
    ValueCell value;
};
static_assert(sizeof(ExpressionNode) == 32);
static_assert(offsetof(ExpressionNode, value) == 16);

struct SequenceNode {
    ExpressionNode base;
    GuestPtr<ExpressionNode> first;  // owned chain of elements
    GuestPtr<char> cursor;           // the parse position; null outside Parse
};
static_assert(sizeof(SequenceNode) == 40);

struct LiteralNode {
    ExpressionNode base;
    FixedName text;  // the literal's own copy of its source; a text value points into it
};
static_assert(sizeof(LiteralNode) == 292);

struct CallNode {
    ExpressionNode base;
    GuestPtr<ExpressionFunctionRecord> function;  // null for a keyword construct; not owned
    be<int32_t> keyword;                          // 0 to 4, or -1
    uint8_t last_condition;
    uint8_t reserved[3];
    GuestPtr<SequenceNode> arguments;      // owned
    GuestPtr<SequenceNode> first_clause;   // owned
    GuestPtr<SequenceNode> second_clause;  // owned
};
static_assert(sizeof(CallNode) == 56);
static_assert(offsetof(CallNode, arguments) == 44);

// Construction and destruction.
void ConstructExpressionNode(Guest& g, GuestPtr<ExpressionNode> node);
void ConstructSequenceNode(Guest& g, GuestPtr<SequenceNode> node);
void ConstructLiteralNode(Guest& g, GuestPtr<LiteralNode> node);
void ConstructCallNode(Guest& g, GuestPtr<CallNode> node);
// The base destructor: deletes every later element of the node's chain.
void DestroyExpressionNode(Guest& g, GuestPtr<ExpressionNode> node);

// The classes' own operations, as their virtual tables hold them.
GuestPtr<ValueCell> EvaluateExpressionNode(Guest& g, GuestPtr<ExpressionNode> node,
                                           GuestPtr<ValueCell> result);
GuestPtr<ValueCell> EvaluateSequenceNode(Guest& g, GuestPtr<SequenceNode> node, GuestPtr<ValueCell> result);
GuestPtr<ValueCell> EvaluateCallNode(Guest& g, GuestPtr<CallNode> node, GuestPtr<ValueCell> result);
uint32_t ExpressionNodeConditionResult(Guest& g, GuestPtr<ExpressionNode> node);
uint32_t CallNodeConditionResult(Guest& g, GuestPtr<CallNode> node);

// Calls through a node's virtual table.
GuestPtr<ValueCell> EvaluateNode(Guest& g, uint32_t node, GuestPtr<ValueCell> result);
// Destroys the node, and with it everything it owns, and frees it; null is ignored.
void DeleteNode(Guest& g, uint32_t node);
int32_t ParseNode(Guest& g, uint32_t node, GuestPtr<char> text, GuestPtr<ExpressionFunctionTable> table);
uint32_t NodeConditionResult(Guest& g, uint32_t node);

}  // namespace title
