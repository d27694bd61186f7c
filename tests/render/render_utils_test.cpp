/*
 * Checks small render helpers, some called by guest address through CallGuest and some directly as
 * C++ functions. Arrays and output values go through guest memory that the tests allocate, or
 * through the shared values in render_data. The tests do not depend on one another and pin edge
 * cases such as negative numbers, NaN and an index equal to the count.
 */
#include "generated/default/render/render_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "generated/default/core/node_tree_table.h"
#include "generated/default/render/render_data.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class RenderUtilsTest : public test::GuestFixture {};

TEST_F(RenderUtilsTest, SplitDecimalDigitsTruncatesTowardZero) {
    struct Case {
        int32_t value, hundreds, tens, ones;
    };
    // The hundreds are not cut to one digit: 1234 gives 12, 3, 4. For -1234 each part keeps the
    // sign, -12, -3, -4, so the parts still add up to the value.
    const Case cases[] = {
        {305, 3, 0, 5}, {1234, 12, 3, 4}, {-7, 0, 0, -7}, {-1234, -12, -3, -4}, {0, 0, 0, 0}, {99, 0, 9, 9},
    };
    const uint32_t out = Alloc(12);
    GuestPtr<be<int32_t>> ones(out), tens(out + 4), hundreds(out + 8);
    for (const Case& c : cases) {
        // The outputs are passed ones first, the reverse of the order in Case.
        CallGuest(guest(), 0x820dc7e8, c.value, ones.address(), tens.address(), hundreds.address());
        EXPECT_EQ(int32_t(*hundreds), c.hundreds) << c.value;
        EXPECT_EQ(int32_t(*tens), c.tens) << c.value;
        EXPECT_EQ(int32_t(*ones), c.ones) << c.value;
    }
}

TEST_F(RenderUtilsTest, Float4DiffersAtBothEntries) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float a[4], b[4];
        int32_t differs;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, {1, 2, 3, 4}, 0},     {{0.0f, 1, 1, 1}, {-0.0f, 1, 1, 1}, 0},  // -0.0 equals 0.0
        {{1, 2, 3, nan}, {1, 2, 3, nan}, 1},  // a NaN never equals, itself included
        {{nan, 0, 0, 0}, {0, 0, 0, 0}, 1},   {{1, 2, 3, 4}, {1, 2, 3, 5}, 1},  // only the last pair differs
    };
    const uint32_t a = Alloc(16), b = Alloc(16);
    for (uint32_t entry : {0x820e4420u, 0x820dca38u}) {
        for (const Case& c : cases) {
            for (uint32_t i = 0; i < 4; ++i) {
                StoreF32(a + 4 * i, c.a[i]);
                StoreF32(b + 4 * i, c.b[i]);
            }
            EXPECT_EQ(CallGuest<int32_t>(guest(), entry, a, b), c.differs)
                << std::hex << entry << " " << c.a[0] << "," << c.a[3];
        }
    }
}

TEST_F(RenderUtilsTest, PtrArrayAtIsTheCoresAccessor) {
    const uint32_t array = Alloc(8), entries = Alloc(16);
    Store32(array, entries);
    Store32(array + 4, 4);
    // An entry is 4 bytes wide, so index 3 gives entries + 12, the entry's address and not its
    // content.
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x820de800, array, 3u), entries + 12);
    EXPECT_EQ(ReportCount(), 0u);
    CallGuest<uint32_t>(guest(), 0x820de800, array, 4u);
    EXPECT_EQ(ReportCount(), 1u) << "index = count is reported";
}

TEST_F(RenderUtilsTest, SharedTransformStartsAtPresetFiveAndTakesAllFourValues) {
    using render_data::kSharedTransform;
    EXPECT_EQ(LoadF32(kSharedTransform), 1.0f);
    EXPECT_EQ(LoadF32(kSharedTransform + 12), 1.0f);
    const uint32_t v = Alloc(16);
    // Four different values, none equal to the 1.0 checked above, show up a component that was
    // swapped or left alone.
    for (uint32_t i = 0; i < 4; ++i) StoreF32(v + 4 * i, float(i) + 0.5f);
    SetSharedTransformRow0(guest(), GuestPtr<be<float>>(v));
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(LoadF32(kSharedTransform + 4 * i), float(i) + 0.5f);
}

TEST_F(RenderUtilsTest, DigitCellOffsetScalesThirtyTwoUnitCells) {
    // The factor is read from guest data, so only the 32-unit cell is fixed here: 3 cells make 96
    // units and -1 makes -32.
    const float factor = LoadF32(render_data::kDigitCellFactor);
    EXPECT_FLOAT_EQ(DigitCellOffset(guest(), 3), 96.0f * factor);
    EXPECT_FLOAT_EQ(DigitCellOffset(guest(), -1), -32.0f * factor);
}

}  // namespace
