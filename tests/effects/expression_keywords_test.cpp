#include "generated/default/effects/expression_keywords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/expression_evaluator.h"
#include "tests/effects/expression_fixture.h"

namespace {

using namespace title;

// The arguments of every mark() call, in order.
std::vector<float> g_marks;
// What down() answers next; it counts down to 0.
int g_down;
// Calls of late_halt(): 1.0 first, then a halting 0.0.
int g_late_halt_calls;

GuestPtr<ValueCell> SetCell(GuestPtr<ValueCell> result, float number, uint8_t halt) {
    result->tag = kValueNumber;
    result->number = number;
    result->text = 0;
    result->halt = halt;
    return result;
}

GuestPtr<ValueCell> MarkHandler(Guest&, GuestPtr<ValueCell> result, uint32_t, GuestPtr<ValueCell> args) {
    g_marks.push_back(args[0].number);
    return SetCell(result, args[0].number, 0);
}
TITLE_FUNCTION_SYNTHETIC(MarkHandler);

GuestPtr<ValueCell> DownHandler(Guest&, GuestPtr<ValueCell> result, uint32_t, GuestPtr<ValueCell>) {
    const int value = g_down;
    if (g_down > 0) --g_down;
    return SetCell(result, float(value), 0);
}
TITLE_FUNCTION_SYNTHETIC(DownHandler);

GuestPtr<ValueCell> LateHaltHandler(Guest&, GuestPtr<ValueCell> result, uint32_t, GuestPtr<ValueCell>) {
    return ++g_late_halt_calls == 1 ? SetCell(result, 1.0f, 0) : SetCell(result, 0.0f, 1);
}
TITLE_FUNCTION_SYNTHETIC(LateHaltHandler);

// The extension handler: slot 2 of its table answers 42 and keeps the clauses.
uint32_t g_extension_clauses[2];
GuestPtr<ValueCell> ExtensionProbe(Guest&, uint32_t, GuestPtr<ValueCell> result, uint32_t first,
                                   uint32_t second) {
    g_extension_clauses[0] = first;
    g_extension_clauses[1] = second;
    return SetCell(result, 42.0f, 0);
}
TITLE_FUNCTION_SYNTHETIC(ExtensionProbe);

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class KeywordConstructs : public test::ExpressionFixture {
  protected:
    KeywordConstructs() {
        g_marks.clear();
        g_down = 3;
        g_late_halt_calls = 0;
        AddRecord("mark", GuestAddressOf<&MarkHandler>(), 0, false, false);
        AddRecord("down", GuestAddressOf<&DownHandler>(), 0, false, false);
        AddRecord("late_halt", GuestAddressOf<&LateHaltHandler>(), 0, false, false);
    }
};

TEST_F(KeywordConstructs, ChainsRunTheBodiesTheirConditionsChoose) {
    struct {
        const char* text;
        float value;  // of the whole sequence: its last element's
        std::vector<float> marks;
    } cases[] = {
        // Conditional: yields its condition, not its body; a false one yields 0.
        {"if(4)(mark(1))", 4.0f, {1}},
        {"if(0)(mark(1))", 0.0f, {}},
        {"if(div(0, 0))(mark(1))", kNaN, {1}},  // a NaN is true
        // Conditional then fallback: exactly one body.
        {"if(1)(mark(1)) else()(mark(2))", 0.0f, {1}},
        {"if(0)(mark(1)) else()(mark(2))", 1.0f, {2}},
        // A taken conditional skips the alternative, which records 0, so the
        // fallback runs too.
        {"if(1)(mark(1)) elif(mark(5))(mark(2)) else()(mark(3))", 1.0f, {1, 3}},
        {"if(1)(mark(1)) elif(mark(5))(mark(2))", 0.0f, {1}},
        {"if(0)(mark(1)) elif(1)(mark(2)) else()(mark(3))", 0.0f, {2}},
        {"if(0)(mark(1)) elif(mark(0))(mark(2)) else()(mark(3))", 1.0f, {0, 3}},
        // The fallback never evaluates its first clause.
        {"if(0)(1) else(mark(9))(mark(3))", 1.0f, {3}},
        // Opening a sequence, they run as after a branch not taken.
        {"else()(mark(2))", 1.0f, {2}},
        {"elif(7)(mark(2))", 7.0f, {2}},
        // Loops: false at once yields that value without the body; a loop that
        // ran yields its first condition's value.
        {"loop(0)(mark(1))", 0.0f, {}},
        {"loop(down())(mark(1))", 3.0f, {1, 1, 1}},
        // A condition that halts with 0.0 on a later pass ends the loop there,
        // and the halt goes no further.
        {"loop(late_halt())(mark(1)) mark(7)", 7.0f, {1, 7}},
        // Halting clauses end the whole program.
        {"loop(1)(halt()) mark(9)", 0.0f, {}},
        {"if(halt())(mark(1)) mark(9)", 0.0f, {}},
        {"if(1)(halt()) mark(9)", 0.0f, {}},
        {"else()(mark(2) halt() mark(3)) mark(9)", 0.0f, {2}},
    };
    for (const auto& c : cases) {
        g_marks.clear();
        g_down = 3;
        g_late_halt_calls = 0;
        ClearReports();
        auto root = Parse(c.text);
        const float value = EvaluateNumber(root.address());
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value)) << c.text;
        } else {
            EXPECT_EQ(value, c.value) << c.text;
        }
        EXPECT_EQ(g_marks, c.marks) << c.text;
        EXPECT_EQ(ReportCount(), 0u) << c.text;
        DeleteNode(guest(), root.address());
    }
}

TEST_F(KeywordConstructs, AHaltingClauseLeavesTheRecordedConditionAndHalts) {
    auto root = Parse("if(1)(halt())");
    const GuestPtr<CallNode> construct(root->first.address());
    construct->last_condition = 0;
    const ValueCell v = Evaluate(root.address());
    EXPECT_EQ(v.halt, 1);
    EXPECT_EQ(construct->last_condition, 0);
    DeleteNode(guest(), root.address());
}

TEST_F(KeywordConstructs, ABodyThatHaltsInALoopEndsTheProgram) {
    AcquireExpressionEvaluator(guest());
    const EvaluatorPtr evaluator = SharedExpressionEvaluator();
    const auto program =
        ParseExpression(guest(), evaluator, GuestPtr<char>(GuestText("result(5) loop(1)(halt()) result(6)")));
    EXPECT_EQ(EvaluateExpressionAtTime(guest(), evaluator, program, 0.0f), 5.0f);
    DeleteNode(guest(), program.address());
    ReleaseExpressionEvaluator(guest());
}

TEST_F(KeywordConstructs, AnEndlessLoopStopsAtTheGuardAsAFinishedLoop) {
    auto root = Parse("loop(2)(mark(1)) mark(9)");
    const GuestPtr<CallNode> loop(root->first.address());
    EXPECT_EQ(EvaluateNumber(root.address()), 9.0f) << "the program goes on after the loop";
    EXPECT_EQ(g_marks.size(), size_t(kMaxExpressionLoopPasses) + 1);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_NE(reports().at(0).text.find(std::to_string(kMaxExpressionLoopPasses)), std::string::npos);
    EXPECT_EQ(loop->last_condition, 1);
    EXPECT_EQ(float(Evaluate(loop.address()).number), 2.0f) << "it yields its first condition's value";
    DeleteNode(guest(), root.address());
}

TEST_F(KeywordConstructs, TheExtensionYieldsZeroWithoutAHandlerAndCallsOneThatIsInstalled) {
    auto root = Parse("ext(mark(1))(mark(2))");
    const GuestPtr<CallNode> construct(root->first.address());
    EXPECT_EQ(EvaluateNumber(root.address()), 0.0f);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(construct->last_condition, 0);

    const uint32_t vtable = Alloc(16);
    Store32(vtable + 4 * kExtensionHandlerSlot, GuestAddressOf<&ExtensionProbe>());
    const uint32_t handler = Alloc(4);
    Store32(handler, vtable);
    Store32(effects_data::kExpressionExtensionHandler, handler);
    ClearReports();
    EXPECT_EQ(EvaluateNumber(root.address()), 42.0f);
    EXPECT_EQ(ReportCount(), 0u);
    EXPECT_EQ(g_extension_clauses[0], construct->first_clause.address());
    EXPECT_EQ(g_extension_clauses[1], construct->second_clause.address());
    EXPECT_TRUE(g_marks.empty()) << "the handler decides what the clauses do";
    EXPECT_EQ(construct->last_condition, 1);
    DeleteNode(guest(), root.address());
}

TEST_F(KeywordConstructs, ANameThatIsNothingYieldsZeroAndReportsEachTime) {
    auto root = Parse("nope(mark(1))(mark(2))");
    for (int i = 0; i < 2; ++i) {
        ClearReports();
        EXPECT_EQ(EvaluateNumber(root.address()), 0.0f);
        EXPECT_EQ(ReportCount(), 1u);
    }
    EXPECT_TRUE(g_marks.empty());
    DeleteNode(guest(), root.address());
}

}  // namespace
