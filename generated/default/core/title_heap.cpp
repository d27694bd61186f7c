#include "generated/default/core/title_heap.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/core_data.h"

namespace title {

namespace {

using Block = GuestPtr<TitleHeapBlock>;
constexpr uint32_t kHeader = sizeof(TitleHeapBlock);
constexpr uint32_t kSplitSlack = 256;
// Larger requests cannot be represented as a signed block size.
constexpr uint32_t kLargestRequest = 0x7FFFFF00;

Block BlockOf(uint32_t pointer) { return Block(pointer - kHeader); }
uint32_t UserOf(Block b) { return b.address() + kHeader; }

Block MakeFreeBlock(GuestPtr<TitleHeap> heap, uint32_t address, int32_t size) {
    Block b(address);
    b->owner = heap;
    b->marker = kTitleHeapBlockFree;
    b->size = size;
    b->next = nullptr;
    b->previous = nullptr;
    return b;
}

Block FirstFit(Block start, int32_t size) {
    for (Block b = start; b; b = b->next) {
        if (int32_t(b->size) >= size && b->marker == kTitleHeapBlockFree) return b;
    }
    return nullptr;
}

// A block lies in the bottom list when it is below the lowest top block.
bool InBottomList(GuestPtr<TitleHeap> heap, Block b) {
    Block top = heap->top_head;
    return !top || b.address() < top.address();
}

// Takes S + 32 bytes off the end of the free last bottom block, so that the
// top area can grow down by a block of S bytes; false when it has no room.
// The bottom tail can name an earlier block once the last one was taken whole;
// only a free last block that really borders the top area is ever shrunk.
bool TakeFromBottomEnd(GuestPtr<TitleHeap> heap, int32_t size) {
    Block last = LastBottomBlock(heap);
    if (!last || last->marker != kTitleHeapBlockFree || int32_t(last->size) < size + int32_t(kHeader))
        return false;
    last->size = int32_t(last->size) - size - int32_t(kHeader);
    heap->bottom_tail = last;
    return true;
}

}  // namespace

Block LastBottomBlock(GuestPtr<TitleHeap> heap) {
    Block b = heap->bottom_tail;
    if (!b) {
        if (heap->region_start == 0 || heap->region_size < kHeader) return nullptr;
        b = Block(uint32_t(heap->region_start));
    }
    while (b->next) b = b->next;
    return b;
}

void InitTitleHeap(Guest& g, GuestPtr<TitleHeap> heap, uint32_t size) {
    heap->total_size = size;
    heap->used_blocks = 0;
    heap->bytes_in_use = 0;
    heap->peak_bytes_in_use = 0;
    heap->top_head = nullptr;
    heap->owns_region = 1;
    // A region too small for one header, or one the allocator cannot give,
    // leaves an empty heap on which every allocation fails.
    uint32_t region = size >= kHeader && size <= kLargestRequest ? AllocTracked(g, size) : 0;
    heap->region_base = region;
    heap->region_start = region;
    heap->region_size = region ? size : 0;
    if (!region) {
        heap->search_start = nullptr;
        heap->bottom_tail = nullptr;
        return;
    }
    Block first = MakeFreeBlock(heap, region, int32_t(size - kHeader));
    heap->search_start = first;
    heap->bottom_tail = first;
}

GuestPtr<TitleHeap> NewTitleHeap(Guest& g, uint32_t size) {
    GuestPtr<TitleHeap> heap(AllocTracked(g, sizeof(TitleHeap)));
    if (!heap) return nullptr;
    InitTitleHeap(g, heap, size);
    return heap;
}

void CreateTitleHeap(Guest& g, uint32_t size) {
    GuestPtr<TitleHeap> heap = NewTitleHeap(g, size);
    Store32(core_data::kMainTitleHeap, heap.address());
    Store32(core_data::kCurrentTitleHeap, heap.address());
}
TITLE_FUNCTION(0x8215a7b8, CreateTitleHeap);

void DeleteTitleHeap(Guest& g, GuestPtr<GuestPtr<TitleHeap>> heap_pointer) {
    GuestPtr<TitleHeap> heap = *heap_pointer;
    if (!heap) {
        AssertMsgValue(g, 0, core_data::kHeapDeleteNullMessage);
        return;
    }
    if (heap->owns_region) FreeTracked(g, heap->region_base);
    FreeTracked(g, heap.address());
    *heap_pointer = nullptr;
}

void DestroyTitleHeap(Guest& g) {
    Store32(core_data::kCurrentTitleHeap, 0);
    DeleteTitleHeap(g, GuestPtr<GuestPtr<TitleHeap>>(core_data::kMainTitleHeap));
    AssertMsg(g, Load32(core_data::kMainTitleHeap) == 0, core_data::kHeapStillAliveMessage);
}
TITLE_FUNCTION(0x8215a7e8, DestroyTitleHeap);

uint32_t AllocFromTitleHeap(Guest& g, GuestPtr<TitleHeap> heap, uint32_t size, bool from_top) {
    if (size > kLargestRequest) {
        AssertMsg(g, 0, core_data::kHeapNoBlockMessage, size);
        return 0;
    }
    const int32_t s = int32_t((size + 15) & ~15u);
    Block found;
    if (!from_top) {
        found = FirstFit(heap->search_start, s);
        if (!found) {
            AssertMsg(g, 0, core_data::kHeapNoBlockMessage, s);
            return 0;
        }
    } else {
        if (!heap->top_head) {
            if (!TakeFromBottomEnd(heap, s)) {
                AssertMsg(g, 0, core_data::kHeapNoTopRoomMessage, s);
                return 0;
            }
            uint32_t region_end = uint32_t(heap->region_base) + uint32_t(heap->region_size);
            heap->top_head = MakeFreeBlock(heap, region_end - uint32_t(s) - kHeader, s);
        }
        found = FirstFit(heap->top_head, s);
        if (!found) {
            if (!TakeFromBottomEnd(heap, s)) {
                AssertMsg(g, 0, core_data::kHeapNoTopRoomMessage, s);
                return 0;
            }
            Block old_head = heap->top_head;
            Block carved = MakeFreeBlock(heap, old_head.address() - uint32_t(s) - kHeader, s);
            carved->next = old_head;
            old_head->previous = carved;
            heap->top_head = carved;
            found = carved;
        }
    }

    heap->used_blocks = int32_t(heap->used_blocks) + 1;
    heap->bytes_in_use = int32_t(heap->bytes_in_use) + s;
    if (int32_t(heap->peak_bytes_in_use) < int32_t(heap->bytes_in_use)) {
        heap->peak_bytes_in_use = int32_t(heap->bytes_in_use);
    }

    const int32_t block_size = found->size;
    if (int64_t(block_size) < int64_t(s) + kSplitSlack) {
        found->marker = kTitleHeapBlockInUse;
        heap->bytes_in_use = int32_t(heap->bytes_in_use) + (block_size - s);
        if (found == heap->search_start) heap->search_start = found->next;
        if (found == heap->bottom_tail) heap->bottom_tail = found->previous;
    } else {
        Block rest =
            MakeFreeBlock(heap, found.address() + kHeader + uint32_t(s), block_size - s - int32_t(kHeader));
        rest->previous = found;
        rest->next = found->next;
        if (found->next) found->next->previous = rest;
        found->marker = kTitleHeapBlockInUse;
        found->size = s;
        found->next = rest;
        if (found == heap->search_start) heap->search_start = rest;
        if (found == heap->bottom_tail) heap->bottom_tail = rest;
    }
    return UserOf(found);
}

void FreeTitleHeapBlock(Guest& g, GuestPtr<TitleHeap> heap, uint32_t pointer) {
    if (pointer == 0) return;
    Block block = BlockOf(pointer);
    // A block that is not in use (freed twice, or never a block) would corrupt
    // both lists and the accounting: it is reported and left alone.
    if (block->marker != kTitleHeapBlockInUse || block->owner != heap) {
        AssertMsg(g, 0, core_data::kHeapBadFreeMessage, pointer);
        return;
    }
    block->marker = kTitleHeapBlockFree;
    heap->used_blocks = int32_t(heap->used_blocks) - 1;
    heap->bytes_in_use = int32_t(heap->bytes_in_use) - int32_t(block->size);

    Block next = block->next;
    if (next && next->marker == kTitleHeapBlockFree) {
        if (next == heap->bottom_tail) heap->bottom_tail = block;
        block->size = int32_t(block->size) + int32_t(next->size) + int32_t(kHeader);
        block->next = next->next;
        if (next->next) next->next->previous = block;
    }
    Block survivor = block;
    Block previous = block->previous;
    if (previous && previous->marker == kTitleHeapBlockFree) {
        if (block == heap->bottom_tail) heap->bottom_tail = previous;
        previous->size = int32_t(previous->size) + int32_t(block->size) + int32_t(kHeader);
        previous->next = block->next;
        if (block->next) block->next->previous = previous;
        survivor = previous;
    }
    // The search start is the lowest bottom block that may be free; a null one
    // (every bottom block was in use) is taken over by any freed bottom block.
    if (InBottomList(heap, block) &&
        (!heap->search_start || block.address() < heap->search_start.address())) {
        heap->search_start = survivor;
    }

    if (block == heap->top_head) {
        Block new_head = block->next;
        Block last = LastBottomBlock(heap);
        if (last && last->marker == kTitleHeapBlockFree) {
            last->size = int32_t(last->size) + int32_t(block->size) + int32_t(kHeader);
            heap->bottom_tail = last;
        } else {
            // The last bottom block is in use: the area joins the bottom list
            // as a free block of its own rather than resizing a live block.
            if (last) last->next = block;
            block->previous = last;
            block->next = nullptr;
            heap->bottom_tail = block;
            if (!heap->search_start || block.address() < heap->search_start.address()) {
                heap->search_start = block;
            }
        }
        heap->top_head = new_head;
        if (new_head) new_head->previous = nullptr;
    }
}

void FreeToHeapOrTracked(Guest& g, GuestPtr<TitleHeap> heap, uint32_t block) {
    if (heap) {
        FreeToTitleHeap(g, block);
    } else {
        FreeTracked(g, block);
    }
}

void FreeToTitleHeap(Guest& g, uint32_t pointer) {
    if (pointer == 0) return;
    FreeTitleHeapBlock(g, BlockOf(pointer)->owner, pointer);
}

}  // namespace title
