/*
 * Gives each guest thread a slot and derives from the slot number where its stack and processor
 * block lie. Construction commits and clears both ranges, fills in the processor block's pointer
 * words and sets the start registers; destruction stops the tick updates and hands the slot back.
 * The slot table is shared by all threads under one mutex, while the current state is kept per
 * host thread through MakeCurrent.
 */
#include "runtime/kernel/guest_thread_state.h"

#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "runtime/kernel/thread_tick.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/guest_ptr.h"

namespace tern::kernel {

namespace {
std::mutex g_slots_mutex;
std::bitset<memory::kStackSlots> g_slots_used;
thread_local GuestThreadState* t_current = nullptr;

uint32_t TakeSlot() {
    std::lock_guard lock(g_slots_mutex);
    for (uint32_t i = 0; i < memory::kStackSlots; ++i) {
        if (!g_slots_used[i]) {
            g_slots_used[i] = true;
            return i;
        }
    }
    std::fprintf(stderr, "guest threads: all %u stacks are in use\n", memory::kStackSlots);
    std::abort();
}
}  // namespace

GuestThreadState::GuestThreadState(memory::Memory& memory)
    : memory_(memory), context_(std::make_unique<PPCContext>()), slot_(TakeSlot()) {
    using namespace memory;
    // One uncommitted guard page below each stack catches an overflow.
    stack_low_ = kStackRegionBase + slot_ * kStackSize + kPageSize;
    // The top of slot 0 is the start of slot 1's guard page, so neighbouring stacks never touch.
    stack_top_ = kStackRegionBase + (slot_ + 1) * kStackSize;
    processor_block_ = kProcessorBlockBase + slot_ * kProcessorBlockSize;
    memory_.Commit(stack_low_, stack_top_ - stack_low_);
    memory_.Commit(processor_block_, kProcessorBlockSize);
    std::memset(memory_.Translate(stack_low_), 0, stack_top_ - stack_low_);
    std::memset(memory_.Translate(processor_block_), 0, kProcessorBlockSize);
    // These writes must follow the clearing above, which would wipe the pointers and the identity.
    Store32(processor_block_, local_storage());
    Store32(processor_block_ + kThreadRecordPointerOffset, thread_record());
    set_identity(processor_block_);
    tick_registration_ = AddTickWord(memory_, thread_record() + kThreadTickOffset);

    std::memset(context_.get(), 0, sizeof(PPCContext));
    context_->r1.u64 = stack_top_ - kStackReserveForCallee;
    context_->r13.u64 = processor_block_;
    context_->msr = 0x8000;
}

GuestThreadState::~GuestThreadState() {
    // The tick word lies in this slot's processor block, so its updates end before the slot can go
    // to another thread.
    RemoveTickWord(tick_registration_);
    if (t_current == this) t_current = nullptr;
    std::lock_guard lock(g_slots_mutex);
    g_slots_used[slot_] = false;
}

void GuestThreadState::set_identity(uint32_t identity) {
    StoreBE<uint32_t>(memory_.Translate(thread_record() + kThreadIdentityOffset), identity);
}

GuestThreadState* GuestThreadState::Current() { return t_current; }
void GuestThreadState::MakeCurrent() { t_current = this; }

}  // namespace tern::kernel
