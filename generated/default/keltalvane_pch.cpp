/*
 * Handles the trap instructions of translated code and keeps the count of open interrupt-disabled
 * sections. A section holds the recursive global mutex from disable to enable, so ReadGuestMsr,
 * which takes the same mutex, waits for another thread's section to close but passes at once
 * inside its own.
 */
#include "generated/default/keltalvane_pch.h"

#include <atomic>

#include "runtime/logging/logging.h"
#include "runtime/thread/global_critical_region.h"

namespace {
std::atomic<int32_t> g_interrupt_disable_count{0};

tern::LogCategoryId CpuLog() {
    static tern::LogCategoryId id = tern::RegisterLogCategory("cpu");
    return id;
}

constexpr const char* kSourceFile = "generated/default/keltalvane_pch";
}  // namespace

void ppc_trap(PPCContext& ctx, uint8_t* base, uint16_t type) {
    using tern::LogLevel;
    const tern::LogCategoryId log = CpuLog();
    const tern::LogSource where{kSourceFile, __LINE__, "ppc_trap"};
    switch (type) {
        case 0:
        case 22:
            tern::LogFormat(log, LogLevel::warn, where, "tw/td trap hit (type {})", type);
            break;
        case 20:
        case 26: {
            if (!tern::LogEnabled(log, LogLevel::debug)) break;
            // r3 holds the guest address of the text and the low 16 bits of r4 its length, so the
            // text needs no terminator.
            uint32_t address = ctx.r3.u32;
            uint32_t length = ctx.r4.u32 & 0xFFFF;
            const char* text = reinterpret_cast<const char*>(tern::memory::TranslateWithBase(base, address));
            tern::LogFormat(log, LogLevel::debug, where, "(service trap) {}", std::string_view(text, length));
            break;
        }
        case 25:
            break;
        default:
            tern::LogFormat(log, LogLevel::warn, where, "Unknown trap type {}", type);
            break;
    }
}

void LockGlobalCriticalRegion(std::recursive_mutex& mutex) { mutex.lock(); }

uint64_t ReadGuestMsr() {
    auto& mutex = tern::thread::global_critical_region::mutex();
    LockGlobalCriticalRegion(mutex);
    int32_t count = g_interrupt_disable_count.load();
    mutex.unlock();
    return count == 0 ? 0x8000 : 0;
}

namespace {
void MergeMsr(PPCContext& ctx, uint64_t source) {
    // Only the bits of 0x8020 come from the source: msr 0x9030 with source 0x8000 becomes 0x9010.
    ctx.msr = (ctx.msr & ~0x8020u) | (uint32_t(source) & 0x8020u);
}
}  // namespace

void GuestDisableInterrupts(PPCContext& ctx, uint64_t source) {
    MergeMsr(ctx, source);
    LockGlobalCriticalRegion(tern::thread::global_critical_region::mutex());
    g_interrupt_disable_count.fetch_add(1);
}

void GuestEnableInterrupts(PPCContext& ctx, uint64_t source) {
    MergeMsr(ctx, source);
    // Counting down before the unlock lets the next owner see this section closed. The thread that
    // disabled must enable, since it owns the mutex.
    g_interrupt_disable_count.fetch_sub(1);
    tern::thread::global_critical_region::mutex().unlock();
}

int32_t InterruptDisableCount() { return g_interrupt_disable_count.load(); }
