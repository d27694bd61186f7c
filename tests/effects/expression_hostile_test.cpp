// Texts that a damaged or hostile definition file could hold: each parses,
// evaluates and is destroyed without touching memory outside the program and
// without exhausting a stack.

#include <gtest/gtest.h>

#include <string>

#include "generated/default/effects/effects_data.h"
#include "tests/effects/expression_fixture.h"

namespace {

using namespace title;

// Adds tree measurements and a leak check to the fixture. The walks are loops rather than
// recursion, so measuring a very deep or long tree costs no host stack.
class HostileExpressions : public test::ExpressionFixture {
  protected:
    // A count of 0 gives an empty string. The count must not be negative, because the cast to
    // size_t would turn it into a huge reservation.
    std::string Repeat(const std::string& piece, int count) {
        std::string out;
        out.reserve(piece.size() * size_t(count));
        for (int i = 0; i < count; ++i) out += piece;
        return out;
    }
    // Parses, evaluates twice and deletes; the heap is as it was afterwards.
    ValueCell RunAndDelete(const std::string& text) {
        const uint32_t before = heap().bytes_in_use();
        auto root = Parse(text);
        // The first pass may store constant results in the nodes, so the second one also covers
        // reading them back.
        Evaluate(root.address());
        const ValueCell v = Evaluate(root.address());
        DeleteNode(guest(), root.address());
        EXPECT_EQ(heap().bytes_in_use(), before) << text.substr(0, 60);
        return v;
    }
    // How many calls nest inside one another along last arguments and first clauses.
    int CallDepth(uint32_t node) {
        // Follows just the last element of each group. For add(1, add(1, 1)) the outer call leads
        // to the inner one, whose last argument is a literal, so the depth is 2. A call placed
        // before the last argument is not counted.
        int depth = 0;
        while (node && Load32(node) == effects_data::kCallNodeVtable) {
            const GuestPtr<CallNode> call(node);
            const GuestPtr<SequenceNode> inner = call->function ? call->arguments : call->first_clause;
            ++depth;
            // Cleared before the scan, so that a missing or empty group ends the walk.
            node = 0;
            for (GuestPtr<ExpressionNode> e = inner ? inner->first : nullptr; e; e = e->next)
                node = e.address();
        }
        return depth;
    }
    // The sequence itself must not be null, though it may be empty.
    uint32_t Elements(GuestPtr<SequenceNode> sequence) {
        uint32_t n = 0;
        for (GuestPtr<ExpressionNode> e = sequence->first; e; e = e->next) ++n;
        return n;
    }
};

TEST_F(HostileExpressions, ShortHostileTextsRunCleanly) {
    const std::string names[] = {
        "(1)",
        "((((1))))",
        "\"unterminated",
        "add(\"unterminated",
        std::string(300, 'n') + "(1)(2)",
        "f()",
        "f",
        "if",
        "add(",
        "add(1,2",
        "add)",
        ")))",
        "add(1))))",
        "\"",
        "\"(\"",
        "one one one",
        "if()()",
        std::string(1000, '1'),
        std::string(1000, '-'),
    };
    // No values or reports are checked for these texts. What counts is that the source and its
    // guards stay unchanged, a tree comes back and the heap balances.
    for (const auto& text : names) {
        ClearReports();
        RunAndDelete(text);
    }
}

TEST_F(HostileExpressions, SeventeenArgumentsAreCutToSixteenAtParseTime) {
    std::string text = "add(";
    for (int i = 1; i <= 17; ++i) text += std::to_string(i) + (i < 17 ? ", " : ")");
    ClearReports();
    auto root = Parse(text);
    EXPECT_EQ(ReportCount(), 1u);
    const GuestPtr<CallNode> call(root->first.address());
    EXPECT_EQ(Elements(call->arguments), kExpressionArgumentCount);
    // The first two arguments, 1 and 2, give the 3, so the cut removes the end of the list and not
    // its beginning.
    EXPECT_EQ(EvaluateNumber(root.address()), 3.0f);
    DeleteNode(guest(), root.address());

    ClearReports();
    // Here 41 arguments lose 25, yet one report is expected: it is filed per call, not per dropped
    // argument.
    RunAndDelete("add(" + Repeat("one(), ", 40) + "1)");
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(HostileExpressions, DeepNestingIsBoundedAndReported) {
    const int kLevels = 10000;
    // In the first case each accepted level adds 1, and the innermost call, refused its group, has
    // no arguments and adds 0, so the sum equals the bound. In the second case the innermost
    // condition is missing and counts as 0, which each enclosing if passes outward.
    struct {
        std::string text;
        float value;
    } cases[] = {
        {Repeat("add(1, ", kLevels) + "1" + std::string(kLevels, ')'), float(kMaxExpressionGroupDepth)},
        {Repeat("if(", kLevels) + "1" + std::string(kLevels, ')'), 0.0f},
        {Repeat("add(", kLevels), 0.0f},  // never closed
        {Repeat("one ", kLevels), 1.0f},  // names without groups nest through the rest of the text
    };
    for (const auto& c : cases) {
        ClearReports();
        const uint32_t before = heap().bytes_in_use();
        auto root = Parse(c.text);
        EXPECT_LE(CallDepth(root->first.address()), int(kMaxExpressionGroupDepth) + 1)
            << c.text.substr(0, 12);
        // A lower limit only, since the number of reports may differ between these texts.
        EXPECT_GE(ReportCount(), 1u) << c.text.substr(0, 12);
        EXPECT_EQ(EvaluateNumber(root.address()), c.value) << c.text.substr(0, 12);
        DeleteNode(guest(), root.address());
        EXPECT_EQ(heap().bytes_in_use(), before);
    }
    // The first case nests exactly as deep as the bound allows, plus the call
    // whose group is refused.
    auto root = Parse(cases[0].text);
    EXPECT_EQ(CallDepth(root->first.address()), int(kMaxExpressionGroupDepth) + 1);
    DeleteNode(guest(), root.address());
}

TEST_F(HostileExpressions, AHundredThousandElementsParseEvaluateAndGo) {
    const uint32_t kCount = 100000;
    // The empty group after "one" matters: without it each name would nest inside the one before
    // and meet the depth bound. Written this way, all elements are siblings, whose number is not
    // limited here.
    for (const std::string piece : {"one(),", "7 "}) {
        const uint32_t before = heap().bytes_in_use();
        ClearReports();
        auto root = Parse(Repeat(piece, int(kCount)));
        EXPECT_EQ(ReportCount(), 0u);
        EXPECT_EQ(Elements(root), kCount);
        // The sequence yields its last element, so reaching this value means that the evaluation
        // went through the whole list.
        EXPECT_EQ(EvaluateNumber(root.address()), piece == "7 " ? 7.0f : 1.0f);
        DeleteNode(guest(), root.address());
        EXPECT_EQ(heap().bytes_in_use(), before);
    }
}

}  // namespace
