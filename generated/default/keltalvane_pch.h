#pragma once
// What every piece of translated title code includes: guest memory access, the
// guest context, the indirect-call path, the trap handler and the interrupt
// state helpers.

#include <cstdint>
#include <cstring>
#include <mutex>

#include "runtime/cpu/function_table.h"
#include "runtime/cpu/image_info.h"
#include "runtime/cpu/ppc_context.h"
#include "runtime/memory/be.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_ptr.h"
#include "runtime/memory/guest_text.h"

// The pair every title function works on: the calling thread's guest context and
// the guest memory base.
struct Guest {
    PPCContext& ctx;
    uint8_t* base;
};

// An indirect call or branch of translated code: the lookup table after the
// image first, the runtime's resolver for everything it does not cover.
inline void CallIndirect(PPCContext& ctx, uint8_t* base, uint32_t target) {
    using namespace tern::memory;
    ctx.ctr.u64 = target;
    uint32_t offset = target - kCodeBase;
    if ((offset & ~0xFu) <= kLookupRange - 1) {
        PPCFunc* entry;
        std::memcpy(&entry, base + kLookupTableBase + uint64_t(offset) * 2, sizeof(entry));
        if (entry) {
            entry(ctx, base);
            return;
        }
    }
    ctx.indirect_target = target;
    tern::runtime::ResolveIndirectFunction(target)(ctx, base);
}

// Trap instructions of translated code; returns in every case.
void ppc_trap(PPCContext& ctx, uint8_t* base, uint16_t type);

// The guest's machine-state read: 0x8000 (external interrupts enabled) unless
// some guest thread is inside an interrupt-disabled section.
uint64_t ReadGuestMsr();

void LockGlobalCriticalRegion(std::recursive_mutex& mutex);

// The move-to-machine-state instruction in its low-bit form. Disabling takes the
// global critical region and counts; enabling undoes one disable.
void GuestDisableInterrupts(PPCContext& ctx, uint64_t source);
void GuestEnableInterrupts(PPCContext& ctx, uint64_t source);

// How many interrupt-disabled sections are open across all guest threads.
int32_t InterruptDisableCount();
