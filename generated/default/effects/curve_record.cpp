/*
 * Reads short curve texts into RangeRecords and evaluates them. ParseRangeRecord fills the
 * record's four numbers and its evaluator, found by comparing the curve name with the {name,
 * function} pairs in the title data. EvaluateRange then calls that evaluator by its guest address,
 * so the name is not looked up again. FillCurveFunctionTable stores the function half of the pairs
 * and has to run before the table is walked.
 */
#include "generated/default/effects/curve_record.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/expression_functions.h"
#include "generated/default/title_data.h"

namespace title {

using namespace effects_data;

// As an evaluator this makes the record constant: the result is outScale + outOffset whatever x
// is.
float ExprConstOne(Guest&, float) { return 1.0f; }
TITLE_FUNCTION_SYNTHETIC(ExprConstOne);

// Draws a new number at each call and ignores its argument, so inScale and inOffset have no effect
// on a record that uses it.
float CurveRandom(Guest& g, float) { return RandomUnitFloat(g); }
TITLE_FUNCTION_SYNTHETIC(CurveRandom);

uint32_t ExprConstOneAddress() { return GuestAddressOf<&ExprConstOne>(); }

// The slots of values[] are not in text order: 0 is outScale, 1 outOffset, 2 inScale, 3 inOffset.
// For "range(2, one(0.5,0.25)+1" and x = 3, t is 1.75, the function gives 1 and the result is 2 x
// 1 + 1 = 3.
float EvaluateRange(Guest& g, GuestPtr<RangeRecord> r, float x) {
    const float t = MulAdd(float(r->values[2]), x, float(r->values[3]));
    const float y = CallGuest<float>(g, uint32_t(r->evaluator), t);
    return MulAdd(y, float(r->values[0]), float(r->values[1]));
}
TITLE_FUNCTION_SYNTHETIC(EvaluateRange);

namespace {

const char* CurveKeywordText(uint32_t i) { return GuestPtr<char>(CurveKeyword(i)).get(); }

// Prefix test: whatever follows the keyword is left to the caller, and a text that ends inside the
// keyword does not match.
bool CurveKeywordAt(const char* at, uint32_t i) {
    const char* k = CurveKeywordText(i);
    return std::strncmp(at, k, std::strlen(k)) == 0;
}

// The function half of each pair is a code address of another file's
// registration, unknown while the static tables are built: it is written here
// before each walk, the names and the end pair come with the title data.
void FillCurveFunctionTable() {
    // The order must be that of the names in kCurveData, because name and function are paired by
    // index alone: entry 2, CurveStep, goes to byte 20 of the table, behind the pointer to "step"
    // at byte 16.
    const uint32_t functions[kCurveFunctionCount] = {
        GuestAddressOf<&ExprConstOne>(),  GuestAddressOf<&CurveRandom>(), GuestAddressOf<&CurveStep>(),
        GuestAddressOf<&CurveSaturate>(), GuestAddressOf<&CurveSine>(),   GuestAddressOf<&CurveSquare>(),
        GuestAddressOf<&CurveTriangle>(), GuestAddressOf<&CurveEase>()};
    for (uint32_t i = 0; i < kCurveFunctionCount; ++i) Store32(kCurveFunctionTable + 8 * i + 4, functions[i]);
}

void ReportMalformedCurve(Guest& g, GuestPtr<char> text) {
    AssertMsg(g, 0, kCurveMalformedMessage, text.address());
}

}  // namespace

void ParseRangeRecord(Guest& g, GuestPtr<RangeRecord> r, GuestPtr<char> text_ptr) {
    const char* text = text_ptr.get();
    const auto incomplete = [&] { AssertMsgValue(g, 0, kCurveMalformedMessage, text_ptr.address()); };
    if (!CurveKeywordAt(text, 1)) return incomplete();
    const char* p = text + std::strlen(CurveKeywordText(1));
    r->values[0] = float(std::atof(p));
    const char* comma = std::strchr(p, ',');
    if (!comma) return ReportMalformedCurve(g, text_ptr);

    // One separator character after the comma is skipped without a look at what it is. When the
    // comma ends the text, the name starts at the terminator and is empty, which keeps the scan
    // inside the string.
    const char* name = comma[1] ? comma + 2 : comma + 1;
    const char* name_end = name;
    while (*name_end && *name_end != '(') ++name_end;
    char buffer[kCurveNameCapacity];
    FillCurveFunctionTable();
    const size_t n = std::min<size_t>(size_t(name_end - name), kCurveNameCapacity - 1);
    std::memcpy(buffer, name, n);
    buffer[n] = 0;
    // The walk needs the null name at byte 64, behind the eight pairs, to stop. The match is exact
    // and case-sensitive; a name without a match leaves the record's evaluator as it was, and
    // parsing goes on.
    for (uint32_t pair = kCurveFunctionTable; Load32(pair) != 0; pair += 8) {
        if (std::strcmp(GuestPtr<char>(Load32(pair)).get(), buffer) == 0) {
            r->evaluator = Load32(pair + 4);
            break;
        }
    }

    if (!CurveKeywordAt(name_end, 2)) return incomplete();
    p = name_end + std::strlen(CurveKeywordText(2));
    r->values[2] = float(std::atof(p));
    p = std::strchr(p, ',');
    if (!p) return ReportMalformedCurve(g, text_ptr);
    if (!CurveKeywordAt(p, 3)) return incomplete();
    p += std::strlen(CurveKeywordText(3));
    r->values[3] = float(std::atof(p));
    p = std::strchr(p, ')');
    if (!p) return ReportMalformedCurve(g, text_ptr);
    if (!CurveKeywordAt(p, 4)) return incomplete();
    // outOffset comes last in the text although it is slot 1. atof takes a sign, so "+1" reads as
    // 1, and text after the number is ignored.
    r->values[1] = float(std::atof(p + std::strlen(CurveKeywordText(4))));
}
TITLE_FUNCTION_SYNTHETIC(ParseRangeRecord);

namespace {

using data_origin::C;

constexpr TitleDatum kCurveData[] = {
    DatumText("effects: curve keyword 1", CurveKeyword(1), "range(", C),
    DatumText("effects: curve keyword 2", CurveKeyword(2), "(", C),
    DatumText("effects: curve keyword 3", CurveKeyword(3), ",", C),
    DatumText("effects: curve keyword 4", CurveKeyword(4), ")", C),
    DatumText("effects: malformed curve", kCurveMalformedMessage, "malformed curve '%s'", C),
    DatumText("effects: curve name one", CurveFunctionName(0), "one", C),
    DatumText("effects: curve name random", CurveFunctionName(1), "random", C),
    DatumText("effects: curve name step", CurveFunctionName(2), "step", C),
    DatumText("effects: curve name saturate", CurveFunctionName(3), "saturate", C),
    DatumText("effects: curve name sine", CurveFunctionName(4), "sine", C),
    DatumText("effects: curve name square", CurveFunctionName(5), "square", C),
    DatumText("effects: curve name triangle", CurveFunctionName(6), "triangle", C),
    DatumText("effects: curve name ease", CurveFunctionName(7), "ease", C),
    DatumU32("effects: curve table name 0", kCurveFunctionTable + 0, CurveFunctionName(0), C),
    DatumU32("effects: curve table name 1", kCurveFunctionTable + 8, CurveFunctionName(1), C),
    DatumU32("effects: curve table name 2", kCurveFunctionTable + 16, CurveFunctionName(2), C),
    DatumU32("effects: curve table name 3", kCurveFunctionTable + 24, CurveFunctionName(3), C),
    DatumU32("effects: curve table name 4", kCurveFunctionTable + 32, CurveFunctionName(4), C),
    DatumU32("effects: curve table name 5", kCurveFunctionTable + 40, CurveFunctionName(5), C),
    DatumU32("effects: curve table name 6", kCurveFunctionTable + 48, CurveFunctionName(6), C),
    DatumU32("effects: curve table name 7", kCurveFunctionTable + 56, CurveFunctionName(7), C),
    DatumU32("effects: curve table end", kCurveFunctionTable + 64, 0, C),
};
TITLE_DATA_TABLE(kCurveData);

}  // namespace

}  // namespace title
