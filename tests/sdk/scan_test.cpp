/*
 * Checks formatted scanning of guest strings by calling Sscanf with input, format and destinations
 * that all live in guest memory. The destinations are filled with a marker beforehand, so a test
 * can see which bytes were written as well as their values. The cases cover the conversions and
 * their return values, the width each length modifier stores, the end of the passed destinations,
 * and a round trip of floats through Snprintf.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <limits>
#include <string>
#include <vector>

#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/sdk/crt/crt_scan.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title::crt;

class GuestScan : public test::GuestFixture {
  protected:
    // Four 8-byte destinations preset to a marker, so untouched ones show.
    static constexpr uint32_t kMarker = 0xA5A5A5A5;
    // Destinations lie 8 bytes apart, enough for a double, so that a store wider than intended
    // shows up in the bytes behind it.
    uint32_t Slots() {
        uint32_t slots = Alloc(32);
        for (uint32_t i = 0; i < 8; ++i) Store32(slots + 4 * i, kMarker);
        return slots;
    }
    uint32_t T(const std::string& s) { return GuestText(s); }
};

TEST_F(GuestScan, ConversionsStoreWhatTheFormatAsksFor) {
    struct Case {
        const char* format;
        const char* input;
        int32_t result;
        std::vector<uint32_t> words;  // the first words of the destinations, 8 bytes apart
    };
    const uint32_t m = kMarker;
    // The result is the number of values stored. It is 0 when the input does not match the first
    // conversion, and -1 when the input ends before it, as with the empty or blank strings.
    // Skipped fields are not counted: "%*d %d" on "5 6" stores 6 and returns 1.
    const Case cases[] = {
        {"%d", "42", 1, {42, m}},
        {"%d", "  -7 rest", 1, {uint32_t(-7), m}},
        {"%i", "0x1F", 1, {31, m}},
        {"%i", "017", 1, {15, m}},
        {"%x", "ff", 1, {255, m}},
        {"%u", "4000000000", 1, {4000000000u, m}},
        {"%2d", "1234", 1, {12, m}},
        {"%d,%d", "1,2", 2, {1, 2}},
        {"%d,%d", "1;2", 1, {1, m}},
        {"%*d %d", "5 6", 1, {6, m}},
        {"%d", "abc", 0, {m, m}},
        {"%d", "", -1, {m, m}},
        {"%d", "   ", -1, {m, m}},
        {"%f", "1.5", 1, {std::bit_cast<uint32_t>(1.5f), m}},
        {"%f", "-2.5e-3", 1, {std::bit_cast<uint32_t>(-2.5e-3f), m}},
        {"%f %f %f %f", "1 2", 2, {std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(2.0f), m, m}},
        {"%f", "1e999", 1, {std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity()), m}},
        {"%f", "x1", 0, {m, m}},
        {"%%%d", "%9", 1, {9, m}},
        {"%q", "1", 0, {m, m}},
    };
    for (const Case& c : cases) {
        uint32_t slots = Slots();
        // Four destinations are passed whatever the format asks for; those it does not use must
        // keep the marker.
        int32_t r = Sscanf(guest(), T(c.input), T(c.format), slots, slots + 8, slots + 16, slots + 24);
        EXPECT_EQ(r, c.result) << c.format << " on \"" << c.input << "\"";
        for (size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(Load32(slots + 8 * uint32_t(i)), c.words[i])
                << c.format << " on \"" << c.input << "\" #" << i;
        }
    }
}

TEST_F(GuestScan, LengthsChooseTheStoredWidth) {
    uint32_t slots = Slots();
    EXPECT_EQ(Sscanf(guest(), T("0.1 -1 300"), T("%lf %hhd %hd"), slots, slots + 8, slots + 16), 3);
    // The comparison is with the double 0.1, so a value that had passed through a float on the way
    // would fail.
    EXPECT_EQ(LoadF64(slots), 0.1);
    EXPECT_EQ(Load8(slots + 8), 0xFF);
    EXPECT_EQ(Load8(slots + 9), 0xA5) << "one byte only";
    EXPECT_EQ(Load16(slots + 16), 300);
    EXPECT_EQ(Load16(slots + 18), 0xA5A5) << "two bytes only";
}

TEST_F(GuestScan, NothingIsStoredPastThePassedDestinations) {
    uint32_t slots = Slots();
    // Three conversions and three numbers, but one destination: the scan stops after the first
    // store and counts 1.
    EXPECT_EQ(Sscanf(guest(), T("1 2 3"), T("%d %d %d"), slots), 1);
    EXPECT_EQ(Load32(slots), 1u);
    EXPECT_EQ(Load32(slots + 8), kMarker);
    EXPECT_EQ(Sscanf(guest(), T("1"), T("%d"), 0u), 0) << "a null destination ends the scan";
}

TEST_F(GuestScan, NinePrintedDigitsReadBackToTheSameFloat) {
    // The list includes the smallest normal and the largest float, a denormal, and 16777217, which
    // a float cannot hold and rounds to 16777216.
    const float values[] = {0.1f, 1.0f / 3.0f, -123456.789f, FLT_MIN, FLT_MAX, 1e-45f, 16777217.0f};
    uint32_t text = Alloc(64);
    uint32_t out = Alloc(4);
    for (float v : values) {
        // Nine significant digits are enough to tell any two floats apart, so the text must lead
        // back to the same bits.
        Snprintf(guest(), text, 64, T("%.9g"), double(v));
        ASSERT_EQ(Sscanf(guest(), text, T("%f"), out), 1) << tern::memory::ReadGuestString(text);
        EXPECT_EQ(std::bit_cast<uint32_t>(LoadF32(out)), std::bit_cast<uint32_t>(v))
            << tern::memory::ReadGuestString(text);
    }
}

}  // namespace
