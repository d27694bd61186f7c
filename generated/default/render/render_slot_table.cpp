/*
 * Passes frame records from a writing thread to a reading one through slots that own one buffer in
 * each of several banks. The writer fills buffers of the write bank and marks them written; the
 * reader gets only written buffers of the read bank. Each side advances its own bank and waits
 * rather than step onto the bank the other is using. Handles carry a generation number, so an old
 * handle is refused once its slot has a new owner. Changes to slots are made under the table lock,
 * while the waits run outside it.
 */
#include "generated/default/render/render_slot_table.h"

#include <atomic>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/system_services.h"
#include "generated/default/render/render_data.h"
#include "generated/default/users/title_lock.h"
#include "generated/default/users/title_threads.h"

namespace title {

using namespace render_data;

namespace {

// Handle words, state words and bank indexes are read by the other thread without the table lock, so
// they are always loaded and stored whole (LoadShared, StoreShared).
uint32_t SlotIndex(uint32_t handle) { return handle & 0xFFFF; }

// Compares the whole word, generation included, after checking the range. A released slot keeps
// its handle word and still passes until it is taken again, so callers also test the allocated
// bit.
bool IsCurrent(RenderSlotTablePtr table, uint32_t handle) {
    const uint32_t index = SlotIndex(handle);
    return index < kRenderSlotCount && LoadShared(table->handles[index]) == handle;
}

class TableLock {
  public:
    TableLock(Guest& g, RenderSlotTablePtr table) : g_(g), lock_(table->lock) { Lock(g_, lock_, 1); }
    ~TableLock() { Unlock(g_, lock_); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

  private:
    Guest& g_;
    uint32_t lock_;
};

// Steps around the ring: with three banks, 0 would go to 1, 1 to 2 and 2 back to 0.
uint32_t NextBank(uint32_t bank) { return bank >= kRenderSlotBanks - 1 ? 0 : bank + 1; }

// Reports a handle that names no current slot; true when it is current.
bool CheckCurrent(Guest& g, RenderSlotTablePtr table, uint32_t handle) {
    const bool current = IsCurrent(table, handle);
    AssertMsg(g, current, kStaleHandleMessage, handle);
    return current;
}

// Clearing each address makes both lock functions refuse the slot, since they treat a buffer of 0
// as nothing to hand out.
void FreeSlotBuffers(Guest& g, RenderSlotTablePtr table, uint32_t index) {
    for (uint32_t bank = 0; bank < kRenderSlotBanks; ++bank) {
        FreeTracked(g, table->buffers[bank][index]);
        table->buffers[bank][index] = 0u;
    }
}

}  // namespace

void InitRenderSlotTable(Guest& g, RenderSlotTablePtr table) {
    table->lock = CreateLock(g);
    TableLock hold(g, table);
    // Skips the first four bytes, which hold the lock created above and held right now. Zero
    // everywhere else means all slots free, nothing written and both banks at 0.
    std::memset(reinterpret_cast<uint8_t*>(table.get()) + 4, 0, sizeof(RenderSlotTable) - 4);
}

void DestroyRenderSlotTable(Guest& g, RenderSlotTablePtr table) {
    {
        TableLock hold(g, table);
        // Locks still held are reported but do not stop the freeing, so both threads have to be
        // done with the table by now.
        AssertMsg(g, table->write_lock_count == 0u, kWriteLocksHeldMessage,
                  uint32_t(table->write_lock_count));
        AssertMsg(g, table->read_lock_count == 0u, kReadLocksHeldMessage, uint32_t(table->read_lock_count));
        for (uint32_t index = 0; index < kRenderSlotCount; ++index) FreeSlotBuffers(g, table, index);
    }
    // The inner block has ended, so the table lock was released before it is destroyed here.
    DestroyLock(g, table->lock);
    table->lock = 0u;
}

// A state of 0 means not allocated and not locked. The answer holds only while the caller keeps
// the table lock, as AllocateRenderSlot does.
int32_t FindFreeRenderSlot(Guest& g, RenderSlotTablePtr table) {
    for (uint32_t index = 0; index < kRenderSlotCount; ++index)
        if (LoadShared(table->states[index]) == 0) return int32_t(index);
    AssertMsg(g, 0, kNoFreeSlotMessage);
    return -1;
}
TITLE_FUNCTION(0x820dc348, FindFreeRenderSlot);

uint32_t MakeRenderSlotHandle(Guest&, RenderSlotTablePtr table, int32_t index) {
    if (index < 0 || uint32_t(index) >= kRenderSlotCount) return kNoRenderSlotHandle;
    // Adds one to the generation left by the slot's last owner and keeps eight bits, so 255 wraps
    // to 0. Slot 5 last used with generation 3 gets 0x040005 combined with the tag.
    const uint32_t generation = ((LoadShared(table->handles[index]) >> 16) + 1) & 0xFF;
    return kRenderSlotHandleTag | generation << 16 | uint32_t(index);
}
TITLE_FUNCTION(0x820dc3b0, MakeRenderSlotHandle);

// Takes no lock itself; AllocateRenderSlot calls it with the table lock held.
void RegisterRenderSlot(Guest& g, RenderSlotTablePtr table, int32_t index, uint32_t handle, uint32_t size) {
    if (index < 0 || uint32_t(index) >= kRenderSlotCount) return;
    for (uint32_t bank = 0; bank < kRenderSlotBanks; ++bank) {
        const uint32_t buffer = AllocTracked(g, size);
        if (buffer) std::memset(GuestToHost(buffer), 0, size);
        // A failed allocation stores 0 for that bank and the slot is registered all the same;
        // locking it in that bank then gives 0.
        table->buffers[bank][index] = buffer;
    }
    table->sizes[index] = size;
    // Buffers and size are in place before the handle word is stored, because IsCurrent can read
    // that word without the lock.
    StoreShared(table->handles[index], handle);
    StoreShared(table->states[index], LoadShared(table->states[index]) | kRenderSlotAllocated);
    table->used_count += 1;
}

uint32_t AllocateRenderSlot(Guest& g, RenderSlotTablePtr table, uint32_t size) {
    // One hold covers finding, naming and filling the slot, so two callers cannot be given the
    // same one.
    TableLock hold(g, table);
    const int32_t index = FindFreeRenderSlot(g, table);
    if (index < 0) return kNoRenderSlotHandle;
    const uint32_t handle = MakeRenderSlotHandle(g, table, index);
    RegisterRenderSlot(g, table, index, handle, size);
    return handle;
}

uint32_t LockRenderSlotForWrite(Guest& g, RenderSlotTablePtr table, uint32_t handle) {
    TableLock hold(g, table);
    if (!CheckCurrent(g, table, handle)) return 0;
    const uint32_t index = SlotIndex(handle);
    const uint32_t state = table->states[index];
    AssertMsg(g, (state & kRenderSlotWriteLocked) == 0, kSlotAlreadyWriteLockedMessage, index);
    AssertMsg(g, (state & kRenderSlotAllocated) != 0, kSlotNotAllocatedMessage, index);
    // The asserts only report, so the refusal is made here; a second writer gets 0 instead of the
    // buffer.
    if ((state & kRenderSlotWriteLocked) || !(state & kRenderSlotAllocated)) return 0;
    // A bank whose buffer could not be allocated has nothing to write into;
    // locking it would leave a lock its writer never gives back.
    const uint32_t buffer = table->buffers[table->write_bank][index];
    if (!buffer) return 0;
    // Any read count in the word is kept: a reader may hold the same slot in the read bank
    // meanwhile.
    StoreShared(table->states[index], state | kRenderSlotWriteLocked);
    table->write_lock_count += 1;
    return buffer;
}
TITLE_FUNCTION(0x820dc618, LockRenderSlotForWrite);

void UnlockRenderSlotWrite(Guest& g, RenderSlotTablePtr table, uint32_t handle) {
    TableLock hold(g, table);
    if (!CheckCurrent(g, table, handle)) return;
    const uint32_t index = SlotIndex(handle);
    const uint32_t state = table->states[index];
    AssertMsg(g, (state & kRenderSlotAllocated) != 0, kSlotNotAllocatedMessage, index);
    AssertMsg(g, (state & kRenderSlotWriteLocked) != 0, kSlotNotWriteLockedMessage, index);
    if (!(state & kRenderSlotAllocated) || !(state & kRenderSlotWriteLocked)) return;
    StoreShared(table->states[index], state - kRenderSlotWriteLocked);
    // Marks the current write bank, so a write has to be unlocked before AdvanceWriteBank runs, or
    // the mark would land on the wrong bank.
    table->written[table->write_bank][index] = 1;
    table->write_lock_count -= 1;
}
TITLE_FUNCTION(0x820dc6b8, UnlockRenderSlotWrite);

uint32_t LockRenderSlotForRead(Guest& g, RenderSlotTablePtr table, uint32_t handle) {
    // A quick test without the lock, and without a report: a reader with an old handle just gets
    // 0.
    if (!IsCurrent(table, handle)) return 0;
    TableLock hold(g, table);
    if (!CheckCurrent(g, table, handle)) return 0;  // released and taken again meanwhile
    const uint32_t index = SlotIndex(handle);
    const uint32_t bank = table->read_bank;
    const uint32_t buffer = table->buffers[bank][index];
    const uint32_t state = table->states[index];
    // A record not written in this bank is an ordinary case and gives 0 unreported, so readers
    // have to be ready for 0.
    if (!buffer || !table->written[bank][index] || !(state & kRenderSlotAllocated)) return 0;
    // The count lives inside the state word, so several readers can hold a slot at once and each
    // has to unlock once.
    StoreShared(table->states[index], state + kRenderSlotOneReadLock);
    table->read_lock_count += 1;
    return buffer;
}
TITLE_FUNCTION(0x820dc538, LockRenderSlotForRead);

void UnlockRenderSlotRead(Guest& g, RenderSlotTablePtr table, uint32_t handle) {
    TableLock hold(g, table);
    if (!CheckCurrent(g, table, handle)) return;
    const uint32_t index = SlotIndex(handle);
    const uint32_t state = table->states[index];
    AssertMsg(g, (state & kRenderSlotAllocated) != 0, kSlotNotAllocatedMessage, index);
    AssertMsg(g, (state & kRenderSlotReadLockMask) != 0, kSlotNoReadLockMessage, index);
    // Without this test, subtracting from a count of zero would borrow from other bits of the
    // state word.
    if (!(state & kRenderSlotAllocated) || !(state & kRenderSlotReadLockMask)) return;
    StoreShared(table->states[index], state - kRenderSlotOneReadLock);
    table->read_lock_count -= 1;
}
TITLE_FUNCTION(0x820dc758, UnlockRenderSlotRead);

void ReleaseRenderSlot(Guest& g, RenderSlotTablePtr table, uint32_t handle) {
    if (!CheckCurrent(g, table, handle)) return;  // never frees another owner's slot
    const uint32_t index = SlotIndex(handle);
    // A slot already released keeps its handle word but would never reach state 1.
    const bool allocated = (LoadShared(table->states[index]) & kRenderSlotAllocated) != 0;
    AssertMsg(g, allocated, kSlotNotAllocatedMessage, index);
    if (!allocated) return;
    while (LoadShared(table->states[index]) != kRenderSlotAllocated) SleepMs(g, 1);
    // Taken only after the wait, because the unlock calls that bring the state down need this
    // lock. A new lock can slip in between, so the state is checked once more below.
    TableLock hold(g, table);
    const uint32_t state = table->states[index];
    AssertMsg(g, state == kRenderSlotAllocated, kSlotStillLockedMessage, index);
    if (state != kRenderSlotAllocated) return;
    FreeSlotBuffers(g, table, index);
    table->sizes[index] = 0u;
    // Frees the slot for FindFreeRenderSlot. The handle word stays, so that the next owner's
    // generation follows on from it.
    StoreShared(table->states[index], 0);
    table->used_count -= 1;
    // A new owner's zeroed buffers must not read as written by the old one.
    for (uint32_t bank = 0; bank < kRenderSlotBanks; ++bank) table->written[bank][index] = 0;
}
TITLE_FUNCTION(0x820df9d8, ReleaseRenderSlot);

void AdvanceWriteBank(Guest& g, RenderSlotTablePtr table) {
    const uint32_t next = NextBank(LoadShared(table->write_bank));
    // Waits until the reader has left the next bank, without the table lock, which AdvanceReadBank
    // needs in order to move. A quit request ends the wait with the bank unchanged.
    while (LoadShared(table->read_bank) == next) {
        if (IsQuitRequested(g)) return;
        SleepMs(g, 1);
    }
    TableLock hold(g, table);
    AssertMsg(g, table->write_lock_count == 0u, kWriteLocksHeldMessage, uint32_t(table->write_lock_count));
    StoreShared(table->write_bank, next);
    // Drops the marks of the last round in this bank, so that only records written from now on can
    // be read from it.
    std::memset(table->written[next], 0, kRenderSlotCount);
}
TITLE_FUNCTION(0x820dc3d0, AdvanceWriteBank);

// Mirrors AdvanceWriteBank but leaves the written marks alone: a record stays readable until the
// writer comes around to its bank.
void AdvanceReadBank(Guest& g, RenderSlotTablePtr table) {
    const uint32_t next = NextBank(LoadShared(table->read_bank));
    while (LoadShared(table->write_bank) == next) {
        if (IsQuitRequested(g)) return;
        SleepMs(g, 1);
    }
    TableLock hold(g, table);
    // A read lock still held here would guard a buffer in a bank the writer may soon enter and
    // overwrite, hence the report.
    AssertMsg(g, table->read_lock_count == 0u, kReadLocksHeldMessage, uint32_t(table->read_lock_count));
    StoreShared(table->read_bank, next);
}
TITLE_FUNCTION(0x820dc498, AdvanceReadBank);

}  // namespace title
