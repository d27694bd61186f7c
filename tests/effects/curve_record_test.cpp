/*
 * Checks range records, whose result is outScale x curve(inScale x x + inOffset) + outOffset. A
 * record is set up by InitRangeRecord, filled by hand or by ParseRangeRecord, and then evaluated
 * or inspected. The values array holds outScale, outOffset, inScale and inOffset in that order,
 * whereas the text gives the outer offset last.
 */
#include "generated/default/effects/curve_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "generated/default/effects/expression_functions.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class CurveRecordTest : public test::GuestFixture {
  protected:
    GuestPtr<RangeRecord> Fresh() {
        auto r = New<RangeRecord>();
        InitRangeRecord(guest(), r);
        return r;
    }
};

TEST_F(CurveRecordTest, AFreshRecordIsOneEverywhereAndScalesAreFused) {
    auto r = Fresh();
    EXPECT_EQ(uint32_t(r->evaluator), ExprConstOneAddress());
    // The constant curve ignores its input, so even NaN must not reach the result.
    for (float x : {0.0f, -5.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(EvaluateRange(guest(), r, x), 1.0f) << x;
    }
    r->values[0] = 3.0f;
    r->values[1] = 0.5f;
    EXPECT_EQ(EvaluateRange(guest(), r, 17.0f), 3.5f);
    EXPECT_EQ(EvaluateRange(guest(), r, -2.0f), 3.5f);

    // A shaping curve sees inScale x x + inOffset.
    r->evaluator = GuestAddressOf<&CurveSquare>();
    r->values[0] = 1.0f;
    r->values[1] = 0.0f;
    r->values[2] = 2.0f;
    r->values[3] = 1.0f;
    // 2 x 1.5 + 1 is 4, and its square is 16.
    EXPECT_EQ(EvaluateRange(guest(), r, 1.5f), 16.0f);
}

TEST_F(CurveRecordTest, TextFormsFillWhatTheyReachAndReportTheRest) {
    constexpr float kOld = 7.0f;
    struct Case {
        std::string text;
        uint32_t evaluator;  // 0: ExprConstOne
        float outScale, inScale, inOffset, outOffset;
        bool reported;
    };
    // Longer than the name limit, to show that the numbers after an overlong name are still read.
    const std::string seventy(70, 'q');
    // Parsing goes left to right and stops at the first mismatch. In "range(2, step(3 4)5" the
    // comma after 3 is absent, so inScale becomes 3, both offsets keep 7 and a report is made. An
    // unknown name alone selects the constant curve without a report.
    const Case cases[] = {
        {"range(2.5, square(3,0.25)-1", GuestAddressOf<&CurveSquare>(), 2.5f, 3.0f, 0.25f, -1.0f, false},
        {"range(2, sine", GuestAddressOf<&CurveSine>(), 2.0f, kOld, kOld, kOld, true},
        {"range(2, nothing(3,4)5", 0, 2.0f, 3.0f, 4.0f, 5.0f, false},
        {"range(4, " + seventy + "(1,2)3", 0, 4.0f, 1.0f, 2.0f, 3.0f, false},
        {"curve(2, sine(1,2)3", 0, kOld, kOld, kOld, kOld, true},
        {"range(2 sine", 0, 2.0f, kOld, kOld, kOld, true},
        {"range(2, step(3 4)5", GuestAddressOf<&CurveStep>(), 2.0f, 3.0f, kOld, kOld, true},
        {"range(2,", 0, 2.0f, kOld, kOld, kOld, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = Fresh();
        // Filled with 7 first, so a field the parser never reached can be recognised.
        for (int i = 0; i < 4; ++i) r->values[i] = kOld;
        ClearReports();
        ParseRangeRecord(guest(), r, GuestPtr<char>(GuestText(c.text)));
        EXPECT_EQ(uint32_t(r->evaluator), c.evaluator ? c.evaluator : ExprConstOneAddress());
        EXPECT_EQ(float(r->values[0]), c.outScale);
        EXPECT_EQ(float(r->values[1]), c.outOffset);
        EXPECT_EQ(float(r->values[2]), c.inScale);
        EXPECT_EQ(float(r->values[3]), c.inOffset);
        EXPECT_EQ(ReportCount() != 0, c.reported);
    }
}

TEST_F(CurveRecordTest, ANameCutTo63CharactersIsLookedUpCut) {
    // The first 63 characters name no curve; the cut name is what is compared,
    // so a long name that begins like a curve does not pick that curve.
    auto r = Fresh();
    // "sine" and 60 more letters make 64, one over the limit.
    ParseRangeRecord(guest(), r,
                     GuestPtr<char>(GuestText("range(1, sine" + std::string(60, 'x') + "(1,0)0")));
    EXPECT_EQ(uint32_t(r->evaluator), ExprConstOneAddress());
}

}  // namespace
