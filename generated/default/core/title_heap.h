#pragma once
// The title's two-ended block heap for resource data: one region from the
// counting allocator, carved into blocks with 32-byte headers. Ordinary
// allocations are first fit from the bottom; top allocations are carved from
// the region's end downwards.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kTitleHeapBlockInUse = 0xA110CA7E;
constexpr uint32_t kTitleHeapBlockFree = 0x0DEA110C;

struct TitleHeapBlock;

struct TitleHeap {
    uint8_t owns_region;
    uint8_t pad[3];
    be<uint32_t> total_size;
    be<uint32_t> region_base;
    be<int32_t> used_blocks;
    be<int32_t> bytes_in_use;
    be<uint32_t> region_size;
    be<int32_t> peak_bytes_in_use;
    GuestPtr<TitleHeapBlock> search_start;
    GuestPtr<TitleHeapBlock> bottom_tail;
    GuestPtr<TitleHeapBlock> top_head;
    be<uint32_t> region_start;
};
static_assert(sizeof(TitleHeap) == 44);
static_assert(offsetof(TitleHeap, total_size) == 4);
static_assert(offsetof(TitleHeap, used_blocks) == 12);
static_assert(offsetof(TitleHeap, peak_bytes_in_use) == 24);
static_assert(offsetof(TitleHeap, search_start) == 28);
static_assert(offsetof(TitleHeap, top_head) == 36);
static_assert(offsetof(TitleHeap, region_start) == 40);

struct TitleHeapBlock {
    GuestPtr<TitleHeap> owner;
    be<uint32_t> marker;
    be<int32_t> size;  // user area, header excluded; a multiple of 16
    GuestPtr<TitleHeapBlock> next;
    GuestPtr<TitleHeapBlock> previous;
    uint8_t reserved[12];
};
static_assert(sizeof(TitleHeapBlock) == 32);
static_assert(offsetof(TitleHeapBlock, size) == 8);
static_assert(offsetof(TitleHeapBlock, previous) == 16);

GuestPtr<TitleHeap> NewTitleHeap(Guest& g, uint32_t size);
void InitTitleHeap(Guest& g, GuestPtr<TitleHeap> heap, uint32_t size);
void CreateTitleHeap(Guest& g, uint32_t size);
void DestroyTitleHeap(Guest& g);
void DeleteTitleHeap(Guest& g, GuestPtr<GuestPtr<TitleHeap>> heap_pointer);
// A user pointer (header + 32) or 0, reported, when nothing fits.
uint32_t AllocFromTitleHeap(Guest& g, GuestPtr<TitleHeap> heap, uint32_t size, bool from_top);
void FreeToTitleHeap(Guest& g, uint32_t pointer);
void FreeTitleHeapBlock(Guest& g, GuestPtr<TitleHeap> heap, uint32_t pointer);
// Gives a loaded block back to where it came from: the heap when one was
// given for it, else the counting allocator.
void FreeToHeapOrTracked(Guest& g, GuestPtr<TitleHeap> heap, uint32_t block);

// The last block of the bottom list (the one that borders the top area), or null.
GuestPtr<TitleHeapBlock> LastBottomBlock(GuestPtr<TitleHeap> heap);

}  // namespace title
