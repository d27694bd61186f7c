// Tagged values in byte streams: sizes, writes and reads by kind, and the
// bounded read used for bytes that came from a peer.

#include "generated/default/ui/tagged_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class TaggedValueTest : public test::GuestFixture {
  protected:
    // Callers pass at most eight bytes, the payload size compared in these tests. Payload bytes
    // not given keep what New left there.
    GuestPtr<TaggedValue> Value(uint8_t kind, std::vector<uint8_t> bytes) {
        GuestPtr<TaggedValue> v = New<TaggedValue>();
        v->kind = kind;
        for (size_t i = 0; i < bytes.size(); ++i) v->value[i] = bytes[i];
        return v;
    }
    static std::vector<uint8_t> Bytes(uint32_t at, size_t n) {
        std::vector<uint8_t> out(n);
        std::memcpy(out.data(), GuestToHost(at), n);
        return out;
    }
};

// A stream is the kind byte followed by the payload, so the sizes are 1 + 1, 1 + 8 and 1 + 0. Each
// kind is written, read back and read again with a bound.
TEST_F(TaggedValueTest, EachKindRoundTripsInItsSize) {
    const std::vector<uint8_t> eight = {1, 2, 3, 4, 0xF5, 0xF6, 0xF7, 0xF8};
    struct Case {
        uint8_t kind;
        uint32_t size;
        std::vector<uint8_t> stream;
    } cases[] = {
        {kTaggedByte, 2, {0, 1}},
        {kTaggedEight, 9, {1, 1, 2, 3, 4, 0xF5, 0xF6, 0xF7, 0xF8}},
        {kTaggedEmpty, 1, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        GuestPtr<TaggedValue> v = Value(c.kind, eight);
        EXPECT_EQ(TaggedValueSize(guest(), v), c.size);
        const uint32_t stream = Alloc(16);
        // The filler makes an overrun visible: the byte just after the value must still be 0xEE.
        std::memset(GuestToHost(stream), 0xEE, 16);
        WriteTaggedValue(guest(), v, stream);
        EXPECT_EQ(Bytes(stream, c.size), c.stream);
        EXPECT_EQ(Load8(stream + c.size), 0xEEu) << "wrote past its size";

        // The target starts with a kind that none of the cases uses and a payload of nines, so
        // leftovers show. Reading a byte value must give 1 followed by seven nines, and an empty
        // value must leave all eight.
        GuestPtr<TaggedValue> back = Value(0x7F, {9, 9, 9, 9, 9, 9, 9, 9});
        EXPECT_EQ(ReadTaggedValue(guest(), back, stream).address(), back.address());
        EXPECT_EQ(back->kind, c.kind);
        std::vector<uint8_t> expected(8, 9);
        if (c.kind == kTaggedByte) expected[0] = 1;
        if (c.kind == kTaggedEight) expected = eight;
        EXPECT_EQ(std::vector<uint8_t>(back->value, back->value + 8), expected);

        // A bound equal to the exact size is enough; the refusals for smaller bounds are tested
        // separately.
        GuestPtr<TaggedValue> bounded = Value(0x7F, {});
        EXPECT_EQ(ReadTaggedValueBounded(guest(), bounded, stream, c.size), 1u);
        EXPECT_EQ(bounded->kind, c.kind);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(TaggedValueTest, AKeyedValueSendsItsKeyBigEndianThenItsByte) {
    GuestPtr<TaggedValue> v = Value(kTaggedEight, {});
    v->SetSubKind(0x12345678);
    v->SetSubValue(0xAB);
    const uint32_t stream = Alloc(16);
    WriteTaggedValue(guest(), v, stream);
    // The key takes payload bytes 0 to 3 with its high byte first, the sub-value takes byte 4, and
    // the last three are still zero from New.
    EXPECT_EQ(Bytes(stream, kTaggedEightSize),
              (std::vector<uint8_t>{1, 0x12, 0x34, 0x56, 0x78, 0xAB, 0, 0, 0}));

    GuestPtr<TaggedValue> back = Value(0x7F, {});
    ReadTaggedValue(guest(), back, stream);
    EXPECT_EQ(back->SubKind(), 0x12345678);
    EXPECT_EQ(back->SubValue(), 0xABu);
    // The key is signed, so a negative number must come back negative.
    back->SetSubKind(-2);
    EXPECT_EQ(back->SubKind(), -2);
    EXPECT_EQ(ReportCount(), 0u);
}

// Size, write and read each add one report, so the count goes 1, 2, 3. Only the kind byte travels:
// the sevens are not written, and the read leaves the target's payload alone.
TEST_F(TaggedValueTest, AnUnknownKindCountsOneByteWritesItsKindAndReports) {
    GuestPtr<TaggedValue> v = Value(3, {7, 7});
    EXPECT_EQ(TaggedValueSize(guest(), v), 1u);
    EXPECT_EQ(ReportCount(), 1u);
    const uint32_t stream = Alloc(4);
    std::memset(GuestToHost(stream), 0xEE, 4);
    WriteTaggedValue(guest(), v, stream);
    EXPECT_EQ(Bytes(stream, 2), (std::vector<uint8_t>{3, 0xEE}));
    EXPECT_EQ(ReportCount(), 2u);
    GuestPtr<TaggedValue> back = Value(0, {1});
    ReadTaggedValue(guest(), back, stream);
    EXPECT_EQ(back->kind, 3u);
    EXPECT_EQ(back->value[0], 1u);
    EXPECT_EQ(ReportCount(), 3u);
}

TEST_F(TaggedValueTest, TheBoundedReadRefusesAPayloadThatDoesNotFit) {
    struct Case {
        uint8_t kind;
        // The full sizes are 9, 2 and 1. A bound of 5 cuts the payload in the middle, 8 is one
        // byte short, 1 covers only the kind, and 0 does not even cover that.
        uint32_t available;
    } cases[] = {{kTaggedEight, 5}, {kTaggedEight, 8}, {kTaggedByte, 1}, {kTaggedEmpty, 0}};
    const uint32_t stream = Alloc(16);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " with " << c.available);
        ClearReports();
        Store8(stream, c.kind);
        // The bytes past the bound do exist in memory, so the refusal has to come from the count
        // and not from the stream's content.
        for (uint32_t i = 1; i < 10; ++i) Store8(stream + i, uint8_t(0x40 + i));
        GuestPtr<TaggedValue> v = Value(kTaggedByte, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
        EXPECT_EQ(ReadTaggedValueBounded(guest(), v, stream, c.available), 0u);
        // A refused read must leave the target whole, kind included, with no partial payload
        // copied.
        EXPECT_EQ(v->kind, kTaggedByte);
        EXPECT_EQ(std::vector<uint8_t>(v->value, v->value + 8),
                  (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
        EXPECT_EQ(ReportCount(), 1u);
    }
}

}  // namespace
