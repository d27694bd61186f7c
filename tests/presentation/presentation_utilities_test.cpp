// The colour packer and the safe normaliser against a single-precision
// reference, and the clock reset.

#include "generated/default/presentation/presentation_utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "generated/default/presentation/controller_data.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class PresentationUtilities : public test::GuestFixture {
  protected:
    // The block holds four floats, so a list may have at most four values; a longer one would
    // write past the 16 bytes.
    GuestPtr<be<float>> Floats(std::initializer_list<float> values) {
        GuestPtr<be<float>> p(Alloc(16));
        uint32_t i = 0;
        for (float v : values) p[i++] = v;
        return p;
    }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The first float above the int32 range, while its negative is exactly the lowest int32.
constexpr float kTwo31 = 2147483648.0f;

// The limits are those of the conversion to int32, not a clamp to 0..255: an alpha of 2^31 fills
// the whole word with 0x7FFFFFFF. For an ordinary colour such as {1, 0, 0, 0}, R is -255, and 0 -
// (-255 << 24) gives 0xFF000000.
TEST_F(PresentationUtilities, PackColorFloat4PutsC0InTheTopByteAndSaturatesEachChannel) {
    struct Case {
        float c[4];
        uint32_t packed;
    };
    // Channel integers: alpha 255*c3, colours -255*c; the word is A - ((R<<16 + G<<8 + B) << 8).
    const Case cases[] = {
        {{1, 1, 1, 1}, 0xFFFFFFFFu},
        {{0, 0, 0, 0}, 0x00000000u},
        {{1, 0, 0, 0}, 0xFF000000u},
        {{0, 1, 0, 0}, 0x00FF0000u},
        {{0, 0, 1, 0}, 0x0000FF00u},
        {{0, 0, 0, 1}, 0x000000FFu},
        {{0.5f, 0.25f, 0, 1}, 0x7F3F00FFu},  // 127.5 and 63.75 truncate toward zero
        // A NaN alpha gives 0x80000000 before the combination.
        {{0, 0, 0, kNaN}, 0x80000000u},
        // A NaN red: R = 0x80000000, shifted out entirely (wraps to 0).
        {{kNaN, 0, 0, 0}, 0x00000000u},
        // Alpha past 2^31 saturates to 0x7FFFFFFF; below -2^31 to 0x80000000.
        {{0, 0, 0, kTwo31}, 0x7FFFFFFFu},
        {{0, 0, 0, -kTwo31}, 0x80000000u},
        // Blue at -2^31/255 products to +2^31 (saturates): 0 - 0x7FFFFFFF*256.
        {{0, 0, -kTwo31, 0}, 0x00000100u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.c[0] << " " << k.c[1] << " " << k.c[2] << " " << k.c[3]);
        EXPECT_EQ(PackColorFloat4(guest(), Floats({k.c[0], k.c[1], k.c[2], k.c[3]})), k.packed);
    }
}

TEST_F(PresentationUtilities, SafeNormalizeVector3MatchesASinglePrecisionReference) {
    struct Case {
        float in[3];
    };
    const Case cases[] = {
        {{3, 0, 4}},
        {{0, 0, 0}},
        {{1e-30f, 0, 0}},
        {{1e30f, 1e30f, 0}},
        {{-2, 5, 0.125f}},
        {{kNaN, 1, 1}},
        {{std::numeric_limits<float>::infinity(), 0, 0}},
        {{0, -0.0f, 7}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.in[0] << " " << k.in[1] << " " << k.in[2]);
        const float x = k.in[0], y = k.in[1], z = k.in[2];
        // The nesting fixes the rounding: y*y is rounded first, then x*x and z*z are fused in.
        // Another order could change the last bit and fail the bitwise check. For 1e30 the square
        // overflows, len is infinite, f is 0 and the result is the zero vector.
        const float len = std::sqrt(std::fmaf(z, z, std::fmaf(x, x, y * y)));
        float want[3] = {0, 0, 0};
        // A length of zero or NaN fails this comparison and keeps the zero vector. That covers
        // 1e-30, whose square underflows to 0, and the vector with a NaN component.
        if (len > 0.0f) {
            const float f = 1.0f / len;
            want[0] = x * f, want[1] = y * f, want[2] = z * f;
        }
        // The function must also work in place. The 5s in a separate output and the 9 in the
        // fourth input show that all four results are really written.
        for (bool aliased : {false, true}) {
            auto in = Floats({x, y, z, 9.0f});
            auto out = aliased ? in : Floats({5, 5, 5, 5});
            SafeNormalizeVector3(guest(), out, in);
            for (int i = 0; i < 3; ++i) {
                const float got = out[i];
                // Bits are compared because NaN never equals itself, as the infinite input needs,
                // and because == would accept 0.0 for the -0.0 that {0, -0.0, 7} must keep.
                EXPECT_EQ(std::memcmp(&got, &want[i], 4), 0) << "component " << i << ": " << got;
            }
            // The fourth component is 1 even when the other three are the zero vector.
            EXPECT_EQ(float(out[3]), 1.0f);
        }
    }
    // The documented points.
    auto v = Floats({3, 0, 4, 0});
    SafeNormalizeVector3(guest(), v, v);
    // The length is 5, so the results are 3/5 and 4/5. Multiplying by a rounded 1/5 may miss them
    // by a last bit, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(float(v[0]), 0.6f);
    EXPECT_EQ(float(v[1]), 0.0f);
    EXPECT_FLOAT_EQ(float(v[2]), 0.8f);
    EXPECT_EQ(float(v[3]), 1.0f);
}

TEST_F(PresentationUtilities, ResetPresentationClockZeroesTheClock) {
    StoreF32(controller_data::kPresentationClock, 12.5f);
    ResetPresentationClock(guest());
    EXPECT_EQ(LoadF32(controller_data::kPresentationClock), 0.0f);
}

}  // namespace
