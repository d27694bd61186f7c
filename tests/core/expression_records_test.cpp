/*
 * Calls the title's built-in expression functions through their records and checks what the
 * records hold, how they are filled and what the functions answer at the edges of float
 * arithmetic. Constructing the fixture runs the guest initializers, and records are then reached
 * either by slot number or by name. Arguments and result pass through the same guest cells for the
 * whole of a test, so a field that a step does not write still holds what an earlier step left
 * there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "generated/default/effects/expression_functions.h"
#include "generated/default/sdk/crt/crt_startup.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class ExpressionRecords : public test::GuestFixture {
  protected:
    // The initializers run before any test body, because the tests read the records straight away
    // and have no other step that would fill them.
    ExpressionRecords() {
        for (uint32_t i = 0; i < kBuiltinExpressionCount; ++i) {
            CallGuest(guest(), BuiltinExpressionInitializer(i));
        }
        // Room for three argument cells, of which the tests write the first two.
        args_ = GuestPtr<ValueCell>(Alloc(3 * sizeof(ValueCell)));
        result_ = GuestPtr<ValueCell>(Alloc(sizeof(ValueCell)));
    }

    // Searches the slots in order and compares the whole name. An unknown name gives null and a
    // failure that does not itself stop the test.
    GuestPtr<ExpressionFunctionRecord> Record(const std::string& name) {
        for (uint32_t s = 0; s < kBuiltinExpressionCount; ++s) {
            auto r = BuiltinExpressionRecord(s);
            if (name == r->name) return r;
        }
        ADD_FAILURE() << "no record " << name;
        return nullptr;
    }
    // Fills both number cells whatever the function takes, so a function of one argument simply
    // gets b = 0 beside it. The result must be a number that does not ask for a halt; tests of
    // text or of halting therefore invoke the record themselves.
    float Call(const std::string& name, float a, float b = 0.0f) {
        args_[0].tag = kValueNumber;
        args_[0].number = a;
        args_[1].tag = kValueNumber;
        args_[1].number = b;
        InvokeExpressionFunction(guest(), result_, Record(name), args_);
        EXPECT_EQ(int32_t(result_->tag), kValueNumber) << name;
        EXPECT_EQ(result_->halt, 0) << name;
        return result_->number;
    }

    GuestPtr<ValueCell> args_;
    GuestPtr<ValueCell> result_;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(ExpressionRecords, RecordsHoldTheirSlotsFlagsAndCategories) {
    // The position of a name is its slot, and the bare numbers below rely on it: 4 is "one", 12 is
    // "rand", 22 is "result" and 23 is "halt".
    const char* names[] = {"add", "sub",    "mul",      "div",  "one",  "step", "floor",  "saturate",
                           "sin", "square", "triangle", "ease", "rand", "and",  "or",     "xor",
                           "not", "eq",     "le",       "lt",   "ge",   "gt",   "result", "halt"};
    for (uint32_t s = 0; s < kBuiltinExpressionCount; ++s) {
        auto r = BuiltinExpressionRecord(s);
        EXPECT_STREQ(r->name, names[s]) << s;
        EXPECT_EQ(uint32_t(r->user_word), 0u);
        // Only "one" carries this flag; it gives 1 even for two NaN arguments, as the table of
        // edge cases shows.
        EXPECT_EQ(r->always_constant, s == 4 ? 1 : 0) << s;
        // The functions not marked cacheable are "rand" and the two whose result can carry a halt,
        // "result" and "halt".
        EXPECT_EQ(r->cacheable, (s == 12 || s == 22 || s == 23) ? 0 : 1) << s;
        EXPECT_NE(uint32_t(r->handler), 0u);
    }
    // Categories: operators share one, curves another, one and random a third.
    std::string op = BuiltinExpressionRecord(0)->category, curve = BuiltinExpressionRecord(5)->category,
                timed = BuiltinExpressionRecord(4)->category;
    // Slot 6, "floor", belongs with the operators although its neighbours "step" and "saturate"
    // are curves.
    for (uint32_t s : {1, 2, 3, 6, 13, 14, 15, 16, 17, 18, 19, 20, 21})
        EXPECT_EQ(op, BuiltinExpressionRecord(s)->category);
    for (uint32_t s : {7, 8, 9, 10, 11}) EXPECT_EQ(curve, BuiltinExpressionRecord(s)->category);
    EXPECT_EQ(timed, std::string(BuiltinExpressionRecord(12)->category));
    // "result" and "halt" do not share a category with each other either.
    EXPECT_NE(std::string(BuiltinExpressionRecord(22)->category), BuiltinExpressionRecord(23)->category);
}

TEST_F(ExpressionRecords, LongNamesAndCategoriesAreCutAndTerminated) {
    auto record = GuestPtr<ExpressionFunctionRecord>(Alloc(sizeof(ExpressionFunctionRecord)));
    // Bytes other than zero all over the record make a missing terminator visible: the text would
    // run on into the 0xAA bytes.
    std::memset(record.get(), 0xAA, sizeof(ExpressionFunctionRecord));
    // Both texts are too long on purpose. Of the 40 characters of the name 31 remain, and
    // "categories" is cut to its first 7, each followed by a zero.
    InitExpressionFunctionRecord(guest(), record, GuestPtr<char>(GuestText(std::string(40, 'n'))), 1,
                                 GuestPtr<char>(GuestText("categories")), 0x1234, 7, 1);
    EXPECT_EQ(std::string(record->name), std::string(31, 'n'));
    EXPECT_EQ(std::string(record->category), "categor");
    EXPECT_EQ(uint32_t(record->handler), 0x1234u);
    EXPECT_EQ(uint32_t(record->user_word), 7u);
    // The same record is filled again, so the 31 characters, the longest name that fits, must also
    // replace the old name completely.
    InitExpressionFunctionRecord(guest(), record, GuestPtr<char>(GuestText(std::string(31, 'm'))), 1,
                                 GuestPtr<char>(GuestText("cat")), 0x1234, 0, 0);
    EXPECT_EQ(std::string(record->name), std::string(31, 'm')) << "31 characters fit whole";
}

TEST_F(ExpressionRecords, NaNMinusZeroAndZeroDivisor) {
    // NaN counts as true for "not", "and", "or" and "xor", since it is not equal to zero, while -0
    // counts as false. "le" and "ge" behave as the negation of "gt" and "lt", so they give 1 when
    // an argument is NaN, where "lt", "gt" and "eq" give 0. "triangle" doubles the fraction below
    // one half and mirrors it above: 1.75 has the fraction 0.75 and gives 2 * (1 - 0.75) = 0.5.
    struct {
        const char* name;
        float a, b, expected;
    } cases[] = {
        {"div", 1.0f, 0.0f, kInf},      {"div", -1.0f, 0.0f, -kInf},
        {"div", 1.0f, -0.0f, -kInf},    {"div", 0.0f, 0.0f, kNaN},
        {"div", 6.0f, 3.0f, 2.0f},      {"not", 0.0f, 0, 1.0f},
        {"not", -0.0f, 0, 1.0f},        {"not", kNaN, 0, 0.0f},
        {"not", -1.0f, 0, 0.0f},        {"and", kNaN, 1.0f, 1.0f},
        {"and", -1.0f, 1.0f, 1.0f},     {"and", 0.0f, 1.0f, 0.0f},
        {"or", -0.0f, 0.0f, 0.0f},      {"or", kNaN, 0.0f, 1.0f},
        {"xor", kNaN, 1.0f, 0.0f},      {"xor", -1.0f, 0.0f, 1.0f},
        {"eq", kNaN, kNaN, 0.0f},       {"eq", -0.0f, 0.0f, 1.0f},
        {"eq", 2.0f, 2.0f, 1.0f},       {"lt", kNaN, 1.0f, 0.0f},
        {"gt", 1.0f, kNaN, 0.0f},       {"le", kNaN, 1.0f, 1.0f},
        {"ge", 1.0f, kNaN, 1.0f},       {"le", 2.0f, 1.0f, 0.0f},
        {"ge", 1.0f, 2.0f, 0.0f},       {"lt", -0.0f, 0.0f, 0.0f},
        {"le", -0.0f, 0.0f, 1.0f},      {"step", -0.0f, 0, 1.0f},
        {"step", -1e-30f, 0, 0.0f},     {"step", kNaN, 0, 0.0f},
        {"saturate", 1.5f, 0, 1.0f},    {"saturate", -3.0f, 0, 0.0f},
        {"saturate", 0.25f, 0, 0.25f},  {"saturate", kNaN, 0, kNaN},
        {"floor", -1.5f, 0, -2.0f},     {"floor", -0.0f, 0, -0.0f},
        {"square", -3.0f, 0, 9.0f},     {"one", kNaN, kNaN, 1.0f},
        {"ease", 0.0f, 0, 0.0f},        {"ease", 1.0f, 0, 1.0f},
        {"ease", kNaN, 0, 1.0f},        {"triangle", kNaN, 0, kNaN},
        {"triangle", 0.25f, 0, 0.5f},   {"triangle", 1.75f, 0, 0.5f},
        {"triangle", -1.75f, 0, -1.5f},  // fraction -0.75 (toward zero), below the split
    };
    for (const auto& c : cases) {
        float got = Call(c.name, c.a, c.b);
        // NaN is not equal to itself, so an expected NaN cannot go through EXPECT_EQ.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << c.name << "(" << c.a << ", " << c.b << ") = " << got;
        } else {
            EXPECT_EQ(got, c.expected) << c.name << "(" << c.a << ", " << c.b << ")";
            // 0.0f == -0.0f holds, so the sign is compared on its own; without it a "floor" that
            // turned -0 into +0 would pass.
            EXPECT_EQ(std::signbit(got), std::signbit(c.expected))
                << c.name << "(" << c.a << ", " << c.b << ")";
        }
    }
}

TEST_F(ExpressionRecords, TextEqualityHaltAndResult) {
    // Both number fields are set to zero, so a comparison of numbers would call any two of these
    // cells equal. The 0 for "rim" and "rims" shows that the text decides.
    auto text = [&](int i, const char* t) {
        args_[i].tag = kValueText;
        args_[i].number = 0.0f;
        args_[i].text = GuestText(t);
    };
    text(0, "rim");
    text(1, "rim");
    InvokeExpressionFunction(guest(), result_, Record("eq"), args_);
    EXPECT_EQ(float(result_->number), 1.0f);
    text(1, "rims");
    InvokeExpressionFunction(guest(), result_, Record("eq"), args_);
    EXPECT_EQ(float(result_->number), 0.0f) << "a prefix is not equal";

    // The cells still hold the two texts here; "halt" gives the number 0 and raises the flag all
    // the same.
    InvokeExpressionFunction(guest(), result_, Record("halt"), args_);
    EXPECT_EQ(result_->halt, 1);
    EXPECT_EQ(float(result_->number), 0.0f);

    args_[0].tag = kValueNumber;
    args_[0].number = 4.5f;
    args_[0].text = 0;
    // The flag is set in the argument, where "result" has to pick it up together with the number.
    args_[0].halt = 1;
    InvokeExpressionFunction(guest(), result_, Record("result"), args_);
    EXPECT_EQ(result_->halt, 1) << "the whole cell is copied";
    EXPECT_EQ(float(result_->number), 4.5f);
}

TEST_F(ExpressionRecords, RandomGivesMultiplesOfItsScale) {
    for (int i = 0; i < 20; ++i) {
        float r = Call("rand", 0, 0);
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
        // Multiplying a float by a power of two loses nothing here, so a whole number of steps
        // proves that r is n / 32768 with n from 0 to 32767; for example 0.5 is 16384 steps.
        float steps = r * 32768.0f;
        EXPECT_EQ(steps, std::floor(steps));
    }
}

}  // namespace
