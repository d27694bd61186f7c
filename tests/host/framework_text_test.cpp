// The framework's small text rules: integer flag texts, the entry
// executable's path, and the restart hand-off value.

#include <gtest/gtest.h>

#include <climits>

#include "src/host_restart.h"
#include "ternglue/share/ternglue/tern_app.h"

namespace {

// A number out of range gives 0, not the nearest limit, and so does -2147483648 although it fits
// an int32_t. A trailing h marks hex as 0x does, so 10h is 16.
TEST(FrameworkInteger, ReadsSignsHexAndStopsAtTheFirstNonDigit) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"2", 2},
        {"0x10", 16},
        {"10h", 16},
        {"-1", -1},
        {"-0x10", -16},
        {"abc", 0},
        {"3x", 3},
        {"", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", 0},
        {"-2147483648", 0},
        {"99999999999", 0},
        {"0xZZ", 0},
        {"--5", 5},
    };
    for (const Case& c : cases) EXPECT_EQ(tern::ParseFrameworkInteger(c.text), c.value) << c.text;
}

// GAME: in capitals is not dropped as game: is, yet the backslash after it still turns.
TEST(EntryPath, DropsTheDevicePrefixAndTurnsBackslashes) {
    EXPECT_EQ(tern::EntryRelativePath("game:\\default.xex"), "default.xex");
    EXPECT_EQ(tern::EntryRelativePath("d:\\sub\\default.xex"), "sub/default.xex");
    EXPECT_EQ(tern::EntryRelativePath("x:"), "x:");
    EXPECT_EQ(tern::EntryRelativePath("a\\b"), "a/b");
    EXPECT_EQ(tern::EntryRelativePath("GAME:\\x"), "GAME:/x");
}

TEST(RestartHandoff, OnlyAWhollyDecimalNonZeroValueIsAHandle) {
    EXPECT_EQ(kel_restart::ParseHandoffHandle("42"), 42ul);
    // Zero means no handle. A bare strtoul would accept "-3", " 7" and the leading digits of
    // "12x", so these rows hold the parser to a stricter rule; the last text is too large for 64
    // bits.
    for (const char* text : {"", "0", "12x", "-3", " 7", "7 ", "99999999999999999999999"}) {
        EXPECT_EQ(kel_restart::ParseHandoffHandle(text), 0ul) << text;
    }
}

}  // namespace
