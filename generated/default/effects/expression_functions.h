#pragma once
// Value cells, the expression-function records, the 24 built-in functions and
// the curve functions they use. Every built-in record is filled by its own
// static initialiser; the registry takes them in slot order.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

enum ValueTag : int32_t { kValueEmpty = 0, kValueNumber = 1, kValueText = 2 };

struct ValueCell {
    be<int32_t> tag;
    be<float> number;
    be<uint32_t> text;  // characters of a text value; null in every number
    uint8_t halt;
    uint8_t reserved[3];
};
static_assert(sizeof(ValueCell) == 16);
static_assert(offsetof(ValueCell, halt) == 12);

constexpr uint32_t kExpressionNameSize = 32;
constexpr uint32_t kExpressionCategorySize = 8;

struct ExpressionFunctionRecord {
    char name[kExpressionNameSize];
    char category[kExpressionCategorySize];
    be<uint32_t> handler;  // (result cell, user word, argument cells) -> result cell
    be<uint32_t> user_word;
    uint8_t cacheable;
    uint8_t always_constant;
    uint8_t reserved[2];
};
static_assert(sizeof(ExpressionFunctionRecord) == 52);
static_assert(offsetof(ExpressionFunctionRecord, handler) == 40);
static_assert(offsetof(ExpressionFunctionRecord, cacheable) == 48);
static_assert(offsetof(ExpressionFunctionRecord, always_constant) == 49);

constexpr uint32_t kBuiltinExpressionCount = 24;

// Copies name and category (each cut to fit its field and terminated) and
// stores the other four values.
void InitExpressionFunctionRecord(Guest& g, GuestPtr<ExpressionFunctionRecord> record, GuestPtr<char> name,
                                  uint32_t cacheable, GuestPtr<char> category, uint32_t handler,
                                  uint32_t user_word, uint32_t always_constant);
// Calls the record's handler with a scratch cell and copies the whole cell to `result`.
GuestPtr<ValueCell> InvokeExpressionFunction(Guest& g, GuestPtr<ValueCell> result,
                                             GuestPtr<ExpressionFunctionRecord> record,
                                             GuestPtr<ValueCell> arguments);

// The built-in record of registry slot `slot` (0 to 23).
GuestPtr<ExpressionFunctionRecord> BuiltinExpressionRecord(uint32_t slot);
// The records' static initialisers in the order of the title's initialiser
// table (guest code addresses).
uint32_t BuiltinExpressionInitializer(uint32_t init_index);

// The guest address of the handler that returns 1.0 whatever its arguments.
uint32_t ExpressionOneHandler();

// Curves and the random unit float.
float CurveStep(Guest& g, float x);
float CurveSaturate(Guest& g, float x);
float CurveSine(Guest& g, float x);
float CurveSquare(Guest& g, float x);
float CurveTriangle(Guest& g, float x);
float CurveEase(Guest& g, float x);
float RandomUnitFloat(Guest& g);

}  // namespace title
