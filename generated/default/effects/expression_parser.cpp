/*
 * Builds expression nodes from text by recursive descent. ParseSequenceNode takes one element at a
 * time from ParseNextElement: the first character picks the node class, and the node's own Parse
 * slot reads the element and returns the characters consumed. A call measures each parenthesised
 * group, and CreateGroupNode parses the inside as a new sequence, which closes the recursion. Each
 * level adds its child's count to its own position, so a count that is off shifts everything read
 * after it.
 */
#include "generated/default/effects/expression_parser.h"

#include <algorithm>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/resource.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/title_data.h"

namespace title {

using namespace effects_data;

namespace {

// How many groups enclose the one being parsed on this thread.
thread_local uint32_t t_group_depth = 0;

uint32_t SkipBlanks(uint32_t text) { return text + crt::Strspn(text, kExpressionBlankSet); }

bool InSet(uint32_t set, uint8_t c) {
    if (c == 0) return false;
    for (uint32_t i = 0;; ++i) {
        const uint8_t s = Load8(set + i);
        if (s == 0) return false;
        if (s == c) return true;
    }
}

GuestPtr<SequenceNode> NewSequenceNode(Guest& g) {
    const GuestPtr<SequenceNode> node(AllocTracked(g, sizeof(SequenceNode)));
    if (node) ConstructSequenceNode(g, node);
    return node;
}

// A call keeps at most as many argument elements as it has cells; the rest are
// reported and deleted here, so that evaluation never runs past the cells.
void DropExtraArguments(Guest& g, GuestPtr<CallNode> node, uint32_t name) {
    if (!node->arguments) return;
    // Starts on the first argument and steps at most 15 times: with 17 arguments, last ends on the
    // 16th and extra is the 17th. With 16 or fewer there is no next element and nothing is
    // dropped.
    GuestPtr<ExpressionNode> last = node->arguments->first;
    for (uint32_t i = 1; last && i < kExpressionArgumentCount; ++i) last = last->next;
    if (!last || !last->next) return;
    AssertMsg(g, 0, kTooManyArgumentsMessage, name);
    const GuestPtr<ExpressionNode> extra = last->next;
    // Cut the chain before deleting: the deletion takes every later element with it, and the kept
    // part must not point at freed nodes.
    last->next = nullptr;
    DeleteNode(g, extra.address());
}

}  // namespace

GuestPtr<SequenceNode> CreateSequenceNode(Guest& g, GuestPtr<char> text,
                                          GuestPtr<ExpressionFunctionTable> table) {
    const GuestPtr<SequenceNode> node = NewSequenceNode(g);
    if (node) ParseNode(g, node.address(), text, table);
    return node;
}
TITLE_FUNCTION_SYNTHETIC(CreateSequenceNode);

// Builds a doubly linked chain in which next owns and previous only points back. A null element
// ends the loop, whether the text ran out or no node could be made, so the count can stop short of
// the end of the text.
int32_t ParseSequenceNode(Guest& g, GuestPtr<SequenceNode> node, GuestPtr<char> text,
                          GuestPtr<ExpressionFunctionTable> table) {
    node->cursor = SkipBlanks(text.address());
    GuestPtr<ExpressionNode> last = ParseNextElement(g, node, table);
    if (last) {
        node->first = last;
        for (;;) {
            node->cursor = SkipBlanks(node->cursor.address());
            const GuestPtr<ExpressionNode> element = ParseNextElement(g, node, table);
            if (!element) break;
            last->next = element;
            element->previous = last;
            last = element;
        }
    }
    const int32_t consumed = int32_t(node->cursor.address() - text.address());
    node->cursor = nullptr;
    return consumed;
}
TITLE_FUNCTION_SYNTHETIC(ParseSequenceNode);

GuestPtr<ExpressionNode> ParseNextElement(Guest& g, GuestPtr<SequenceNode> sequence,
                                          GuestPtr<ExpressionFunctionTable> table) {
    const uint32_t cursor = SkipBlanks(sequence->cursor.address());
    sequence->cursor = cursor;
    if (Load8(cursor) == 0) return nullptr;
    const GuestPtr<ExpressionNode> node = CreateNodeForText(g, GuestPtr<char>(cursor));
    if (!node) return nullptr;
    const int32_t consumed = ParseNode(g, node.address(), GuestPtr<char>(cursor), table);
    sequence->cursor = cursor + uint32_t(consumed);
    return node;
}
TITLE_FUNCTION_SYNTHETIC(ParseNextElement);

// The number set is tested before the name set, so a character in both starts a literal. A failed
// allocation ends in the same report and null as a character that starts nothing.
GuestPtr<ExpressionNode> CreateNodeForText(Guest& g, GuestPtr<char> text) {
    const uint8_t c = Load8(text.address());
    // A bare group starts no element: its sequence would begin at the same
    // parenthesis and create itself again without end.
    if (c == '"' || InSet(kExpressionNumberSet, c)) {
        const GuestPtr<LiteralNode> node(AllocTracked(g, sizeof(LiteralNode)));
        if (node) {
            ConstructLiteralNode(g, node);
            return GuestPtr<ExpressionNode>(node);
        }
    } else if (c != '(' && InSet(kExpressionNameSet, c)) {
        const GuestPtr<CallNode> node(AllocTracked(g, sizeof(CallNode)));
        if (node) {
            ConstructCallNode(g, node);
            return GuestPtr<ExpressionNode>(node);
        }
    }
    AssertMsg(g, 0, kNoElementMessage, text.address());
    return nullptr;
}
TITLE_FUNCTION_SYNTHETIC(CreateNodeForText);

int32_t ParseLiteralNode(Guest& g, GuestPtr<LiteralNode> node, GuestPtr<char> text,
                         GuestPtr<ExpressionFunctionTable>) {
    const GuestPtr<ValueCell> value = node.At(&LiteralNode::base).At(&ExpressionNode::value);
    const GuestPtr<FixedName> copy = node.At(&LiteralNode::text);
    const uint32_t start = text.address();
    // For the source "abc", with its quotes and comma, this pass gives 5, the copy keeps the quote
    // and three letters, and the comma makes the count 6. A lone opening quote gives 1, which the
    // test for more than 1 keeps from being taken as a closing quote.
    int32_t consumed = ParseLiteralValue(g, value, text);
    AssignFixedName(g, copy, text, consumed);
    // The copy keeps the opening quote and drops the closing one.
    if (consumed > 1 && Load8(start + uint32_t(consumed) - 1) == '"')
        AssignFixedName(g, copy, text, consumed - 1);
    if (Load8(start + uint32_t(consumed)) == ',') ++consumed;
    node->base.constant = 1;
    // Read again from the node's own copy, so that a text value lives in the node.
    ParseLiteralValue(g, value, GuestPtr<char>(copy.address()));
    return consumed;
}
TITLE_FUNCTION_SYNTHETIC(ParseLiteralNode);

int32_t ParseLiteralValue(Guest&, GuestPtr<ValueCell> cell, GuestPtr<char> text) {
    const uint32_t start = text.address();
    if (Load8(start) == '"') {
        cell->tag = kValueText;
        cell->text = start + 1;
        // For "ab" the length is 2 and the result 4, both quotes counted. Without the closing
        // quote the result is 3, which leaves the caller on the terminator and not beyond it.
        const uint32_t length = crt::Strcspn(start + 1, kExpressionStringTerminators);
        // Without its closing character the text ends where the program does.
        if (Load8(start + 1 + length) == 0) return int32_t(1 + length);
        return int32_t(2 + length);
    }
    cell->tag = kValueNumber;
    cell->text = 0;
    cell->number = float(crt::Atof(start));
    return int32_t(crt::Strspn(start, kExpressionNumberSet));
}
TITLE_FUNCTION_SYNTHETIC(ParseLiteralValue);

// The name decides the shape: one found in the table takes a single group of arguments, and any
// other takes two clauses, even when the keyword lookup fails and leaves -1.
int32_t ParseCallNode(Guest& g, GuestPtr<CallNode> node, GuestPtr<char> text,
                      GuestPtr<ExpressionFunctionTable> table) {
    const uint32_t start = text.address();
    const uint32_t length = crt::Strspn(start, kExpressionNameSet);
    // No function or keyword name is longer than a record's name field: a longer
    // name is cut for the messages and is no function's name.
    StackBuffer name_buffer(g, kExpressionNameSize);
    const GuestPtr<char> name = name_buffer.As<char>();
    const uint32_t kept = std::min(length, kExpressionNameSize - 1);
    crt::Memcpy(name.address(), start, kept);
    Store8(name.address() + kept, 0);
    uint32_t p = start + length;

    node->function = kept == length ? FindExpressionFunction(g, table, name) : nullptr;
    if (node->function) {
        const int32_t group = MeasureGroup(g, GuestPtr<char>(p));
        node->arguments = CreateGroupNode(g, GuestPtr<char>(p), group, table);
        p += uint32_t(group);
        DropExtraArguments(g, node, name.address());
        // Separators belong to the call, in this order: a semicolon followed by a comma is
        // consumed whole, but after a comma a semicolon is left for the next element.
        if (Load8(p) == ';') ++p;
        if (Load8(p) == ',') ++p;
    } else {
        node->keyword = FindKeyword(g, name);
        if (node->keyword == -1) AssertMsg(g, 0, kUnknownNameMessage, name.address());
        p = SkipBlanks(p);
        int32_t group = MeasureGroup(g, GuestPtr<char>(p));
        node->first_clause = CreateGroupNode(g, GuestPtr<char>(p), group, table);
        p += uint32_t(group);
        p = SkipBlanks(p);
        group = MeasureGroup(g, GuestPtr<char>(p));
        // Both clauses are asked for even when the text has ended: the measured length is then 0
        // and CreateGroupNode reports it and gives an empty sequence.
        node->second_clause = CreateGroupNode(g, GuestPtr<char>(p), group, table);
        p += uint32_t(group);
    }
    return int32_t(p - start);
}
TITLE_FUNCTION_SYNTHETIC(ParseCallNode);

// Follows the nesting depth and stops just after the parenthesis that brings it back to 0. For
// "(a(b)c) d" the depth goes 1, 2, 1, 0 and the result is 7. Text that does not open with a
// parenthesis is counted up to its terminator.
int32_t MeasureGroup(Guest& g, GuestPtr<char> text) {
    const uint32_t start = text.address();
    uint32_t i = crt::Strspn(start, kExpressionBlankSet);
    const bool opened = Load8(start + i) == '(';
    int32_t depth = 0;
    for (uint8_t c; (c = Load8(start + i)) != 0;) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        ++i;
        if (depth == 0 && opened) break;
    }
    if (depth != 0) AssertMsg(g, 0, kUnbalancedGroupMessage, start);
    return int32_t(i);
}
TITLE_FUNCTION_SYNTHETIC(MeasureGroup);

GuestPtr<SequenceNode> CreateGroupNode(Guest& g, GuestPtr<char> text, int32_t length,
                                       GuestPtr<ExpressionFunctionTable> table) {
    const uint32_t range = uint32_t(std::max(length, 0));
    const uint32_t blanks = std::min(crt::Strspn(text.address(), kExpressionBlankSet), range);
    uint32_t start = text.address() + blanks;
    uint32_t len = range - blanks;
    // Only the start moves past its parenthesis; the closing one stays as the last character of
    // the range, where the terminator goes. For "(1,2)" of length 5, len becomes 4, end is the
    // closing parenthesis, and the nested parse sees "1,2".
    if (len >= 2 && Load8(start) == '(' && Load8(start + len - 1) == ')') {
        ++start;
        --len;
    }
    // An empty range has no character to terminate: it is an empty group.
    if (len == 0) {
        AssertMsgValue(g, 0, kEmptyGroupMessage);
        return NewSequenceNode(g);
    }
    // The caller measured the group beforehand, so it still steps past the text of a group that is
    // refused here.
    if (t_group_depth >= kMaxExpressionGroupDepth) {
        AssertMsg(g, 0, kGroupTooDeepMessage, start);
        return NewSequenceNode(g);
    }
    const uint32_t end = start + len - 1;
    const uint8_t saved = Load8(end);
    // The saved character must be back before the caller reads on. Nested groups lie inside this
    // range and undo their own changes first, so the restores run from the inside out.
    Store8(end, 0);
    ++t_group_depth;
    const GuestPtr<SequenceNode> node = CreateSequenceNode(g, GuestPtr<char>(start), table);
    --t_group_depth;
    Store8(end, saved);
    return node;
}
TITLE_FUNCTION_SYNTHETIC(CreateGroupNode);

// Compares only as many characters as the keyword has, so a longer name that begins with a keyword
// also matches. Table order therefore matters when one keyword begins another: the lower index
// wins.
int32_t FindKeyword(Guest&, GuestPtr<char> name) {
    for (uint32_t i = 0; i < kExpressionKeywordCount; ++i) {
        const uint32_t keyword = Load32(kExpressionKeywordTable + 4 * i);
        if (!keyword) continue;
        if (crt::Strncmp(name.address(), keyword, crt::Strlen(keyword)) == 0) return int32_t(i);
    }
    return -1;
}
TITLE_FUNCTION_SYNTHETIC(FindKeyword);

namespace {
using data_origin::C;
// Slot 2 of the node classes' virtual tables; the nodes fill the others.
const TitleDatum kParseSlots[] = {
    DatumU32("SequenceNode vtable: parse", kSequenceNodeVtable + 8, GuestAddressOf<&ParseSequenceNode>(), C),
    DatumU32("LiteralNode vtable: parse", kLiteralNodeVtable + 8, GuestAddressOf<&ParseLiteralNode>(), C),
    DatumU32("CallNode vtable: parse", kCallNodeVtable + 8, GuestAddressOf<&ParseCallNode>(), C),
};
// Each entry lies 8 bytes into its table, as slot 2 of 4-byte entries.
TITLE_DATA_TABLE(kParseSlots);
}  // namespace

}  // namespace title
