#pragma once
// The expression parser: turns a program text into a tree of expression nodes
// against a function table. A program is a sequence of elements: numbers,
// quoted texts, calls of named functions with their arguments in parentheses,
// and keyword constructs followed by two parenthesised clauses.
//
// The text must be writable: a group is parsed by terminating it in place for
// the nested parse. Every character is as it was when the parse returns.

#include <cstdint>

#include "generated/default/effects/expression_nodes.h"
#include "generated/default/effects/expression_table.h"

namespace title {

// Groups nest at most this deep; a deeper group is reported and left empty, so
// that no text can exhaust the stacks of the parse, the evaluation or the
// destruction.
constexpr uint32_t kMaxExpressionGroupDepth = 64;

// A new sequence parsed from the text, owned by the caller (0 when it cannot be
// allocated).
GuestPtr<SequenceNode> CreateSequenceNode(Guest& g, GuestPtr<char> text,
                                          GuestPtr<ExpressionFunctionTable> table);

// The classes' Parse operations: the number of characters consumed.
int32_t ParseSequenceNode(Guest& g, GuestPtr<SequenceNode> node, GuestPtr<char> text,
                          GuestPtr<ExpressionFunctionTable> table);
int32_t ParseLiteralNode(Guest& g, GuestPtr<LiteralNode> node, GuestPtr<char> text,
                         GuestPtr<ExpressionFunctionTable> table);
int32_t ParseCallNode(Guest& g, GuestPtr<CallNode> node, GuestPtr<char> text,
                      GuestPtr<ExpressionFunctionTable> table);

GuestPtr<ExpressionNode> ParseNextElement(Guest& g, GuestPtr<SequenceNode> sequence,
                                          GuestPtr<ExpressionFunctionTable> table);
// A new, unparsed node of the class the text's first character calls for, or 0.
GuestPtr<ExpressionNode> CreateNodeForText(Guest& g, GuestPtr<char> text);
// Fills the cell from a literal at the start of the text; the literal's length.
int32_t ParseLiteralValue(Guest& g, GuestPtr<ValueCell> cell, GuestPtr<char> text);
// The length of the leading blanks and the parenthesised group after them (the
// whole text when no group follows).
int32_t MeasureGroup(Guest& g, GuestPtr<char> text);
GuestPtr<SequenceNode> CreateGroupNode(Guest& g, GuestPtr<char> text, int32_t length,
                                       GuestPtr<ExpressionFunctionTable> table);
// The index (0 to 4) of the first keyword that begins the name, or -1.
int32_t FindKeyword(Guest& g, GuestPtr<char> name);

}  // namespace title
