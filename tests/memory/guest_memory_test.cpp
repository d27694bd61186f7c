/*
 * Checks the guest memory layer from single bytes up to the heap. The scalar, record and text
 * tests write through one view and read through another, such as a typed store followed by raw
 * bytes at base(), so a byte order mistake cannot cancel itself out. The heap tests build their
 * own GuestHeap at a fixed address and size, which lets them predict addresses, exhaustion and
 * merging.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>

#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_ptr.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"
#include "tests/support/guest_fixture.h"

namespace {

class GuestMemory : public test::GuestFixture {};

TEST_F(GuestMemory, ValuesAreStoredBigEndian) {
    uint32_t a = Alloc(32);
    Store32(a, 0x11223344);
    // The most significant byte sits at the lowest address; a little-endian store would put 0x44
    // here.
    EXPECT_EQ(base()[a], 0x11);
    EXPECT_EQ(base()[a + 3], 0x44);
    Store16(a + 4, 0xA1B2);
    EXPECT_EQ(base()[a + 4], 0xA1);
    Store64(a + 8, 0x0102030405060708ull);
    EXPECT_EQ(base()[a + 8], 0x01);
    EXPECT_EQ(Load64(a + 8), 0x0102030405060708ull);
    StoreF32(a + 16, 1.0f);
    // Reading the float back as an integer shows that its bit pattern is stored in the same byte
    // order as integers.
    EXPECT_EQ(Load32(a + 16), 0x3F800000u);
    StoreF64(a + 24, -2.0);
    EXPECT_EQ(Load64(a + 24), 0xC000000000000000ull);
    EXPECT_EQ(LoadF64(a + 24), -2.0);
}

TEST_F(GuestMemory, HighAddressesSitPastTheShift) {
    ASSERT_TRUE(memory().Commit(0xE0000000, 0x2000));
    Store32(0xE0000000, 0xCAFEF00D);
    // Guest address 0xE0000000 is found 0x1000 bytes further into the host mapping than its own
    // value.
    EXPECT_EQ(LoadBE<uint32_t>(base() + 0xE0000000ull + 0x1000), 0xCAFEF00Du);
    // The way back has to undo the shift, or this would give 0xE0001010. The next line checks an
    // address in the lower range.
    EXPECT_EQ(memory().GuestAddressOf(memory().Translate(0xE0000010)), 0xE0000010u);
    EXPECT_EQ(memory().GuestAddressOf(memory().Translate(0x40000010)), 0x40000010u);
}

TEST_F(GuestMemory, NullGuardCannotBeCommitted) {
    EXPECT_FALSE(memory().Commit(0, 0x1000));
    // This range runs from 0xFFF0 to 0x1000F, across the 64 KB line. It is refused as a whole, not
    // cut down to its upper part.
    EXPECT_FALSE(memory().Commit(0xFFF0, 0x20));
}

TEST_F(GuestMemory, NullGuestPointerFaults) {
    // The child starts the program again rather than forking a process that
    // may hold other threads' locks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            volatile uint32_t v = Load32(0);
            (void)v;
        },
        "");
}

struct Record {
    be<uint32_t> id;
    be<float> speed;
    GuestPtr<Record> next;
    be<uint16_t> flags;
    uint8_t pad[2];
};
// The test reads fields by raw offsets 4, 8 and 12, so the layout is pinned here. The guest
// pointer takes four bytes, and pad fills the record to 16.
static_assert(sizeof(Record) == 16);
static_assert(offsetof(Record, next) == 8);

TEST_F(GuestMemory, RecordsOfBigEndianFields) {
    auto a = New<Record>();
    auto b = New<Record>();
    a->id = 7;
    a->speed = 2.5f;
    a->next = b.address();
    b->id = 9;
    // A compound assignment has to decode the field, apply the operator and store it big-endian
    // again.
    a->flags |= 0x8001;
    EXPECT_EQ(a->next->id, 9u);
    EXPECT_EQ(Load32(a.address()), 7u);
    EXPECT_EQ(LoadF32(a.address() + 4), 2.5f);
    EXPECT_EQ(Load16(a.address() + 12), 0x8001u);
    // At gives the guest address of the field itself, not of the record it points to.
    EXPECT_EQ(a.At(&Record::next).address(), a.address() + 8);
    // Pointer arithmetic counts in whole records, so adding 1 moves 16 bytes.
    EXPECT_EQ((a + 1).address(), a.address() + 16);
    EXPECT_FALSE(GuestPtr<Record>(0u));
    EXPECT_EQ(GuestPtr<Record>(0u).get(), nullptr);
}

TEST_F(GuestMemory, WideTextIsBigEndianUtf16) {
    uint32_t a = Alloc(64);
    tern::memory::WriteGuestWide(a, u"Hé€", 16);
    EXPECT_EQ(base()[a], 0x00);
    EXPECT_EQ(base()[a + 1], 'H');
    EXPECT_EQ(base()[a + 4], 0x20);  // U+20AC high byte first
    EXPECT_EQ(base()[a + 5], 0xAC);
    EXPECT_EQ(tern::memory::ReadGuestWide(a), u"Hé€");
    // The length counts UTF-16 units without the terminator: three here, in six bytes.
    EXPECT_EQ(tern::memory::GuestWideLength(a), 3u);
}

TEST_F(GuestMemory, TextWritesAreCutToCapacity) {
    uint32_t a = Alloc(16);
    // A marker in the first byte past the four-byte buffer, to catch an overrun.
    Store8(a + 4, 0x7F);
    // Capacity includes the terminator, so 4 leaves room for three characters.
    EXPECT_EQ(tern::memory::WriteGuestString(a, "abcdef", 4), 3u);
    EXPECT_EQ(tern::memory::ReadGuestString(a), "abc");
    EXPECT_EQ(Load8(a + 4), 0x7F) << "nothing past the buffer";
    // Wide capacity counts units, not bytes. Two units and a terminator fill six bytes and
    // overwrite the marker, which is why it is checked before this.
    EXPECT_EQ(tern::memory::WriteGuestWide(a, u"abcdef", 3), 2u);
    EXPECT_EQ(tern::memory::ReadGuestWide(a), u"ab");
    EXPECT_EQ(tern::memory::WriteGuestString(a, "x", 0), 0u);
}

TEST(Utf, RoundTripsAndReplacesMalformedInput) {
    // The last character lies above U+FFFF, so it has to survive as a surrogate pair in UTF-16.
    EXPECT_EQ(tern::text::Utf16ToUtf8(tern::text::Utf8ToUtf16("a\xC3\xA9\xF0\x9F\x8F\x80")),
              "a\xC3\xA9\xF0\x9F\x8F\x80");
    // The literal is split because a hex escape would otherwise take in the following a as another
    // digit.
    EXPECT_EQ(tern::text::Utf8ToUtf16("\xFF"
                                      "a"),
              u"\uFFFDa");
    // A three-byte sequence cut after two bytes gives one replacement character per byte left.
    EXPECT_EQ(tern::text::Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");
    EXPECT_EQ(tern::text::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST_F(GuestMemory, HeapBlocksAreAlignedZeroedAndReused) {
    tern::memory::GuestHeap h(memory(), 0x50000000, 0x10000);
    uint32_t a = h.Alloc(10);
    uint32_t b = h.Alloc(100, 64);
    EXPECT_EQ(a % 16, 0u);
    EXPECT_EQ(b % 64, 0u);
    EXPECT_EQ(h.BlockSize(a), 16u);
    // Dirties the block so that the zero read after it is reused proves the heap cleared it.
    Store32(a, 0xFFFFFFFF);
    EXPECT_TRUE(h.Free(a));
    EXPECT_FALSE(h.Free(a)) << "double free is refused";
    EXPECT_FALSE(h.Free(a + 4));
    uint32_t c = h.Alloc(10);
    EXPECT_EQ(c, a);
    EXPECT_EQ(Load32(c), 0u);
    EXPECT_EQ(h.Alloc(0x20000), 0u) << "exhausted";
    EXPECT_TRUE(h.Free(b));
    EXPECT_TRUE(h.Free(c));
    EXPECT_EQ(h.bytes_in_use(), 0u);
    // Both blocks together took more than 16 bytes, so the space behind them could not hold this
    // request without merging.
    EXPECT_NE(h.Alloc(0x10000 - 16), 0u) << "freed blocks merged back into one";
}

// Random allocations and frees of mixed sizes and alignments over heaps from
// one block's room to many: no two live blocks overlap, every block is
// aligned, zeroed and at least its size, frees of anything but a live block's
// start are refused, and once all is freed the whole range is one block again.
TEST_F(GuestMemory, HeapKeepsBlocksApartAndRefusesWhatIsNotABlock) {
    for (uint32_t size : {0x10u, 0x70u, 0x1000u, 0x40000u}) {
        SCOPED_TRACE(size);
        tern::memory::GuestHeap h(memory(), 0x50000000, size);
        // Seeding with the size makes a failing run repeatable.
        std::mt19937 rng(size);
        std::map<uint32_t, uint32_t> live;  // address -> block size
        for (int step = 0; step < 4000; ++step) {
            // Slightly more allocations than frees are drawn, so the heap tends to fill up; a
            // request that finds no room returns 0 and is skipped.
            if (live.empty() || rng() % 100 < 55) {
                const uint32_t want = rng() % 4 == 0 ? rng() % 3000 : rng() % 200;
                // Mostly 16; one draw in eight picks among 16, 32, 64 and 128.
                const uint32_t align = 16u << (rng() % 8 == 0 ? rng() % 4 : 0);
                const uint32_t a = h.Alloc(want, align);
                if (a == 0) continue;
                ASSERT_EQ(a % align, 0u);
                const uint32_t block = h.BlockSize(a);
                ASSERT_GE(block, want);
                // The live blocks are ordered and already known not to overlap, so comparing with
                // the two neighbours covers them all.
                auto next = live.lower_bound(a);
                if (next != live.end()) ASSERT_LE(a + block, next->first) << "overlaps the next block";
                if (next != live.begin()) ASSERT_LE(std::prev(next)->first + std::prev(next)->second, a);
                for (uint32_t i = 0; i < block; i += 4) ASSERT_EQ(Load32(a + i), 0u) << "not zeroed";
                for (uint32_t i = 0; i < block; i += 4) Store32(a + i, 0xA5A5A5A5);
                live[a] = block;
            } else {
                auto it = live.begin();
                std::advance(it, rng() % live.size());
                const uint32_t a = it->first;
                EXPECT_FALSE(h.Free(a + 8)) << "inside a block";
                // After a 16-byte block, a + 16 may be the start of another live block, and
                // freeing that would succeed.
                if (!live.count(a + 16)) EXPECT_FALSE(h.Free(a + 16));
                ASSERT_TRUE(h.Free(a));
                EXPECT_FALSE(h.Free(a)) << "freed twice";
                live.erase(it);
            }
        }
        // Usage is counted in block sizes as rounded by the heap, not in the sizes asked for.
        uint32_t in_use = 0;
        for (const auto& [a, block] : live) in_use += block;
        EXPECT_EQ(h.bytes_in_use(), in_use);
        for (const auto& [a, block] : live) ASSERT_TRUE(h.Free(a));
        EXPECT_EQ(h.bytes_in_use(), 0u);
        // A request for the full size fits only if no split remains, and then it must start at the
        // heap's base.
        EXPECT_EQ(h.Alloc(size), 0x50000000u) << "all merged back into one block";
        EXPECT_FALSE(h.Free(0x50000000 + size)) << "past the range";
        EXPECT_FALSE(h.Free(0x4FFFFFF0)) << "before the range";
    }
}

}  // namespace
