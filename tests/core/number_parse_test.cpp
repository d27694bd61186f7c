/*
 * Checks the parsers that turn text into two- or four-component vectors and into truth values.
 * Each vector test lists rows of input text, expected components and expected report count, and
 * hands them with a parser to Check, which calls Run once per row. Run prefills the guest output
 * with 9s, so components that a parser leaves alone stay recognisable. The truth-value test calls
 * ParseBool directly and then once more through its guest address.
 */
#include "generated/default/core/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "generated/default/title_function.h"
#include "tests/core/math_test_util.h"

namespace {

using namespace title;
using V4 = std::array<float, 4>;

struct Case {
    const char* text;
    V4 expected;
    size_t reports;
};

class NumberParse : public test::MathFixture {
  protected:
    // n is how many components the parser may write. The ones from n up must still hold 9, so a
    // two-component parser that stored a third would fail here.
    V4 Run(void (*parse)(Guest&, FloatPtr, TextPtr), const std::string& text, int n) {
        auto out = Vec({9, 9, 9, 9});
        parse(guest(), out, TextPtr(GuestText(text)));
        V4 v = Get4(out);
        for (int i = n; i < 4; ++i) EXPECT_EQ(v[i], 9.0f) << "wrote past component " << n;
        return v;
    }

    template <size_t N>
    void Check(void (*parse)(Guest&, FloatPtr, TextPtr), const Case (&cases)[N], int n);
};

template <size_t N>
void NumberParse::Check(void (*parse)(Guest&, FloatPtr, TextPtr), const Case (&cases)[N], int n) {
    for (const Case& c : cases) {
        // Reports add up across calls; without this a row would also count those of the rows
        // before it.
        ClearReports();
        EXPECT_EQ(Run(parse, c.text, n), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(ReportCount(), c.reports) << '"' << c.text << '"';
    }
}

TEST_F(NumberParse, Vector4) {
    // Components missing at the end of the text keep the defaults 0, 0, 0, 1, so "1 2" gives 1, 2,
    // 0, 1 without a report. A component whose scan stops at a letter becomes 0 instead, even the
    // last one. A fifth number is left over and adds one report.
    const Case cases[] = {
        {"", {0, 0, 0, 1}, 0},
        {" \t, ", {0, 0, 0, 1}, 0},
        {"1 2", {1, 2, 0, 1}, 0},
        {"  1,2\t3 4  ", {1, 2, 3, 4}, 0},
        {"-1.5 +2e2 3E-1 .25", {-1.5f, 200, 0.3f, 0.25f}, 0},
        {"1 2 3 4 5", {1, 2, 3, 4}, 1},
        {"1x 2", {1, 0, 0, 0}, 4},  // the letter stops the scan: every later step reports
        {"1 2x", {1, 2, 0, 0}, 3},
        {"1-2", {1, 0, 0, 1}, 0},  // "1-2" is one run of number characters
        {"abc", {0, 0, 0, 0}, 4},
    };
    Check(ParseVector4, cases, 4);
}

TEST_F(NumberParse, Vector4Alt) {
    // Here the defaults are 1, 0, 0, 0, and they apply without a report only when the text holds
    // no number. After "5" three components are missing, which makes three reports.
    const Case cases[] = {
        {"", {1, 0, 0, 0}, 0},
        {"  ", {1, 0, 0, 0}, 0},
        {"5", {5, 0, 0, 0}, 3},
        {"1 2 3 4", {1, 2, 3, 4}, 0},
        {"1 2 3 4 ", {1, 2, 3, 4}, 0},
        {"1 2 3 4 5", {1, 2, 3, 4}, 1},
        {"0.5,0.5,0.5,-0.5", {0.5f, 0.5f, 0.5f, -0.5f}, 0},
    };
    Check(ParseVector4Alt, cases, 4);
}

TEST_F(NumberParse, Vector2) {
    // The third and fourth expected values are the prefill, not parser output.
    const Case cases[] = {
        {"", {0, 0, 9, 9}, 1},    {"7", {7, 0, 9, 9}, 0},     {" 7 ", {7, 0, 9, 9}, 0},
        {"1 2", {1, 2, 9, 9}, 0}, {"1 2 3", {1, 2, 9, 9}, 1}, {"1x2", {1, 0, 9, 9}, 2},
    };
    Check(ParseVector2, cases, 2);
}

TEST_F(NumberParse, ReportsCarryTheWholeInputText) {
    Run(ParseVector4, "1 2 3 4 5", 4);
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_NE(reports()[0].text.find("1 2 3 4 5"), std::string::npos) << reports()[0].text;
}

TEST_F(NumberParse, Bool) {
    // Only the start has to match "true", so "truest" counts and "tru" does not. Otherwise a
    // leading non-zero number counts: 4294967296 is 2 to the 32nd, whose low 32 bits are all 0,
    // yet the result must be 1.
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"true", 1},  {"TRUE", 1},  {"TrUe", 1}, {"truest", 1}, {"tru", 0},
        {"false", 0}, {"", 0},      {"1", 1},    {"-3", 1},     {"0", 0},
        {"000", 0},   {"12abc", 1}, {"0abc", 0}, {"yes", 0},    {"4294967296", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseBool(guest(), TextPtr(GuestText(c.text))), c.expected) << '"' << c.text << '"';
    }
    // The registered entry.
    EXPECT_EQ(CallGuest<int32_t>(guest(), 0x820ef6b0, TextPtr(GuestText("True"))), 1);
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
