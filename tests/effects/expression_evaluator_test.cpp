/*
 * Exercises the shared expression evaluator from its first acquisition to the release that frees
 * it. A program is parsed against an evaluator, evaluated for a float, an integer or a whole value
 * cell, and then deleted by the test that parsed it. Programs leave their answer in a result cell
 * in guest memory, which one test presets with stale data. The instance is reference counted, and
 * its function table holds the built-in records plus one for time().
 */
#include "generated/default/effects/expression_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "generated/default/effects/effects_data.h"
#include "tests/effects/expression_fixture.h"

namespace {

using namespace title;

class ExpressionEvaluatorTest : public test::ExpressionFixture {
  protected:
    // Most tests take references without giving them back, so teardown drains whatever count is
    // left. The count is checked first because a release at zero files a report. This destructor
    // runs before the fixture's own, while the guest is still usable.
    ~ExpressionEvaluatorTest() override {
        while (ExpressionEvaluatorRefCount() > 0) ReleaseExpressionEvaluator(guest());
    }

    // Each call takes a further reference, so two calls in one test leave the count at 2 and need
    // two releases.
    EvaluatorPtr Acquired() {
        AcquireExpressionEvaluator(guest());
        return SharedExpressionEvaluator();
    }
    GuestPtr<SequenceNode> Program(EvaluatorPtr evaluator, const std::string& text) {
        // The parser reads a guest string, so the host text is copied over first. The tree
        // returned belongs to the caller, who ends it with DeleteNode.
        const GuestPtr<SequenceNode> program =
            ParseExpression(guest(), evaluator, GuestPtr<char>(GuestText(text)));
        EXPECT_TRUE(program) << text;
        return program;
    }
};

TEST_F(ExpressionEvaluatorTest, ATimeProgramGivesTheTimeOfEachEvaluation) {
    const EvaluatorPtr evaluator = Acquired();
    const auto program = Program(evaluator, "result(time())");
    EXPECT_EQ(EvaluateExpressionAtTime(guest(), evaluator, program, 2.5f), 2.5f);
    // The same tree runs a second time with another time. Had the first call to time() been kept
    // as a constant, this would still give 2.5.
    EXPECT_EQ(EvaluateExpressionAtTime(guest(), evaluator, program, 7.25f), 7.25f);
    EXPECT_EQ(ReportCount(), 0u);
    DeleteNode(guest(), program.address());
}

TEST_F(ExpressionEvaluatorTest, OnlyTheResultCellIsTheProgramsResult) {
    const EvaluatorPtr evaluator = Acquired();
    auto cell = New<ValueCell>();
    struct {
        const char* text;
        int32_t tag;
        float number;
    } cases[] = {
        {"time() 42", kValueNumber, 0.0f},     // never sets a result: the reset value
        {"result(3) 42", kValueNumber, 3.0f},  // its last value is not the result
        {"result(3) halt() result(4)", kValueNumber, 3.0f},
        {"result(\"abc\")", kValueText, 0.0f},  // a text: its number field, no report
    };
    for (const auto& c : cases) {
        // A result left by an earlier program is reset first.
        Store32(effects_data::kExpressionResultCell, kValueText);
        // The number lies four bytes after the tag. No case expects 99, so a result cell that was
        // not reset shows up in the comparison.
        StoreF32(effects_data::kExpressionResultCell + 4, 99.0f);
        const auto program = Program(evaluator, c.text);
        EXPECT_EQ(EvaluateExpressionAtTime(guest(), evaluator, program, 1.0f), c.number) << c.text;
        // A second run of the same program returns the whole cell, which exposes the tag and the
        // halt flag that the float result hides.
        EvaluateExpression(guest(), evaluator, cell, program);
        EXPECT_EQ(int32_t(cell->tag), c.tag) << c.text;
        EXPECT_EQ(float(cell->number), c.number) << c.text;
        // The halt() in the third case stops the program before result(4), leaving 3, but the flag
        // does not leave the program: callers see 0.
        EXPECT_EQ(cell->halt, 0) << c.text;
        DeleteNode(guest(), program.address());
    }
    // No program at all.
    EXPECT_EQ(EvaluateExpressionAtTime(guest(), evaluator, nullptr, 1.0f), 0.0f);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(ExpressionEvaluatorTest, ToIntTruncatesAndSaturates) {
    const EvaluatorPtr evaluator = Acquired();
    // Values outside the int32 range need fixed answers because a plain C++ cast of them is
    // undefined. 3000000000 is above 2147483647 and becomes that limit, and infinity does the
    // same, while NaN goes to the lowest value. A text yields its number field, which is 0.
    struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"result(7.9)", 7},
        {"result(-7.9)", -7},
        {"result(3.0)", 3},
        {"result(3000000000)", INT32_MAX},
        {"result(-3000000000)", INT32_MIN},
        {"result(div(0, 0))", INT32_MIN},  // NaN
        {"result(div(1, 0))", INT32_MAX},
        {"result(\"12\")", 0},  // the tag is not looked at
        {"", 0},
    };
    for (const auto& c : cases) {
        const auto program = Program(evaluator, c.text);
        EXPECT_EQ(EvaluateExpressionToInt(guest(), evaluator, program), c.value) << c.text;
        // The same entry is reached through the evaluator's table.
        EXPECT_EQ(CallVirtual<int32_t>(guest(), evaluator.address(), kEvaluatorToIntSlot, program), c.value);
        DeleteNode(guest(), program.address());
    }
}

TEST_F(ExpressionEvaluatorTest, TheTimeFunctionTakesSlot24) {
    const EvaluatorPtr evaluator = Acquired();
    const GuestPtr<ExpressionFunctionTable> functions = evaluator->base.functions;
    ASSERT_TRUE(functions);
    // The 24 built-ins fill slots 0 to 23, so a capacity of 25 leaves exactly slot 24 for time().
    EXPECT_EQ(int32_t(functions->capacity), 25);
    const auto time =
        FindExpressionFunction(guest(), functions, GuestPtr<char>(effects_data::kTimeFunctionName));
    ASSERT_TRUE(time);
    EXPECT_EQ(time.address(), functions->slots[24].address());
    // A handler receives this user word with each call, so the record is tied to the one evaluator
    // that added it.
    EXPECT_EQ(uint32_t(time->user_word), evaluator.address());
    // With either flag set, a call could be stored in its node, and later evaluations would repeat
    // an old time.
    EXPECT_EQ(time->cacheable, 0);
    EXPECT_EQ(time->always_constant, 0);
    EXPECT_STREQ(time->category, GuestPtr<char>(effects_data::ExpressionCategory(2)).get());
    // Comparing addresses shows that the table points at the built-in records themselves and holds
    // no copies.
    for (uint32_t slot = 0; slot < kBuiltinExpressionCount; ++slot)
        EXPECT_EQ(functions->slots[slot].address(), BuiltinExpressionRecord(slot).address()) << slot;
}

TEST_F(ExpressionEvaluatorTest, AcquisitionsShareOneInstanceThatTheLastReleaseFrees) {
    // Measured before the first acquisition, so that the final comparison covers the instance and
    // all it allocates.
    const uint32_t before = heap().bytes_in_use();
    const EvaluatorPtr first = Acquired();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->base.initialised, 1);
    const EvaluatorPtr second = Acquired();
    EXPECT_EQ(second.address(), first.address());
    EXPECT_EQ(ExpressionEvaluatorRefCount(), 2);

    // A second initialisation adds no second time record.
    const uint32_t initialised = heap().bytes_in_use();
    CallVirtual(guest(), first.address(), kEvaluatorInitSlot);
    EXPECT_EQ(heap().bytes_in_use(), initialised);
    EXPECT_EQ(int32_t(first->base.owned_record_count), 1);

    ReleaseExpressionEvaluator(guest());
    EXPECT_EQ(SharedExpressionEvaluator().address(), first.address());
    EXPECT_EQ(first->base.initialised, 1);
    // The count goes from 1 to 0 here and the instance is freed. From this point `first` dangles,
    // so the checks use the shared pointer and the count.
    ReleaseExpressionEvaluator(guest());
    EXPECT_FALSE(SharedExpressionEvaluator());
    EXPECT_EQ(ExpressionEvaluatorRefCount(), 0);
    EXPECT_EQ(heap().bytes_in_use(), before) << "the instance, its table and its record are freed";
    EXPECT_EQ(ReportCount(), 0u);

    // And it comes back on the next acquisition.
    EXPECT_TRUE(Acquired());
}

TEST_F(ExpressionEvaluatorTest, AReleaseWithoutAcquisitionIsRefused) {
    ReleaseExpressionEvaluator(guest());
    EXPECT_EQ(ReportCount(), 1u);
    // The count must stay at 0. If it sank to -1, the next acquisition would bring it to 0 instead
    // of the 1 expected below.
    EXPECT_EQ(ExpressionEvaluatorRefCount(), 0);
    const EvaluatorPtr evaluator = Acquired();
    ASSERT_TRUE(evaluator) << "the next acquisition still creates the instance";
    EXPECT_EQ(ExpressionEvaluatorRefCount(), 1);
}

TEST_F(ExpressionEvaluatorTest, AnUninitialisedEvaluatorReportsAndStillRuns) {
    const EvaluatorPtr evaluator = Acquired();
    // Parsed while the table still exists, since names are looked up then. The nodes refer to
    // built-in records, which the table does not own, so 2 + 3 can still be worked out after the
    // shutdown.
    const auto program = Program(evaluator, "result(add(2, 3))");
    const uint32_t with_table = heap().bytes_in_use();
    ShutdownExpressionEvaluator(guest(), evaluator);
    EXPECT_FALSE(evaluator->base.functions);
    EXPECT_LT(heap().bytes_in_use(), with_table);

    EXPECT_EQ(EvaluateExpressionAtTime(guest(), evaluator, program, 0.0f), 5.0f);
    EXPECT_EQ(ReportCount(), 1u);

    // It may be initialised again.
    InitExpressionEvaluator(guest(), evaluator);
    EXPECT_EQ(evaluator->base.initialised, 1);
    // Both measurements include the parsed program, so equality means that the second
    // initialisation allocates just what the shutdown gave back.
    EXPECT_EQ(heap().bytes_in_use(), with_table);
    DeleteNode(guest(), program.address());
}

}  // namespace
