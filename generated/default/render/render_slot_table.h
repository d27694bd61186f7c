#pragma once
// The three-bank slot table through which the main thread hands per-object
// frame data to the render thread. Each slot has one buffer per bank; the main
// thread writes the write bank, the render thread reads the read bank, and each
// advances its bank once per pass or frame, waiting rather than stepping onto
// the other's bank.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kRenderSlotCount = 256;
inline constexpr uint32_t kRenderSlotBanks = 3;
// What an allocation gives when no slot is free, and what an object without a
// slot holds: no slot's handle ever equals it.
inline constexpr uint32_t kNoRenderSlotHandle = 0xFFFFFFFF;
inline constexpr uint32_t kRenderSlotHandleTag = 0x88000000;

// State word of a slot.
inline constexpr uint32_t kRenderSlotAllocated = 1;
inline constexpr uint32_t kRenderSlotWriteLocked = 2;
inline constexpr uint32_t kRenderSlotOneReadLock = 0x100;
inline constexpr uint32_t kRenderSlotReadLockMask = 0xFF00;

struct RenderSlotTable {
    be<uint32_t> lock;                       // title lock
    be<uint32_t> handles[kRenderSlotCount];  // kept after release: the next handle continues the generation
    be<uint32_t> buffers[kRenderSlotBanks][kRenderSlotCount];
    be<uint32_t> sizes[kRenderSlotCount];  // bytes per buffer, 0 when free
    be<uint32_t> states[kRenderSlotCount];
    uint8_t written[kRenderSlotBanks][kRenderSlotCount];  // written since the bank became the write bank
    be<uint32_t> used_count;
    be<uint32_t> write_bank;
    be<uint32_t> read_bank;
    be<uint32_t> write_lock_count;
    be<uint32_t> read_lock_count;
};
static_assert(sizeof(RenderSlotTable) == 6936);
static_assert(offsetof(RenderSlotTable, handles) == 4);
static_assert(offsetof(RenderSlotTable, buffers) == 1028);
static_assert(offsetof(RenderSlotTable, sizes) == 4100);
static_assert(offsetof(RenderSlotTable, states) == 5124);
static_assert(offsetof(RenderSlotTable, written) == 6148);
static_assert(offsetof(RenderSlotTable, used_count) == 6916);
static_assert(offsetof(RenderSlotTable, write_bank) == 6920);
static_assert(offsetof(RenderSlotTable, read_bank) == 6924);
static_assert(offsetof(RenderSlotTable, write_lock_count) == 6928);
static_assert(offsetof(RenderSlotTable, read_lock_count) == 6932);

using RenderSlotTablePtr = GuestPtr<RenderSlotTable>;

// Creates the lock and clears every other field (both banks 0).
void InitRenderSlotTable(Guest& g, RenderSlotTablePtr table);
// Frees every buffer (reporting locks still held), then the lock.
void DestroyRenderSlotTable(Guest& g, RenderSlotTablePtr table);

// The lowest free slot, or -1 (reported) when all are taken. The caller holds the table lock.
int32_t FindFreeRenderSlot(Guest& g, RenderSlotTablePtr table);
// The slot's next handle (its generation advanced by one, 255 wrapping to 0);
// stores nothing. An index outside the table gives kNoRenderSlotHandle.
uint32_t MakeRenderSlotHandle(Guest& g, RenderSlotTablePtr table, int32_t index);

// Gives slot `index` three zeroed buffers of `size` bytes (a failed allocation
// leaves 0 in that bank), its size and handle, and counts it. Under the table lock.
void RegisterRenderSlot(Guest& g, RenderSlotTablePtr table, int32_t index, uint32_t handle, uint32_t size);
// Takes the lowest free slot for buffers of `size` bytes and gives its new
// handle; with no free slot, kNoRenderSlotHandle and the table unchanged.
uint32_t AllocateRenderSlot(Guest& g, RenderSlotTablePtr table, uint32_t size);

// The slot's write-bank buffer, write-locked; 0 (reported, nothing changed)
// for a stale handle or a slot already write-locked.
uint32_t LockRenderSlotForWrite(Guest& g, RenderSlotTablePtr table, uint32_t handle);
void UnlockRenderSlotWrite(Guest& g, RenderSlotTablePtr table, uint32_t handle);
// The slot's read-bank buffer, read-locked, when the slot was written in that
// bank; otherwise 0. A stale handle gives 0 without the lock.
uint32_t LockRenderSlotForRead(Guest& g, RenderSlotTablePtr table, uint32_t handle);
void UnlockRenderSlotRead(Guest& g, RenderSlotTablePtr table, uint32_t handle);
// Waits until no lock is held on the slot, then frees its buffers and clears
// its state and written flags; the handle word stays.
void ReleaseRenderSlot(Guest& g, RenderSlotTablePtr table, uint32_t handle);

// Once per main-loop pass / render frame. Each waits (1 ms polls) while the
// next bank is the other thread's; a quit request ends the wait unchanged.
void AdvanceWriteBank(Guest& g, RenderSlotTablePtr table);
void AdvanceReadBank(Guest& g, RenderSlotTablePtr table);

}  // namespace title
