/*
 * Checks a heap that serves blocks from one guest memory region, from the bottom up or, on
 * request, from the top down. A 32-byte header before each block holds its owner, marker, size and
 * links, and the blocks of each area lie end to end. Top blocks are cut from the free block at the
 * end of the bottom area, and space returns there when the top head is freed. CheckHeap compares
 * this structure with the heap's own counters, and the tests call it after their operations.
 */
#include "generated/default/core/title_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <sstream>

#include "generated/default/core/core_data.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using Block = GuestPtr<TitleHeapBlock>;

// Walks both lists and returns what is wrong with the heap ("" when nothing).
std::string CheckHeap(GuestPtr<TitleHeap> heap) {
    // Faults are collected as text, so one call can show several and an empty string means none.
    std::ostringstream bad;
    const uint32_t start = heap->region_start;
    const uint32_t end = start + uint32_t(heap->region_size);
    // The top head is the border between the two areas. At 0 there are no top blocks, and the
    // bottom list runs to the end of the region.
    const uint32_t top = heap->top_head.address();
    int32_t used = 0, bytes = 0;
    auto walk = [&](uint32_t first, uint32_t stop, const char* list, std::vector<uint32_t>& seen) {
        Block prev;
        uint32_t at = first;
        while (at != stop) {
            // Checked before the header is read, so a broken link can't lead the walk outside its
            // area.
            if (at < start || at >= stop) {
                bad << list << ": block " << std::hex << at << " outside its area; ";
                return;
            }
            Block b(at);
            seen.push_back(at);
            if (b->owner.address() != heap.address()) bad << list << ": wrong owner; ";
            bool free = b->marker == kTitleHeapBlockFree;
            if (!free && b->marker != kTitleHeapBlockInUse) bad << list << ": bad marker; ";
            // A size of 0 is valid: a request for 0 bytes gets a block with only a header.
            if (int32_t(b->size) < 0 || int32_t(b->size) % 16 != 0) bad << list << ": bad size; ";
            if (b->previous != prev) bad << list << ": bad previous link at " << std::hex << at << "; ";
            // Freeing merges neighbours, so two free blocks side by side mean that a merge was
            // missed. This holds in the top list too.
            if (prev && free && prev->marker == kTitleHeapBlockFree) bad << list << ": two free neighbours; ";
            if (!free) used += 1, bytes += int32_t(b->size);
            // The next header follows directly on the data: a block at 0x1000 with size 64 is
            // followed by one at 0x1000 + 32 + 64 = 0x1060.
            uint32_t next = at + 32 + uint32_t(int32_t(b->size));
            uint32_t linked = b->next.address();
            // The last block of an area has a null link, even when the bottom list ends right
            // where the top head begins.
            if (next == stop ? linked != 0 : linked != next) {
                bad << list << ": block " << std::hex << at << " does not tile (next " << linked << ", end "
                    << next << "); ";
                return;
            }
            prev = b;
            at = next;
        }
    };
    std::vector<uint32_t> bottom, top_list;
    walk(start, top ? top : end, "bottom", bottom);
    if (top) {
        walk(top, end, "top", top_list);
        // A freed top head goes back to the bottom at once, so a free head would mean that this
        // step was left out.
        if (Block(top)->marker != kTitleHeapBlockInUse) bad << "top head is free; ";
    }
    auto in_bottom = [&](uint32_t a) { return std::find(bottom.begin(), bottom.end(), a) != bottom.end(); };
    if (heap->bottom_tail && !in_bottom(heap->bottom_tail.address()))
        bad << "bottom tail not in the bottom list; ";
    uint32_t search = heap->search_start.address();
    if (search && !in_bottom(search)) bad << "search start not in the bottom list; ";
    for (uint32_t a : bottom) {
        // A search that begins at the search start would miss a free block below it. With a null
        // search start, no bottom block may be free at all.
        if ((!search || a < search) && Block(a)->marker == kTitleHeapBlockFree) {
            bad << "free block " << std::hex << a << " below the search start; ";
        }
    }
    // Both counters span the two lists and leave out free blocks. The bytes are block sizes
    // without headers, including rounding and spare space.
    if (int32_t(heap->used_blocks) != used)
        bad << "used blocks " << int32_t(heap->used_blocks) << " != " << used << "; ";
    if (int32_t(heap->bytes_in_use) != bytes)
        bad << "bytes " << int32_t(heap->bytes_in_use) << " != " << bytes << "; ";
    return bad.str();
}

// Helpers that take data pointers, as the heap's users hold them. This Alloc hides the fixture's
// own, so blocks in these tests come from the heap under test.
class TitleHeapTest : public test::GuestFixture {
  protected:
    GuestPtr<TitleHeap> Make(uint32_t size) { return NewTitleHeap(guest(), size); }
    uint32_t Alloc(GuestPtr<TitleHeap> h, uint32_t size, bool top = false) {
        return AllocFromTitleHeap(guest(), h, size, top);
    }
    void Free(uint32_t p) { FreeToTitleHeap(guest(), p); }
    // The header begins 32 bytes before the data pointer. IsFree, in contrast, takes the header's
    // address.
    static int32_t SizeOf(uint32_t p) { return Block(p - 32)->size; }
    static bool IsFree(uint32_t block) { return Block(block)->marker == kTitleHeapBlockFree; }
};

TEST_F(TitleHeapTest, RandomAllocationsAndFreesKeepTheInvariants) {
    // Fixed seeds make each run repeat the same steps, so a failure can be replayed from its seed
    // and step.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        GuestPtr<TitleHeap> h = Make(0x10000);
        std::mt19937 rng(seed);
        std::map<uint32_t, std::pair<uint32_t, uint8_t>> live;  // pointer -> (size, fill byte)
        for (int step = 0; step < 3000; ++step) {
            // Slightly more allocations than frees, so blocks build up and the region comes under
            // pressure.
            if (live.empty() || rng() % 100 < 55) {
                // One request in four may reach 3999 bytes, the others 299, and both ranges
                // include 0.
                uint32_t size = rng() % 4 == 0 ? rng() % 4000 : rng() % 300;
                bool top = rng() % 3 == 0;
                uint32_t p = Alloc(h, size, top);
                // A null result is accepted, since a crowded heap may refuse; the structure must
                // still hold afterwards.
                if (p) {
                    // The block may be larger than requested, through rounding or because a
                    // remainder was too small to split off.
                    ASSERT_GE(SizeOf(p), int32_t(size));
                    uint8_t fill = uint8_t(rng());
                    std::memset(GuestToHost(p), fill, size);
                    live[p] = {size, fill};
                }
            } else {
                auto it = live.begin();
                std::advance(it, rng() % live.size());
                Free(it->first);
                live.erase(it);
            }
            std::string problem = CheckHeap(h);
            // Stops at the first broken step, before later operations can blur the cause.
            ASSERT_EQ(problem, "") << "seed " << seed << " step " << step;
            // Each live block must still hold its own fill byte over the requested size, which
            // reveals overlapping blocks or headers written into data.
            for (const auto& [p, v] : live) {
                const uint8_t* bytes = GuestToHost(p);
                for (uint32_t i = 0; i < v.first; ++i) {
                    ASSERT_EQ(bytes[i], v.second) << "a live block was overwritten, step " << step;
                }
            }
        }
        // The map frees in address order, not in order of allocation, so merging must not depend
        // on last in, first out.
        for (const auto& [p, v] : live) Free(p);
        EXPECT_EQ(CheckHeap(h), "");
        EXPECT_EQ(int32_t(h->used_blocks), 0);
        EXPECT_EQ(h->top_head.address(), 0u) << "every top block went back to the bottom";
        Block first(uint32_t(h->region_start));
        // With all blocks merged, a single 32-byte header is the only overhead left.
        EXPECT_EQ(int32_t(first->size), 0x10000 - 32) << "the region is one free block again";
    }
}

TEST_F(TitleHeapTest, RequestsRoundToSixteenBytes) {
    GuestPtr<TitleHeap> h = Make(0x4000);
    struct {
        uint32_t request;
        int32_t size;
    } cases[] = {{1, 16}, {16, 16}, {17, 32}, {0, 0}};
    for (auto c : cases) {
        uint32_t p = Alloc(h, c.request);
        ASSERT_NE(p, 0u);
        EXPECT_EQ(SizeOf(p), c.size) << c.request;
    }
    EXPECT_EQ(int32_t(h->used_blocks), 4) << "a request of 0 bytes is a block in use";
    EXPECT_EQ(CheckHeap(h), "");
}

TEST_F(TitleHeapTest, SplitsOnlyWhenTwoHundredFiftySixBytesAreLeft) {
    // One free block of S + 240: used whole; spare bytes count as in use, the peak does not see them.
    GuestPtr<TitleHeap> whole = Make(32 + 64 + 240);
    uint32_t p = Alloc(whole, 64);
    // Taking 64 from 304 bytes leaves 240, too little to split, so the caller gets all 304.
    EXPECT_EQ(SizeOf(p), 64 + 240);
    EXPECT_EQ(int32_t(whole->bytes_in_use), 64 + 240);
    EXPECT_EQ(int32_t(whole->peak_bytes_in_use), 64);
    // The only block is in use, so there is nowhere for a search to start.
    EXPECT_EQ(whole->search_start.address(), 0u);
    EXPECT_EQ(Alloc(whole, 16), 0u) << "nothing is free";
    EXPECT_EQ(ReportCount(), 1u);
    Free(p);
    EXPECT_EQ(whole->search_start.address(), p - 32) << "a freed block restores a null search start";
    // Now 304 - 16 = 288 bytes are left, enough for a split, unlike in the first allocation.
    EXPECT_NE(Alloc(whole, 16), 0u);
    EXPECT_EQ(CheckHeap(whole), "");

    // One free block of S + 256: split, leaving a free block of 224.
    GuestPtr<TitleHeap> split = Make(32 + 64 + 256);
    uint32_t q = Alloc(split, 64);
    EXPECT_EQ(SizeOf(q), 64);
    Block rest = Block(q - 32)->next;
    ASSERT_TRUE(rest);
    // The remainder pays for its own header: 256 - 32 = 224.
    EXPECT_EQ(int32_t(rest->size), 224);
    EXPECT_TRUE(IsFree(rest.address()));
    EXPECT_EQ(split->search_start, rest);
    // The block that was split was the last one, so its remainder becomes the new tail.
    EXPECT_EQ(split->bottom_tail, rest);
    EXPECT_EQ(CheckHeap(split), "");
}

TEST_F(TitleHeapTest, FreeingBetweenTwoFreeBlocksMergesAllThree) {
    GuestPtr<TitleHeap> h = Make(0x4000);
    // The live block d stands between c and the free rest of the region, so the merged size comes
    // from a, b and c alone.
    uint32_t a = Alloc(h, 256), b = Alloc(h, 512), c = Alloc(h, 768), d = Alloc(h, 64);
    Free(a);
    Free(c);
    Free(b);
    Block merged(a - 32);
    EXPECT_TRUE(IsFree(merged.address()));
    // The headers of b and c become usable space: 1536 + 64 = 1600 bytes.
    EXPECT_EQ(int32_t(merged->size), 256 + 512 + 768 + 64);
    EXPECT_EQ(merged->next.address(), d - 32);
    // The merged block lies lower than the earlier search start, which must move down to it.
    EXPECT_EQ(h->search_start, merged);
    EXPECT_EQ(CheckHeap(h), "");
}

TEST_F(TitleHeapTest, TopBlocksReturnToTheBottomOnlyFromTheHead) {
    GuestPtr<TitleHeap> h = Make(0x4000);
    const int32_t tail_before = Block(uint32_t(h->region_start))->size;
    uint32_t low = Alloc(h, 100, true);
    uint32_t high_first = low;
    uint32_t lower = Alloc(h, 200, true);
    EXPECT_LT(lower, high_first) << "top blocks grow downwards";
    EXPECT_EQ(h->top_head.address(), lower - 32);
    // The requests round to 112 and 208, and each takes a header as well, so the tail shrinks by
    // 144 + 240 = 384 bytes.
    EXPECT_EQ(int32_t(h->bottom_tail->size), tail_before - (112 + 32) - (208 + 32));

    Free(high_first);  // not the head: only marked free
    EXPECT_TRUE(IsFree(high_first - 32));
    EXPECT_EQ(h->top_head.address(), lower - 32);
    EXPECT_EQ(CheckHeap(h), "");

    int32_t tail = h->bottom_tail->size;
    Free(lower);  // the head: merges with the free block above, and all of it rejoins the bottom
    EXPECT_EQ(h->top_head.address(), 0u);
    // All 384 bytes come back, both headers included, because the tail is free and can absorb
    // them.
    EXPECT_EQ(int32_t(h->bottom_tail->size), tail + 208 + 32 + 112 + 32);
    EXPECT_EQ(CheckHeap(h), "");
}

TEST_F(TitleHeapTest, TopRequestLargerThanTheBottomTailFailsAndChangesNothing) {
    GuestPtr<TitleHeap> h = Make(0x1000);
    // A host copy of the heap record, compared byte by byte after the refused request.
    TitleHeap record = *h;
    int32_t tail = h->bottom_tail->size;
    // The tail is 4096 - 32 = 4064 bytes. A top block needs 32 of those for its header, so 4032 is
    // the largest request; one byte more must fail.
    EXPECT_EQ(Alloc(h, uint32_t(tail - 32 + 1), true), 0u);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(std::memcmp(&record, h.get(), sizeof(TitleHeap)), 0);
    EXPECT_EQ(int32_t(h->bottom_tail->size), tail);
    EXPECT_NE(Alloc(h, uint32_t(tail - 32), true), 0u) << "exactly the tail's size - 32 fits";
    EXPECT_EQ(CheckHeap(h), "");
}

TEST_F(TitleHeapTest, TopBlocksNeverResizeALiveBottomBlock) {
    // The last bottom block taken whole: no top block can be carved from it,
    // and a freed top head joins the bottom list on its own.
    GuestPtr<TitleHeap> h = Make(0x1000);
    uint32_t top = Alloc(h, 0x100, true);
    // The top block took 256 + 32 bytes, which leaves a tail of 4064 - 288 = 3776.
    int32_t rest = h->bottom_tail->size;
    uint32_t bottom = Alloc(h, uint32_t(rest));
    EXPECT_EQ(SizeOf(bottom), rest);
    ClearReports();
    EXPECT_EQ(Alloc(h, 16, true), 0u);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(SizeOf(bottom), rest);
    // The block below is in use and can't absorb the space, so the former top head becomes a
    // separate free bottom block.
    Free(top);
    EXPECT_EQ(SizeOf(bottom), rest);
    EXPECT_EQ(h->top_head.address(), 0u);
    EXPECT_EQ(CheckHeap(h), "");
    Free(bottom);
    // Freeing the last live block merges it with that one: 3776 + 32 + 256 = 4064.
    EXPECT_EQ(int32_t(Block(uint32_t(h->region_start))->size), 0x1000 - 32);
}

TEST_F(TitleHeapTest, FreeingABlockTwiceIsReportedAndIgnored) {
    GuestPtr<TitleHeap> h = Make(0x2000);
    uint32_t a = Alloc(h, 64);
    // A live neighbour keeps the first block from merging with the rest of the region, so it stays
    // a free block of its own.
    Alloc(h, 64);
    Free(a);
    TitleHeap record = *h;
    // The block is already marked free. A second free that went through would lower the counters
    // again, so the record must not change.
    Free(a);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(std::memcmp(&record, h.get(), sizeof(TitleHeap)), 0);
    // Freeing address 0 must leave the heap intact.
    Free(0);
    EXPECT_EQ(CheckHeap(h), "");
}

TEST_F(TitleHeapTest, CreateAndDestroyKeepTheGlobals) {
    // Creates the main heap through its guest address, here with a region of 0x8000 bytes; the
    // second guest address below destroys it.
    CallGuest(guest(), 0x8215a7b8, 0x8000u);
    uint32_t main_heap = Load32(core_data::kMainTitleHeap);
    EXPECT_NE(main_heap, 0u);
    EXPECT_EQ(Load32(core_data::kCurrentTitleHeap), main_heap);
    // Leaves a block in use, to show that destroying the heap does not report it.
    EXPECT_NE(AllocFromTitleHeap(guest(), GuestPtr<TitleHeap>(main_heap), 100, false), 0u);
    CallGuest(guest(), 0x8215a7e8);
    EXPECT_EQ(Load32(core_data::kMainTitleHeap), 0u);
    EXPECT_EQ(Load32(core_data::kCurrentTitleHeap), 0u);
    EXPECT_EQ(ReportCount(), 0u);
    // With no heap left, a further destroy makes one report and returns.
    DestroyTitleHeap(guest());
    ASSERT_EQ(ReportCount(), 1u);
    EXPECT_EQ(reports()[0].kind, ReportKind::AssertMsgValue);
}

TEST_F(TitleHeapTest, AHeapWithoutARegionFailsEveryAllocation) {
    // 16 bytes can't even hold one 32-byte header, so the heap has no region, and requests for 0
    // bytes fail from both ends with one report each.
    GuestPtr<TitleHeap> h = Make(16);
    EXPECT_EQ(Alloc(h, 0), 0u);
    EXPECT_EQ(Alloc(h, 0, true), 0u);
    EXPECT_EQ(ReportCount(), 2u);
}

}  // namespace
