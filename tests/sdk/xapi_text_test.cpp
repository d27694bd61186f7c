/*
 * Checks the conversion of UTF-8 bytes in guest memory to 16-bit units: a table of inputs is
 * compared with the unit count the call returns, where 0 stands for failure. One more conversion
 * then reads the written units back from guest memory.
 */
#include "generated/default/sdk/xapi/xapi_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/guest_fixture.h"

namespace {

using title::xapi::kCodePageUtf8;
using title::xapi::MultiByteToWideChar;

class XapiTextTest : public test::GuestFixture {};

TEST_F(XapiTextTest, Utf8ConversionAnswersUnitsOrZero) {
    struct Case {
        const char* what;
        uint32_t code_page;
        std::string text;
        int32_t bytes;  // -1: through the terminator
        int32_t room;
        int32_t expected;
    };
    // The size query passes room 0 and still gets 2, since a four-byte sequence needs a surrogate
    // pair. With room 2, the three units of "abc" do not fit and the answer is 0, not a partial
    // count.
    const Case cases[] = {
        {"ascii", kCodePageUtf8, "abc", 3, 8, 3},
        {"through the terminator", kCodePageUtf8, "abc", -1, 8, 4},
        {"size query", kCodePageUtf8, "\xF0\x9F\x8F\x80", 4, 0, 2},
        {"exactly enough room", kCodePageUtf8, "\xE2\x82\xAC\xE2\x82\xAC", 6, 2, 2},
        {"too little room", kCodePageUtf8, "abc", 3, 2, 0},
        {"stray continuation byte", kCodePageUtf8, "a\x80", 2, 8, 0},
        {"cut sequence", kCodePageUtf8, "\xE2\x82\xAC", 2, 8, 0},
        {"overlong form", kCodePageUtf8, "\xC1\xBF", 2, 8, 0},
        {"above U+10FFFF", kCodePageUtf8, "\xF4\x90\x80\x80", 4, 8, 0},
        {"another code page", 1252, "abc", 3, 8, 0},
    };
    for (const Case& c : cases) {
        const uint32_t in = GuestText(c.text);
        const uint32_t out = Alloc(32);
        EXPECT_EQ(MultiByteToWideChar(c.code_page, 0, in, c.bytes, out, c.room), c.expected) << c.what;
    }
    const uint32_t out = Alloc(8);
    ASSERT_EQ(MultiByteToWideChar(kCodePageUtf8, 0, GuestText("\xE2\x82\xAC!"), 4, out, 4), 2);
    EXPECT_EQ(Load16(out), 0x20AC) << "big-endian units";
    EXPECT_EQ(Load16(out + 2), u'!');
}

}  // namespace
