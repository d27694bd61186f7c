// The input message's wire form and the refusal of malformed messages.

#include "generated/default/app/input_message.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// Pins the byte layout of an input message and the limits on what may be read into or added to
// one. A message is a 9-byte header, holding count, acknowledgement and paused flag, followed by 8
// bytes for each entry. Tests fill a message through its setters, write it to bytes and read it
// back, or pass in bytes whose count and length do not agree. Errors by the calling code raise
// reports, which the last test counts.
class InputMessageTest : public test::GuestFixture {};

TEST_F(InputMessageTest, WireFormIsExactAndReadsBack) {
    InputMessage msg;
    InitInputMessage(msg);
    SetInputMessageAck(msg, 6);
    SetInputMessagePaused(msg, 7);  // any non-zero flag is stored as 1
    // The values have distinct high and low bytes, so swapped byte order shows: 0x0881 must appear
    // as 08 then 81.
    AddInputMessageEntry(guest(), msg, {7, {0x12, 0xFE, 0x0881}});
    AddInputMessageEntry(guest(), msg, {8, {0x00, 0x01, 0x1000}});
    // Two entries give 9 + 2 * 8 = 25 bytes.
    ASSERT_EQ(GetInputMessageSize(msg), 25);
    std::vector<uint8_t> wire(25);
    WriteInputMessage(msg, wire.data());
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x06, 0x01,
                                           0x00, 0x00, 0x00, 0x07, 0x12, 0xFE, 0x08, 0x81, 0x00,
                                           0x00, 0x00, 0x08, 0x00, 0x01, 0x10, 0x00};
    EXPECT_EQ(wire, expected);

    // Not passed through InitInputMessage, so the fields compared below have to come from the
    // read.
    InputMessage back;
    ASSERT_TRUE(ReadInputMessage(back, wire.data(), uint32_t(wire.size())));
    EXPECT_EQ(back.count, 2);
    EXPECT_EQ(GetInputMessageAck(back), 6);
    EXPECT_EQ(IsInputMessagePaused(back), 1);
    EXPECT_EQ(GetInputMessageEntry(guest(), back, 0), (InputEntry{7, {0x12, 0xFE, 0x0881}}));
    EXPECT_EQ(GetInputMessageEntry(guest(), back, 1), (InputEntry{8, {0x00, 0x01, 0x1000}}));
}

// Writes the count high byte first and leaves the rest zero. The total must be at least 4, since
// the four count bytes are stored without a check.
std::vector<uint8_t> HeaderClaiming(uint32_t count, size_t total) {
    std::vector<uint8_t> bytes(total, 0);
    bytes[0] = uint8_t(count >> 24);
    bytes[1] = uint8_t(count >> 16);
    bytes[2] = uint8_t(count >> 8);
    bytes[3] = uint8_t(count);
    return bytes;
}

// The length has to be exactly 9 + 8 * count, so one entry needs 17 bytes and 18 are refused.
// Count 41 is refused even though its 337 bytes do agree.
TEST_F(InputMessageTest, MessagesWhoseCountDisagreesWithTheirLengthAreRefused) {
    struct Case {
        const char* what;
        uint32_t count;
        size_t length;
    };
    const Case cases[] = {
        {"9 bytes claiming 1000 entries", 1000, 9},
        {"count 41 with room for 41", 41, 9 + 8 * 41},
        {"count 3 with bytes for 2", 3, 9 + 8 * 2},
        {"negative count", 0xFFFFFFFFu, 9},
        {"6 bytes", 0, 6},
        {"count 1 with a trailing byte", 1, 9 + 8 + 1},
    };
    for (const Case& c : cases) {
        // Exactly the claimed bytes on the heap, so ASan sees any read past them.
        std::vector<uint8_t> bytes = HeaderClaiming(c.count, c.length);
        bytes.shrink_to_fit();
        InputMessage msg;
        InitInputMessage(msg);
        EXPECT_FALSE(ReadInputMessage(msg, bytes.data(), uint32_t(bytes.size()))) << c.what;
        EXPECT_EQ(msg.count, 0) << c.what;
        // The bytes past the count are zero, so an ack still at -1 shows that a refused message
        // was not partly copied. The count alone could not show this for the 6-byte case, which
        // claims 0.
        EXPECT_EQ(msg.ack, -1) << c.what;
    }
}

// An entry too many is dropped with a report, leaving the count at the maximum. Reading at that
// index, one past the last entry, returns frame -1 with zero input and raises the second report.
TEST_F(InputMessageTest, FullMessageDropsTheEntryAndOutOfRangeGivesTheEmptyEntry) {
    InputMessage msg;
    InitInputMessage(msg);
    for (int32_t i = 0; i < kInputMessageMaxEntries; ++i) AddInputMessageEntry(guest(), msg, {i, {1, 2, 3}});
    ClearReports();
    AddInputMessageEntry(guest(), msg, {99, {1, 2, 3}});
    EXPECT_EQ(msg.count, kInputMessageMaxEntries);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(GetInputMessageEntry(guest(), msg, kInputMessageMaxEntries), (InputEntry{-1, {0, 0, 0}}));
    EXPECT_EQ(ReportCount(), 2u);
}

}  // namespace
