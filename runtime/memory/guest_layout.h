#pragma once
// Where things live in the 32-bit guest address space.

#include <cstdint>

namespace tern::memory {

constexpr uint64_t kReserveSize = 0x1'0000'0000ull + 0x10000;  // 4 GiB plus room for the high shift
constexpr uint32_t kHighShiftStart = 0xE0000000;  // addresses from here map 0x1000 further in host memory
constexpr uint32_t kHighShift = 0x1000;
constexpr uint32_t kPageSize = 0x1000;
constexpr uint32_t kNullGuard = 0x10000;  // never mapped: a null guest pointer faults

// The title image and the indirect-call lookup table that follows it.
constexpr uint32_t kImageBase = 0x82000000;
constexpr uint32_t kImageSize = 0x540000;
constexpr uint32_t kCodeBase = 0x82090000;
constexpr uint32_t kCodeSize = 0x1FFEF0;
constexpr uint32_t kLookupTableBase = kImageBase + kImageSize;  // 0x82540000
constexpr uint32_t kLookupRange = 0x20FEF0;  // code slots the table covers, from kCodeBase
constexpr uint32_t kLookupTableSize = kLookupRange * 2;
// Tests register stand-in functions past the end of the code, inside the range
// the lookup table still covers: no title function is ever there.
constexpr uint32_t kTestCodeBase = kCodeBase + kCodeSize;  // 0x8228FEF0

// Title functions that the image gives no address of but guest data must reach
// (virtual tables, callbacks) get one here; no image or table byte is ever here.
constexpr uint32_t kSyntheticCodeBase = 0x83000000;
constexpr uint32_t kSyntheticCodeEnd = 0x84000000;

// Title constants and globals that the image gives no address for: ours, laid
// out like the image (image address + 0x02000000) so they never overlap it. The
// runtime commits and fills this region whatever image it loads.
constexpr uint32_t kTitleDataBase = 0x84000000;
constexpr uint32_t kTitleDataSize = 0x00800000;

// The guest C run-time heap.
constexpr uint32_t kHeapBase = 0x40000000;
constexpr uint32_t kHeapSize = 0x30000000;

// Guest thread stacks and per-thread processor blocks (r13).
constexpr uint32_t kStackRegionBase = 0x70000000;
constexpr uint32_t kStackSize = 0x40000;  // 256 KiB each, one guard page below
constexpr uint32_t kStackSlots = 256;
constexpr uint32_t kProcessorBlockBase = 0x7F000000;
constexpr uint32_t kProcessorBlockSize = 0x1000;

// Kernel objects and other runtime-owned guest data.
constexpr uint32_t kKernelRegionBase = 0x7F200000;
constexpr uint32_t kKernelRegionSize = 0x00E00000;

}  // namespace tern::memory
