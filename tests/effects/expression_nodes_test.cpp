/*
 * Checks how parsed nodes evaluate: when a call's result is kept, how a halt cuts a program short,
 * what a handler receives and what deletion gives back. Test handlers are installed as function
 * records and write what they see to host globals, which the tests read after evaluating. A
 * record's flags decide whether its calls may be folded, and its user word selects the counter.
 * The globals outlive each fixture, so the counters are cleared for every test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <tuple>

#include "generated/default/effects/effects_data.h"
#include "tests/effects/expression_fixture.h"

namespace {

using namespace title;

// Calls of the counting handlers, by user word.
std::array<int, 8> g_calls;
// The argument cells the probe saw last.
std::array<ValueCell, kExpressionArgumentCount> g_probed;

// Counts its calls and answers with the count, so a stored result is told from
// a fresh one.
GuestPtr<ValueCell> CountingHandler(Guest&, GuestPtr<ValueCell> result, uint32_t user_word,
                                    GuestPtr<ValueCell>) {
    // The user word is the index of the counter, and at() throws for a word above 7 instead of
    // writing past the array.
    const int calls = ++g_calls.at(user_word);
    // All four fields are written because the cell may hold old data: the fixture fills its own
    // with 0xEE before an evaluation.
    result->tag = kValueNumber;
    result->number = float(calls);
    result->text = 0;
    result->halt = 0;
    return result;
}
TITLE_FUNCTION_SYNTHETIC(CountingHandler);

// Keeps the 16 cells and answers with the sum of their numbers.
GuestPtr<ValueCell> ProbeHandler(Guest&, GuestPtr<ValueCell> result, uint32_t, GuestPtr<ValueCell> args) {
    float sum = 0;
    // Reads all 16 cells however many arguments the program wrote, so it relies on the caller
    // having filled the missing ones.
    for (uint32_t i = 0; i < kExpressionArgumentCount; ++i) {
        // The cells are copied so that the test can still inspect them after the call has
        // returned.
        g_probed[i] = args[i];
        sum += float(args[i].number);
    }
    result->tag = kValueNumber;
    result->number = sum;
    result->text = 0;
    result->halt = 0;
    return result;
}
TITLE_FUNCTION_SYNTHETIC(ProbeHandler);

class ExpressionNodes : public test::ExpressionFixture {
  protected:
    ExpressionNodes() {
        // The counting records share one handler and differ in user word and flags. The probe also
        // has word 0 but touches no counter.
        g_calls.fill(0);
        const uint32_t counting = GuestAddressOf<&CountingHandler>();
        AddRecord("count", counting, 0, true, false);   // cacheable
        AddRecord("tick", counting, 1, false, false);   // never folded
        AddRecord("fixed", counting, 2, false, true);   // always constant
        AddRecord("count3", counting, 3, true, false);  // a second cacheable one
        AddRecord("count4", counting, 4, true, false);
        AddRecord("probe", GuestAddressOf<&ProbeHandler>(), 0, false, false);
    }
};

TEST_F(ExpressionNodes, FoldingCallsTheHandlerOnlyAsOftenAsNeeded) {
    // In count(tick()) the argument may change, so both handlers run on each of the three passes.
    // In count(fixed(tick())) the first pass calls all three; fixed is then kept, which makes the
    // argument of count constant, so nothing runs again. The last case shows that folding works
    // per call: tick runs three times between two siblings that run once.
    struct {
        const char* text;
        std::array<int, 5> calls;  // after three evaluations
        float last;                // the third evaluation's number
    } cases[] = {
        {"count(1, 2)", {1, 0, 0, 0, 0}, 1},
        {"count()", {1, 0, 0, 0, 0}, 1},
        {"count(add(1, 2), one())", {1, 0, 0, 0, 0}, 1},  // constant calls are constant arguments
        {"count(tick())", {3, 3, 0, 0, 0}, 3},
        {"count(1, tick())", {3, 3, 0, 0, 0}, 3},
        {"tick(1, 2)", {0, 3, 0, 0, 0}, 3},
        {"fixed(tick())", {0, 1, 1, 0, 0}, 1},  // kept even though its argument changes
        {"count(fixed(tick()))", {1, 1, 1, 0, 0}, 1},
        {"count(1) tick() count3(2)", {1, 3, 0, 1, 0}, 1},
    };
    for (const auto& c : cases) {
        g_calls.fill(0);
        // Kept results live in the nodes, not in the shared records, so a new tree starts with
        // nothing stored.
        auto root = Parse(c.text);
        float last = 0;
        for (int i = 0; i < 3; ++i) last = EvaluateNumber(root.address());
        for (size_t w = 0; w < c.calls.size(); ++w)
            EXPECT_EQ(g_calls[w], c.calls[w]) << c.text << " word " << w;
        EXPECT_EQ(last, c.last) << c.text;
        DeleteNode(guest(), root.address());
    }
}

TEST_F(ExpressionNodes, AHaltingArgumentStopsTheCallAndTheSequence) {
    auto root = Parse("count(1), count3(halt(), 2), count4(3)");
    // Evaluated twice to show that a halt is not remembered as a constant: the second pass halts
    // in the same way.
    for (int i = 0; i < 2; ++i) {
        const ValueCell v = Evaluate(root.address());
        EXPECT_EQ(v.halt, 1);
        EXPECT_EQ(int32_t(v.tag), kValueNumber);
        EXPECT_EQ(float(v.number), 0.0f);
    }
    // One call for two passes: count(1) comes before the halt, so it runs and is folded on the
    // first pass.
    EXPECT_EQ(g_calls[0], 1);
    EXPECT_EQ(g_calls[3], 0) << "the call with the halting argument never runs";
    EXPECT_EQ(g_calls[4], 0) << "the sequence stops at the halting element";
    const GuestPtr<ExpressionNode> halted = root->first->next;
    EXPECT_EQ(halted->constant, 0) << "nothing is kept";

    // A halting value passes through every enclosing call unchanged.
    auto nested = Parse("count(add(sub(result(7), halt()), 1))");
    // Cleared so that the 7 found below can only come from this program. Arguments run from left
    // to right, so result(7) has taken effect by the time halt() is reached.
    StoreF32(effects_data::kExpressionResultCell + 4, 0.0f);
    const ValueCell v = Evaluate(nested.address());
    EXPECT_EQ(v.halt, 1);
    // Still the 1 left by the first program, so the outer count never ran here.
    EXPECT_EQ(g_calls[0], 1);
    EXPECT_EQ(LoadF32(effects_data::kExpressionResultCell + 4), 7.0f)
        << "what ran before the halt stays done";
    DeleteNode(guest(), root.address());
    DeleteNode(guest(), nested.address());
}

TEST_F(ExpressionNodes, ArgumentsFillSixteenCellsMissingOnesAreZero) {
    auto root = Parse("probe(5, \"t\")");
    // The text's number field is 0, so the sum over all 16 cells is 5.
    EXPECT_EQ(EvaluateNumber(root.address()), 5.0f);
    EXPECT_EQ(float(g_probed[0].number), 5.0f);
    EXPECT_EQ(int32_t(g_probed[1].tag), kValueText);
    for (uint32_t i = 2; i < kExpressionArgumentCount; ++i) {
        EXPECT_EQ(int32_t(g_probed[i].tag), kValueNumber) << i;
        EXPECT_EQ(float(g_probed[i].number), 0.0f) << i;
        EXPECT_EQ(uint32_t(g_probed[i].text), 0u) << i;
        EXPECT_EQ(g_probed[i].halt, 0) << i;
    }
    DeleteNode(guest(), root.address());

    // The missing divisor is read as 0, and 1 / 0 gives infinity.
    auto one_argument = Parse("div(1)");
    EXPECT_TRUE(std::isinf(EvaluateNumber(one_argument.address())));
    DeleteNode(guest(), one_argument.address());
}

TEST_F(ExpressionNodes, SequencesYieldTheirLastValue) {
    struct {
        const char* text;
        float number;
    } cases[] = {
        {"", 0.0f}, {"  ", 0.0f}, {"1, 2, 3", 3.0f}, {"add(1, 2) mul(2, 4)", 8.0f}, {"sub(9, 4)", 5.0f}};
    for (const auto& c : cases) {
        auto root = Parse(c.text);
        // An empty or blank program still has a root to evaluate, and it yields the number 0 with
        // the other fields cleared.
        const ValueCell v = Evaluate(root.address());
        EXPECT_EQ(int32_t(v.tag), kValueNumber) << c.text;
        EXPECT_EQ(float(v.number), c.number) << c.text;
        EXPECT_EQ(uint32_t(v.text), 0u) << c.text;
        EXPECT_EQ(v.halt, 0) << c.text;
        DeleteNode(guest(), root.address());
    }
    auto text = Parse("1, \"rim\"");
    const ValueCell v = Evaluate(text.address());
    EXPECT_EQ(int32_t(v.tag), kValueText);
    // The value carries the address of the text inside its literal node and no copy, so it may be
    // used only until the program is deleted.
    EXPECT_EQ(uint32_t(v.text),
              uint32_t(GuestPtr<LiteralNode>(text->first->next.address())->base.value.text));
    DeleteNode(guest(), text.address());
}

TEST_F(ExpressionNodes, OnlyKeywordConstructsHaveAConditionResult) {
    auto root = Parse("1 add(1, 2) if(1)(2)");
    const uint32_t literal = root->first.address();
    const uint32_t call = root->first->next.address();
    const uint32_t construct = root->first->next->next.address();
    // All four nodes answer 0, the construct because it has not been evaluated yet. The report is
    // what tells a node without a condition from one whose condition was not taken.
    struct {
        uint32_t node;
        size_t reports;
    } cases[] = {{root.address(), 1}, {literal, 1}, {call, 1}, {construct, 0}};
    for (const auto& c : cases) {
        ClearReports();
        EXPECT_EQ(NodeConditionResult(guest(), c.node), 0u);
        EXPECT_EQ(ReportCount(), c.reports);
    }
    DeleteNode(guest(), root.address());
}

TEST_F(ExpressionNodes, DeletingAProgramFreesEveryNodeAndNoRecord) {
    const uint32_t before = heap().bytes_in_use();
    // Mixes nested calls, a text, two keyword constructs, an unknown name with two groups and a
    // plain number, so that deletion meets each kind of child link.
    auto root = Parse("add(1, mul(2, \"x\")) if(lt(1, 2))(count(3)) else()(4) nope(1)(2) 5");
    EXPECT_GT(heap().bytes_in_use(), before);
    // Evaluating first means that nodes holding stored results are among those deleted.
    Evaluate(root.address());
    DeleteNode(guest(), root.address());
    EXPECT_EQ(heap().bytes_in_use(), before);
    // The deleted tree referred to both records, and they must still be readable and found by
    // name, since other programs share them.
    EXPECT_STREQ(BuiltinExpressionRecord(0)->name, "add");
    EXPECT_EQ(FindExpressionFunction(guest(), table_, GuestPtr<char>(GuestText("count")))->cacheable, 1);
}

TEST_F(ExpressionNodes, KeywordConstructsKeepTheirNumberAndRecordTheCondition) {
    // The node passes the construct's value on as a plain number and records
    // whether it was taken; it is never folded.
    for (const auto& [text, value, taken] :
         {std::tuple{"if(3)(2)", 3.0f, 1}, std::tuple{"if(0)(2)", 0.0f, 0}}) {
        auto root = Parse(text);
        const GuestPtr<CallNode> construct(root->first.address());
        // Preset to the opposite of the expected flag, so the check passes only if evaluation
        // really writes it.
        construct->last_condition = uint8_t(1 - taken);
        const ValueCell v = Evaluate(root.address());
        EXPECT_EQ(int32_t(v.tag), kValueNumber) << text;
        // if(3)(2) gives 3, the condition, and not the 2 of its body.
        EXPECT_EQ(float(v.number), value) << text;
        EXPECT_EQ(construct->last_condition, taken) << text;
        // Both clauses are literals, so a function call with such arguments could be folded. A
        // construct must run each time to record its condition.
        EXPECT_EQ(construct->base.constant, 0) << "a construct is never folded";
        DeleteNode(guest(), root.address());
    }
}

}  // namespace
