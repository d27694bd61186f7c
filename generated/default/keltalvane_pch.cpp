#include "generated/default/keltalvane_pch.h"

#include <atomic>

#include "runtime/logging/logging.h"
#include "runtime/thread/global_critical_region.h"

namespace {
std::atomic<int32_t> g_interrupt_disable_count{0};

spdlog::logger* CpuLogger() {
    static tern::LogCategoryId id = tern::RegisterLogCategory("cpu");
    return tern::GetLoggerRaw(id);
}

constexpr const char* kSourceFile = "generated/default/keltalvane_pch";
}  // namespace

void ppc_trap(PPCContext& ctx, uint8_t* base, uint16_t type) {
    spdlog::logger* log = CpuLogger();
    if (!log) return;
    const spdlog::source_loc where{kSourceFile, __LINE__, "ppc_trap"};
    switch (type) {
        case 0:
        case 22:
            log->log(where, spdlog::level::warn, "tw/td trap hit (type {})", type);
            break;
        case 20:
        case 26: {
            if (!log->should_log(spdlog::level::debug)) break;
            uint32_t address = ctx.r3.u32;
            uint32_t length = ctx.r4.u32 & 0xFFFF;
            const char* text = reinterpret_cast<const char*>(tern::memory::TranslateWithBase(base, address));
            log->log(where, spdlog::level::debug, "(service trap) {}", std::string_view(text, length));
            break;
        }
        case 25:
            break;
        default:
            log->log(where, spdlog::level::warn, "Unknown trap type {}", type);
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
    g_interrupt_disable_count.fetch_sub(1);
    tern::thread::global_critical_region::mutex().unlock();
}

int32_t InterruptDisableCount() { return g_interrupt_disable_count.load(); }
