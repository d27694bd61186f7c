/*
 * Supplies the 24 built-in functions of the expression language and the records that describe
 * them. A handler gets a result cell, a user word and an array of argument cells;
 * InvokeExpressionFunction is the path by which a record's handler is run. Records lie in
 * initialisation order, while names, categories and kBuiltins are indexed by registry slot, so
 * kSlotOfInit links the two orders. The curve constants and the strings are read from title memory
 * at run time, so the data table near the end must be in place before an initialiser copies a name
 * or a curve is evaluated.
 */
#include "generated/default/effects/expression_functions.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "generated/default/core/float_convert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/core/math_data.h"
#include "generated/default/core/static_init.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/title_data.h"

namespace title {

using namespace effects_data;

void InitExpressionFunctionRecord(Guest&, GuestPtr<ExpressionFunctionRecord> record, GuestPtr<char> name,
                                  uint32_t cacheable, GuestPtr<char> category, uint32_t handler,
                                  uint32_t user_word, uint32_t always_constant) {
    // Clearing both fields first provides the terminators, since the copies below stop one byte
    // short of each field. A null name or category therefore leaves an empty string.
    std::memset(record->name, 0, sizeof(record->name));
    std::memset(record->category, 0, sizeof(record->category));
    // At most 31 characters are kept here and 7 for the category, so a 40-character name loses its
    // last 9.
    if (name) std::memcpy(record->name, name.get(), strnlen(name.get(), kExpressionNameSize - 1));
    if (category) {
        std::memcpy(record->category, category.get(), strnlen(category.get(), kExpressionCategorySize - 1));
    }
    record->handler = handler;
    record->user_word = user_word;
    // Only the low byte of each flag is stored, so a value of 256 would read back as 0.
    record->cacheable = uint8_t(cacheable);
    record->always_constant = uint8_t(always_constant);
}
TITLE_FUNCTION_SYNTHETIC(InitExpressionFunctionRecord);

GuestPtr<ValueCell> InvokeExpressionFunction(Guest& g, GuestPtr<ValueCell> result,
                                             GuestPtr<ExpressionFunctionRecord> record,
                                             GuestPtr<ValueCell> arguments) {
    // The handler writes to a scratch cell and `result` changes only after it returns, so `result`
    // may be one of the argument cells without disturbing what the handler reads.
    StackBuffer scratch(g, sizeof(ValueCell));
    // The address returned by the handler is dropped; the value is taken from the scratch cell, so
    // a handler has to write its answer there.
    CallGuest<uint32_t>(g, record->handler, scratch.address(), uint32_t(record->user_word), arguments);
    std::memcpy(result.get(), GuestToHost(scratch.address()), sizeof(ValueCell));
    return result;
}
TITLE_FUNCTION_SYNTHETIC(InvokeExpressionFunction);

// Curves.

float CurveStep(Guest&, float x) { return x >= 0.0f ? 1.0f : 0.0f; }
TITLE_FUNCTION_SYNTHETIC(CurveStep);

// A NaN fails both comparisons and comes back unchanged, whereas CurveStep turns a NaN into 0.0.
float CurveSaturate(Guest&, float x) {
    if (x < 0.0f) return 0.0f;
    if (x > 1.0f) return 1.0f;
    return x;
}
TITLE_FUNCTION_SYNTHETIC(CurveSaturate);

// The factor is 6.2831855, so x counts whole turns: 0.25 gives about 1.0 and 0.75 about -1.0. The
// input is not clamped.
float CurveSine(Guest&, float x) { return CrtSin(LoadF32(kSineFactor) * x); }
TITLE_FUNCTION_SYNTHETIC(CurveSine);

float CurveSquare(Guest&, float x) { return x * x; }
TITLE_FUNCTION_SYNTHETIC(CurveSquare);

// Rises from 0.0 to 1.0 over the first half of each unit and falls back over the second, using
// split 0.5 and scale 2.0. With the whole part 1 taken off, 1.25 leaves 0.25 and gives 2 * 0.25 =
// 0.5, while 1.75 leaves 0.75 and gives -2 * 0.75 + 2 = 0.5. The two branches meet at 1.0 when the
// fraction is 0.5.
float CurveTriangle(Guest&, float x) {
    const float split = LoadF32(kTriangleSplit);
    const float scale = LoadF32(kTriangleScale);
    const float whole = float(SaturateToInt32(x));
    const float fraction = x - whole;
    if (fraction < split) return scale * fraction;
    return MulAdd(-scale, fraction, scale);
}
TITLE_FUNCTION_SYNTHETIC(CurveTriangle);

// Half a cosine wave scaled to run from 0.0 to 1.0, (1 - cos(pi * x)) / 2: x = 0.25 gives about
// 0.146 and x = 0.5 gives 0.5. Inputs outside that range are pinned to the ends, and a NaN gives
// 1.0.
float CurveEase(Guest&, float x) {
    if (x >= 1.0f || std::isnan(x)) return 1.0f;
    if (x <= 0.0f) return 0.0f;
    const float c = CrtCos(LoadF32(kEaseFactor) * x);
    const float d = 1.0f - c;
    // The triangle's split value serves here as the factor 0.5, so changing that datum changes
    // this curve too.
    return d * LoadF32(kTriangleSplit);
}
TITLE_FUNCTION_SYNTHETIC(CurveEase);

// Takes a new draw on every call. A draw of 16384 gives 0.5, and a draw of 32767 gives just under
// 1.0.
float RandomUnitFloat(Guest&) { return float(crt::Rand()) * LoadF32(kRandomScale); }
TITLE_FUNCTION_SYNTHETIC(RandomUnitFloat);

// The built-in handlers.

namespace {

using Cell = GuestPtr<ValueCell>;

float One() { return LoadF32(data::kFloatUnit); }
float Zero() { return LoadF32(data::kFloatOrigin); }
// Logic and comparison results are ordinary numbers, 1.0 or 0.0, so they can be fed straight into
// arithmetic.
float Truth(bool b) { return b ? One() : Zero(); }
// A number is true when it is not 0.0; a NaN is true.
bool IsTrue(float v) { return !(v == 0.0f); }

// Writes tag, number, text and halt together, because the cell may still hold an earlier value: a
// stale halt would stop the evaluation, and a number must have a null text.
Cell Number(Cell result, float value) {
    result->tag = kValueNumber;
    result->number = value;
    result->text = 0;
    result->halt = 0;
    return result;
}
// Reads the number field whatever the tag is, and does not know how many arguments were given.
// EvaluateCallNode presets unused cells to 0.0, so an add with one argument returns that argument.
float A0(Cell args) { return args[0].number; }
float A1(Cell args) { return args[1].number; }

}  // namespace

// Both operands are read into locals before the result cell is written. The unnamed parameter is
// the record's user word, which these handlers ignore.
#define KEL_EXPR_BINARY(name, expr)                       \
    Cell name(Guest&, Cell result, uint32_t, Cell args) { \
        const float a = A0(args);                         \
        const float b = A1(args);                         \
        return Number(result, (expr));                    \
    }                                                     \
    TITLE_FUNCTION_SYNTHETIC(name)

// Some expressions, such as the floor one, do not use g; the cast to void keeps those expansions
// free of an unused-parameter warning.
#define KEL_EXPR_UNARY(name, expr)                          \
    Cell name(Guest& g, Cell result, uint32_t, Cell args) { \
        const float a = A0(args);                           \
        (void)g;                                            \
        return Number(result, (expr));                      \
    }                                                       \
    TITLE_FUNCTION_SYNTHETIC(name)

KEL_EXPR_BINARY(ExprAdd, a + b);
KEL_EXPR_BINARY(ExprSubtract, a - b);
KEL_EXPR_BINARY(ExprMultiply, a* b);
// Plain float division without a zero check: 1 / 0 gives infinity and 0 / 0 a NaN, which IsTrue
// later counts as true.
KEL_EXPR_BINARY(ExprDivide, a / b);
KEL_EXPR_UNARY(ExprStep, CurveStep(g, a));
// Every float is exact as a double, so widening does not alter the result; -1.5 becomes -2.
KEL_EXPR_UNARY(ExprFloor, float(crt::Floor(double(a))));
KEL_EXPR_UNARY(ExprSaturate, CurveSaturate(g, a));
KEL_EXPR_UNARY(ExprSine, CurveSine(g, a));
KEL_EXPR_UNARY(ExprSquare, CurveSquare(g, a));
KEL_EXPR_UNARY(ExprTriangle, CurveTriangle(g, a));
KEL_EXPR_UNARY(ExprEase, CurveEase(g, a));
// The argument cells are filled before a handler runs, so the short circuit here skips no script
// code: side effects of the second argument have already happened.
KEL_EXPR_BINARY(ExprAnd, Truth(IsTrue(a) && IsTrue(b)));
KEL_EXPR_BINARY(ExprOr, Truth(IsTrue(a) || IsTrue(b)));
KEL_EXPR_BINARY(ExprXor, Truth(IsTrue(a) != IsTrue(b)));
KEL_EXPR_UNARY(ExprNot, Truth(!IsTrue(a)));
// Written as a negated greater-than, so a NaN operand yields 1.0. ExprGreaterEqual behaves the
// same way, while ExprLess and ExprGreater yield 0.0 for a NaN.
KEL_EXPR_BINARY(ExprLessEqual, Truth(!(a > b)));
KEL_EXPR_BINARY(ExprLess, Truth(a < b));
KEL_EXPR_BINARY(ExprGreaterEqual, Truth(!(a < b)));
KEL_EXPR_BINARY(ExprGreater, Truth(a > b));

#undef KEL_EXPR_BINARY
#undef KEL_EXPR_UNARY

Cell ExprOne(Guest&, Cell result, uint32_t, Cell) { return Number(result, One()); }
TITLE_FUNCTION_SYNTHETIC(ExprOne);

uint32_t ExpressionOneHandler() { return GuestAddressOf<&ExprOne>(); }

// Its table entry has cacheable 0; otherwise a call node would keep the first draw and repeat it
// for good.
Cell ExprRandom(Guest& g, Cell result, uint32_t, Cell) { return Number(result, RandomUnitFloat(g)); }
TITLE_FUNCTION_SYNTHETIC(ExprRandom);

// The first argument's tag alone picks the comparison. With a number first, the second cell's
// number field is compared even if that cell holds text; with a text first, a number second has a
// null text and so is unequal to any present text. Two NaNs are unequal.
Cell ExprEqual(Guest&, Cell result, uint32_t, Cell args) {
    if (args[0].tag == int32_t(kValueNumber)) return Number(result, Truth(A0(args) == A1(args)));
    // Texts: equal when both end at the same place. A missing text equals only
    // another missing text.
    const uint32_t a = args[0].text;
    const uint32_t b = args[1].text;
    if (!a || !b) return Number(result, Truth(a == b));
    const char* x = reinterpret_cast<const char*>(GuestToHost(a));
    const char* y = reinterpret_cast<const char*>(GuestToHost(b));
    while (*x != '\0' && *x == *y) ++x, ++y;
    // The loop stops at the first difference or at the end of x. For "ab" and "abc" it stops on
    // the terminator against 'c', so the answer is 0.0.
    return Number(result, Truth(*x == *y));
}
TITLE_FUNCTION_SYNTHETIC(ExprEqual);

// Stores the whole first argument in one shared cell and also returns it, so a text or a halt flag
// passes through and a later call replaces the earlier value. Only the address of a text is
// copied, not its characters. The entry is not cacheable, because a kept value would skip the
// store.
Cell ExprSetResult(Guest&, Cell result, uint32_t, Cell args) {
    std::memcpy(GuestToHost(kExpressionResultCell), args.get(), sizeof(ValueCell));
    std::memcpy(result.get(), args.get(), sizeof(ValueCell));
    return result;
}
TITLE_FUNCTION_SYNTHETIC(ExprSetResult);

Cell ExprHalt(Guest&, Cell result, uint32_t, Cell) {
    // Number clears the halt flag, so it has to run before the flag is set. The flag then makes
    // the enclosing sequences and calls stop and hand this cell outwards.
    Number(result, Zero());
    result->halt = 1;
    return result;
}
TITLE_FUNCTION_SYNTHETIC(ExprHalt);

// The records.

namespace {

// One built-in's fixed properties. The handler is held as a function that yields the guest
// address, so the lookup happens when a record is initialised rather than when the table is built.
struct BuiltinSpec {
    uint32_t (*handler)();
    uint32_t category;  // 0 = A .. 4 = E
    // With 1, a call node may keep the result once all its arguments are constant. It is 0 for the
    // random, result and halt functions, which must run each time.
    uint8_t cacheable;
    // With 1, the result is kept even if an argument is not constant; only ExprOne sets it.
    uint8_t always_constant;
};

template <auto F>
uint32_t Address() {
    return GuestAddressOf<F>();
}

// By registry slot.
constexpr BuiltinSpec kBuiltins[kBuiltinExpressionCount] = {
    {Address<&ExprAdd>, 0, 1, 0},          {Address<&ExprSubtract>, 0, 1, 0},
    {Address<&ExprMultiply>, 0, 1, 0},     {Address<&ExprDivide>, 0, 1, 0},
    {Address<&ExprOne>, 2, 1, 1},          {Address<&ExprStep>, 1, 1, 0},
    {Address<&ExprFloor>, 0, 1, 0},        {Address<&ExprSaturate>, 1, 1, 0},
    {Address<&ExprSine>, 1, 1, 0},         {Address<&ExprSquare>, 1, 1, 0},
    {Address<&ExprTriangle>, 1, 1, 0},     {Address<&ExprEase>, 1, 1, 0},
    {Address<&ExprRandom>, 2, 0, 0},       {Address<&ExprAnd>, 0, 1, 0},
    {Address<&ExprOr>, 0, 1, 0},           {Address<&ExprXor>, 0, 1, 0},
    {Address<&ExprNot>, 0, 1, 0},          {Address<&ExprEqual>, 0, 1, 0},
    {Address<&ExprLessEqual>, 0, 1, 0},    {Address<&ExprLess>, 0, 1, 0},
    {Address<&ExprGreaterEqual>, 0, 1, 0}, {Address<&ExprGreater>, 0, 1, 0},
    {Address<&ExprSetResult>, 3, 0, 0},    {Address<&ExprHalt>, 4, 0, 0},
};

// Registry slot of each record, in the order of the initialiser table.
constexpr uint32_t kSlotOfInit[kBuiltinExpressionCount] = {22, 23, 0,  1,  2,  3,  4,  5,  7,  8,  9,  10,
                                                           11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 6};

// Takes an initialisation index, not a registry slot. Records are 52 bytes apart, so index 5 lies
// at offset 260.
uint32_t RecordAddress(uint32_t init_index) {
    return kBuiltinRecords + uint32_t(sizeof(ExpressionFunctionRecord)) * init_index;
}

// Fills record Init from the specification of its registry slot. Init 2 maps to slot 0 and becomes
// "add" in category "op"; Init 23 maps to slot 6 and becomes "floor".
template <uint32_t Init>
void InitBuiltinExpression(Guest& g) {
    constexpr uint32_t slot = kSlotOfInit[Init];
    const BuiltinSpec& spec = kBuiltins[slot];
    InitExpressionFunctionRecord(g, GuestPtr<ExpressionFunctionRecord>(RecordAddress(Init)),
                                 GuestPtr<char>(ExpressionName(slot)), spec.cacheable,
                                 GuestPtr<char>(ExpressionCategory(spec.category)), spec.handler(), 0,
                                 spec.always_constant);
}

}  // namespace

// One initialiser per record, registered in initialisation order.
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<0>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<1>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<2>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<3>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<4>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<5>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<6>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<7>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<8>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<9>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<10>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<11>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<12>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<13>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<14>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<15>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<16>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<17>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<18>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<19>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<20>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<21>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<22>);
TITLE_FUNCTION_SYNTHETIC(InitBuiltinExpression<23>);

namespace {
// Expands to an array of all the instantiations' addresses, so that a run-time index can choose
// among compile-time template arguments. There is no range check here; the caller makes it.
template <uint32_t... I>
uint32_t InitializerAt(uint32_t i, std::integer_sequence<uint32_t, I...>) {
    const uint32_t addresses[] = {GuestAddressOf<&InitBuiltinExpression<I>>()...};
    return addresses[i];
}
}  // namespace

GuestPtr<ExpressionFunctionRecord> BuiltinExpressionRecord(uint32_t slot) {
    // Searches kSlotOfInit backwards from slot to index: slot 6 is found at i = 23. A slot of 24
    // or more matches nothing and yields null.
    for (uint32_t i = 0; i < kBuiltinExpressionCount; ++i) {
        if (kSlotOfInit[i] == slot) return GuestPtr<ExpressionFunctionRecord>(RecordAddress(i));
    }
    return nullptr;
}

// An index past the last record yields address 0.
uint32_t BuiltinExpressionInitializer(uint32_t init_index) {
    return init_index < kBuiltinExpressionCount
               ? InitializerAt(init_index, std::make_integer_sequence<uint32_t, kBuiltinExpressionCount>())
               : 0;
}

namespace {
using data_origin::C;
// The number given to ExpressionName must match the position in kBuiltins, since that pairing
// alone ties a script name to its handler. Category texts must stay within 7 characters to be
// stored whole.
constexpr TitleDatum kEffectsData[] = {
    DatumF32("effects: sine curve factor", kSineFactor, 6.2831855f, C),
    DatumF32("effects: triangle split", kTriangleSplit, 0.5f, C),
    DatumF32("effects: triangle scale", kTriangleScale, 2.0f, C),
    DatumF32("effects: ease factor", kEaseFactor, 3.1415927f, C),
    DatumF32("effects: random scale", kRandomScale, 1.0f / 32768.0f, C),
    DatumText("effects: name add", ExpressionName(0), "add", C),
    DatumText("effects: name sub", ExpressionName(1), "sub", C),
    DatumText("effects: name mul", ExpressionName(2), "mul", C),
    DatumText("effects: name div", ExpressionName(3), "div", C),
    DatumText("effects: name one", ExpressionName(4), "one", C),
    DatumText("effects: name step", ExpressionName(5), "step", C),
    DatumText("effects: name floor", ExpressionName(6), "floor", C),
    DatumText("effects: name saturate", ExpressionName(7), "saturate", C),
    DatumText("effects: name sin", ExpressionName(8), "sin", C),
    DatumText("effects: name square", ExpressionName(9), "square", C),
    DatumText("effects: name triangle", ExpressionName(10), "triangle", C),
    DatumText("effects: name ease", ExpressionName(11), "ease", C),
    DatumText("effects: name rand", ExpressionName(12), "rand", C),
    DatumText("effects: name and", ExpressionName(13), "and", C),
    DatumText("effects: name or", ExpressionName(14), "or", C),
    DatumText("effects: name xor", ExpressionName(15), "xor", C),
    DatumText("effects: name not", ExpressionName(16), "not", C),
    DatumText("effects: name eq", ExpressionName(17), "eq", C),
    DatumText("effects: name le", ExpressionName(18), "le", C),
    DatumText("effects: name lt", ExpressionName(19), "lt", C),
    DatumText("effects: name ge", ExpressionName(20), "ge", C),
    DatumText("effects: name gt", ExpressionName(21), "gt", C),
    DatumText("effects: name result", ExpressionName(22), "result", C),
    DatumText("effects: name halt", ExpressionName(23), "halt", C),
    DatumText("effects: category A", ExpressionCategory(0), "op", C),
    DatumText("effects: category B", ExpressionCategory(1), "curve", C),
    DatumText("effects: category C", ExpressionCategory(2), "timed", C),
    DatumText("effects: category D", ExpressionCategory(3), "result", C),
    DatumText("effects: category E", ExpressionCategory(4), "halt", C),
};
TITLE_DATA_TABLE(kEffectsData);

// The records' initialisers in the title's initialiser table.
std::vector<TitleDatum> BuildInitializerSlots() {
    std::vector<TitleDatum> slots;
    // The slots hold 4-byte guest addresses, so the last one, i = 23, lies 92 bytes after the
    // first.
    for (uint32_t i = 0; i < kBuiltinExpressionCount; ++i) {
        slots.push_back(DatumU32("effects: expression record initialiser",
                                 static_data::kExpressionInitializerSlots + 4 * i,
                                 BuiltinExpressionInitializer(i), C));
    }
    return slots;
}
// Definition order within one translation unit has this vector built before the table line below
// uses it.
const std::vector<TitleDatum> kInitializerSlots = BuildInitializerSlots();
TITLE_DATA_TABLE(kInitializerSlots);
}  // namespace

}  // namespace title
