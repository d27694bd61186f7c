// Small shared routines of the application core.

#include "generated/default/app/shared_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "generated/default/app/title_app.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// Checks the string, base-destructor and word helpers by running them on objects in guest memory
// and then reading back that memory, the heap's block sizes and the report count.
class SharedHelpersTest : public test::GuestFixture {};

TEST_F(SharedHelpersTest, StringsFromCharsTakeAtMostTheGivenLength) {
    struct Case {
        const char* text;
        int32_t max;
        std::string expected;
    };
    // A maximum of -1 takes the whole text and 3 cuts "Forward" to "For"; a maximum of 0 and an
    // empty text both give length 0.
    const Case cases[] = {{"Forward", -1, "Forward"}, {"Forward", 3, "For"}, {"", -1, ""}, {"Guard", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto s = New<GameString>();
        s->chars = 0x12345678u;  // garbage the constructor must not free
        EXPECT_EQ(InitStringFromChars(guest(), s, GuestPtr<char>(GuestText(c.text)), c.max).address(),
                  s.address());
        EXPECT_EQ(std::string(s->chars.get()), c.expected);
        EXPECT_EQ(uint32_t(s->length), c.expected.size());
        // Comparing text alone would accept any pointer to a zero byte, so the empty cases also
        // check for the sentinel's address.
        if (c.expected.empty()) {
            EXPECT_EQ(s->chars.address(), kEmptyStringSentinel);
        }
        ReleaseGameString(guest(), s);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(SharedHelpersTest, TheBaseDestructorRestoresTheBaseTableAndFreesOnlyWithBitZero) {
    const uint32_t object = Alloc(16);
    Store32(object, 0x8200ddd4);
    EXPECT_EQ(DeleteTitleAppBase(guest(), object, 0), object);
    EXPECT_EQ(Load32(object), kTitleAppBaseVtable);
    // Flag 0 must leave the block allocated, because the same object is passed again with flag 1.
    EXPECT_NE(heap().BlockSize(object), 0u);
    EXPECT_EQ(DeleteTitleAppBase(guest(), object, 1), object);
    EXPECT_EQ(heap().BlockSize(object), 0u);
}

TEST_F(SharedHelpersTest, ArrayWordAndFlagWord) {
    const uint32_t words = Alloc(12);
    // Index 2 counts four-byte words, so the value goes to byte offset 8.
    Store32(words + 8, 0xCAFE);
    EXPECT_EQ(GetArrayWord(guest(), words, 2), 0xCAFEu);
    SetFlagWord2(guest(), words);
    EXPECT_EQ(Load32(words), 2u);
    SetFlagWord2(guest(), 0);  // no record: nothing written
}

}  // namespace
