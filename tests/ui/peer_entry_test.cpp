/*
 * Checks the byte form that a PeerEntry takes in a guest memory block, in both directions.
 * MapEntryKindCode gives the length for the entry's kind, CopyEntryByKind writes the kind byte and
 * the payload, and CopyEntryText reads such a block back into another entry. The fixture zeroes
 * each entry before filling it, so bytes that were not set are known, and ReportCount tells
 * whether a kind was reported.
 */
#include "generated/default/ui/peer_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class PeerEntryTest : public test::GuestFixture {
  protected:
    GuestPtr<PeerEntry> Entry(uint8_t kind, int32_t sub_kind, uint8_t value) {
        auto entry = New<PeerEntry>();
        std::memset(GuestToHost(entry.address()), 0, sizeof(PeerEntry));
        entry->kind = kind;
        entry->sub_kind = sub_kind;
        entry->value = value;
        return entry;
    }
    std::vector<uint8_t> Bytes(uint32_t block, uint32_t size) {
        const auto* p = static_cast<const uint8_t*>(GuestToHost(block));
        return {p, p + size};
    }
};

TEST_F(PeerEntryTest, EachKindWritesItsPayloadAndReadsItBack) {
    struct Case {
        uint8_t kind;
        std::vector<uint8_t> bytes;
    };
    // Of sub_kind 0x12345678, kind 0 writes only the high byte 0x12, 2 bytes in all. Kind 1 writes
    // all four bytes high byte first, then value 0xAB and three zeros, 9 in all.
    for (const Case& c :
         {Case{0, {0, 0x12}}, Case{1, {1, 0x12, 0x34, 0x56, 0x78, 0xAB, 0, 0, 0}}, Case{2, {2}}}) {
        SCOPED_TRACE(int(c.kind));
        GuestPtr<PeerEntry> entry = Entry(c.kind, 0x12345678, 0xAB);
        const uint32_t size = MapEntryKindCode(guest(), entry);
        ASSERT_EQ(size, c.bytes.size());
        const uint32_t block = Alloc(16);
        std::memset(GuestToHost(block), 0xEE, 16);
        CopyEntryByKind(guest(), entry, block);
        EXPECT_EQ(Bytes(block, size), c.bytes);
        EXPECT_EQ(Load8(block + size), 0xEE) << "nothing past the serialised form";

        // Kind 9 is none of the cases, so a kind that was not read back would show.
        GuestPtr<PeerEntry> back = Entry(9, 0, 0);
        CopyEntryText(guest(), back, block);
        EXPECT_EQ(back->kind, c.kind);
        EXPECT_EQ(Bytes(back.address(), size - 1), std::vector<uint8_t>(c.bytes.begin() + 1, c.bytes.end()));
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(PeerEntryTest, AnUnknownKindIsReportedAndCountsOneByte) {
    GuestPtr<PeerEntry> entry = Entry(7, 1, 1);
    EXPECT_EQ(MapEntryKindCode(guest(), entry), 1u);
    EXPECT_EQ(ReportCount(), 1u);
    const uint32_t block = Alloc(16);
    CopyEntryByKind(guest(), entry, block);
    EXPECT_EQ(Bytes(block, 2), (std::vector<uint8_t>{7, 0}));
}

}  // namespace
