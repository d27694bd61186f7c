#pragma once
// Where the effect system's constants, texts and static objects live: the
// effects' part of the title-data region (0x84680000 to 0x8468FFFF, shared
// with the other neighbours that the core's static set-up reaches).
// effects_data.cpp lists their values.

#include <cstdint>

namespace title::effects_data {

// The 24 built-in expression-function records, in initialisation order.
constexpr uint32_t kBuiltinRecords = 0x84680000;  // 24 records of 52 bytes
// The evaluator's result cell.
constexpr uint32_t kExpressionResultCell = 0x84680500;
// The shared value cell.
constexpr uint32_t kSharedValueCell = 0x84680510;

// Curve constants.
constexpr uint32_t kSineFactor = 0x84680540;     // K1
constexpr uint32_t kTriangleSplit = 0x84680544;  // P (also H)
constexpr uint32_t kTriangleScale = 0x84680548;  // S
constexpr uint32_t kEaseFactor = 0x8468054c;     // K2
constexpr uint32_t kRandomScale = 0x84680550;    // R

// Names of the built-ins by registry slot, 16 bytes apart, then the five
// category texts, 8 bytes apart.
constexpr uint32_t kExpressionNames = 0x84680600;
constexpr uint32_t ExpressionName(uint32_t slot) { return kExpressionNames + 16 * slot; }
constexpr uint32_t kExpressionCategories = 0x84680800;
constexpr uint32_t ExpressionCategory(uint32_t c) { return kExpressionCategories + 8 * c; }  // A = 0 .. E = 4

// Virtual tables of the expression nodes, four slots each (Evaluate, deleting
// destructor, Parse, ConditionResult).
constexpr uint32_t kExpressionNodeVtable = 0x84680900;
constexpr uint32_t kSequenceNodeVtable = 0x84680910;
constexpr uint32_t kLiteralNodeVtable = 0x84680920;
constexpr uint32_t kCallNodeVtable = 0x84680930;

// The expression parser's character sets, 128 bytes apart.
constexpr uint32_t kExpressionBlankSet = 0x84680940;
constexpr uint32_t kExpressionNumberSet = 0x846809c0;
constexpr uint32_t kExpressionNameSet = 0x84680a40;
constexpr uint32_t kExpressionStringTerminators = 0x84680ac0;

// The keyword table: five pointers to the keyword texts (indexes 0 to 4), then
// the texts themselves, 16 bytes apart.
constexpr uint32_t kExpressionKeywordCount = 5;
constexpr uint32_t kExpressionKeywordTable = 0x84680b40;
constexpr uint32_t kExpressionKeywordTexts = 0x84680b60;
constexpr uint32_t ExpressionKeywordText(uint32_t i) { return kExpressionKeywordTexts + 16 * i; }

// Messages of the function table, the nodes, the parser and the keyword
// constructs, 64 bytes apart.
constexpr uint32_t kExpressionMessages = 0x84680c00;
constexpr uint32_t ExpressionMessage(uint32_t i) { return kExpressionMessages + 64 * i; }
constexpr uint32_t kFunctionTableFullMessage = ExpressionMessage(0);
constexpr uint32_t kNodeNotKeywordMessage = ExpressionMessage(1);
constexpr uint32_t kCallNotKeywordMessage = ExpressionMessage(2);
constexpr uint32_t kNoElementMessage = ExpressionMessage(3);        // %s: the text
constexpr uint32_t kUnknownNameMessage = ExpressionMessage(4);      // %s: the name
constexpr uint32_t kUnbalancedGroupMessage = ExpressionMessage(5);  // %s: the text
constexpr uint32_t kEmptyGroupMessage = ExpressionMessage(6);
constexpr uint32_t kTooManyArgumentsMessage = ExpressionMessage(7);  // %s: the function's name
constexpr uint32_t kGroupTooDeepMessage = ExpressionMessage(8);      // %s: the text
constexpr uint32_t kBadKeywordMessage = ExpressionMessage(9);        // %d: the index

}  // namespace title::effects_data

namespace title::effects_data {
// The timed-entry pool: 2048 entries of 192 bytes (0x60000 bytes), in the
// upper title-data region, which nothing else uses.
constexpr uint32_t kTimedEntryPool = 0x84700000;
constexpr uint32_t kTimedEntryCount = 2048;
constexpr uint32_t kTimedEntrySize = 192;
}  // namespace title::effects_data
