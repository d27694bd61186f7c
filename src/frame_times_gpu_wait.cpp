// The GPU progress poll and ring-buffer wait hooks, and placing all three hooks.

#include <sched.h>

#include <atomic>
#include <chrono>

#include "generated/default/sdk/gfx/pgl_present.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/logging/logging.h"
#include "runtime/memory/be.h"
#include "runtime/memory/guest_memory.h"
#include "src/cpu_pause_hint.h"
#include "src/frame_times.h"
#include "src/frame_times_internal.h"

TERN_DEFINE_bool(kel_gpu_poll_backoff, false, "Kel Talvane",
                 "Yield after repeated unchanged GPU progress polls");

namespace {

// Words of the poll's record (guest r3) and of the library's device record.
constexpr uint32_t kPollRecordDevice = 0x0;
constexpr uint32_t kPollRecordLastValue = 0x8;
constexpr uint32_t kPollRecordChangeTick = 0xC;
// Byte offset into the device record, tested with the mask below; the other offsets here are of
// 32-bit words.
constexpr uint32_t kDeviceGpuFlags = 0x2ABD;  // byte
constexpr uint8_t kGpuFlagNoWait = 0x02;
constexpr uint32_t kDeviceOwner = 0x2A88;
constexpr uint32_t kDeviceProgressCounter = 0x2A90;  // guest pointer to the counter
constexpr uint32_t kDevicePollProgress = 0x2B00;
using tern::kernel::GuestThreadState;

// Ticks without progress after which the library's own poll decides.
constexpr uint32_t kStallTicks = 5000;
// Together these give one pause per 32 unchanged polls and one yield per 32 * 64 = 2048.
constexpr uint32_t kPollsPerPause = 32;
constexpr uint32_t kPausesPerYield = 64;

// The bodies the hooks replaced, null while a hook is not placed. InstallFrameHooks stores them
// with release and the hooks load them with acquire.
std::atomic<PPCFunc*> g_present{nullptr};
std::atomic<PPCFunc*> g_gpu_poll{nullptr};
std::atomic<PPCFunc*> g_ring_wait{nullptr};

void YieldThread() { sched_yield(); }
// Held as pointers so that SetPollBackoffActions can swap them while other threads poll.
std::atomic<void (*)()> g_pause_action{&CpuPauseHint};
std::atomic<void (*)()> g_yield_action{&YieldThread};

// One thread's run of polls that saw the same counter at the same address with the same value.
struct PollBackoffCounters {
    uint32_t counter_address = 0;
    uint32_t counter_value = 0;
    uint32_t unchanged_polls = 0;
    uint32_t pauses = 0;
};
// Per thread, so that one poller's streak neither shortens nor lengthens another's.
thread_local PollBackoffCounters t_backoff;
thread_local RingWaitTotals t_ring_wait;

// Guest memory is big-endian; these two helpers convert to and from host order.
uint32_t Load32At(uint8_t* base, uint32_t address) {
    return LoadBE<uint32_t>(tern::memory::TranslateWithBase(base, address));
}
void Store32At(uint8_t* base, uint32_t address, uint32_t value) {
    StoreBE<uint32_t>(tern::memory::TranslateWithBase(base, address), value);
}
// The tick word is written by the runtime's ticker thread.
uint32_t LoadTick(uint8_t* base, uint32_t address) {
    auto* word = reinterpret_cast<uint32_t*>(tern::memory::TranslateWithBase(base, address));
    // The load must be atomic because another thread writes the word. Relaxed order is enough, as
    // only the number itself is used. The byte swap comes after the load, on the local copy.
    return ByteSwap(std::atomic_ref<uint32_t>(*word).load(std::memory_order_relaxed));
}

// With no body to call, r3 becomes 0, which GpuPollBackoffHook reads as not busy.
void CallReplaced(const std::atomic<PPCFunc*>& replaced, PPCContext& ctx, uint8_t* base) {
    if (PPCFunc* f = replaced.load(std::memory_order_acquire)) {
        f(ctx, base);
    } else {
        ctx.r3.u64 = 0;
    }
}

// Slows the calling thread in two steps while the progress counter stands still: a pause at every
// 32nd unchanged poll, and a yield as well at every 64th pause.
void BackOff(uint8_t* base, uint32_t device) {
    const uint32_t address = Load32At(base, device + kDeviceProgressCounter);
    const uint32_t value = Load32At(base, address);
    PollBackoffCounters& c = t_backoff;
    // The address is compared too, so a different counter that happens to hold the same value
    // still starts a new streak.
    if (address != c.counter_address || value != c.counter_value) {
        c = {address, value, 0, 0};
        return;
    }
    if (++c.unchanged_polls < kPollsPerPause) return;
    c.unchanged_polls = 0;
    g_pause_action.load(std::memory_order_relaxed)();
    if (++c.pauses < kPausesPerYield) return;
    c.pauses = 0;
    g_yield_action.load(std::memory_order_relaxed)();  // last: the yield delays nothing after it
}

// Ties a guest function address to its hook and to the pointer that receives the replaced body.
// Install and Remove both walk this table, so a further hook needs only a row here and its own
// pointer.
struct HookSlot {
    uint32_t address;
    PPCFunc* hook;
    std::atomic<PPCFunc*>* replaced;
    const char* name;
};
const HookSlot kHookSlots[] = {
    {title::pgl::kPresentAddress, &PresentHook, &g_present, "Present"},
    {title::pgl::kGpuPollAddress, &GpuPollBackoffHook, &g_gpu_poll, "GPU progress poll"},
    {title::pgl::kRingWaitAddress, &RingWaitTimingHook, &g_ring_wait, "ring-buffer wait"},
};

}  // namespace

namespace frame_hooks {

PPCFunc* ReplacedPresent() { return g_present.load(std::memory_order_acquire); }
PPCFunc* ReplacedGpuPoll() { return g_gpu_poll.load(std::memory_order_acquire); }
PPCFunc* ReplacedRingWait() { return g_ring_wait.load(std::memory_order_acquire); }

// The two actions are exchanged one after the other, not as a pair. Passing the returned value
// back in restores the earlier ones.
PollBackoffActions SetPollBackoffActions(PollBackoffActions actions) {
    return {g_pause_action.exchange(actions.pause), g_yield_action.exchange(actions.yield)};
}

}  // namespace frame_hooks

void ResetRingWaitTotals() { t_ring_wait = {}; }
RingWaitTotals GetRingWaitTotals() { return t_ring_wait; }

// Takes the poll record in r3 and leaves the answer there, nonzero for busy. It keeps the last
// counter value and the tick of its last change in the guest's own record, where the replaced poll
// is handed them too.
void GpuPollBackoffHook(PPCContext& ctx, uint8_t* base) {
    const uint32_t record = ctx.r3.u32;
    const uint32_t device = record ? Load32At(base, record + kPollRecordDevice) : 0;
    if (!device) {
        // No device to measure: the library's poll knows what to answer.
        CallReplaced(g_gpu_poll, ctx, base);
        return;
    }
    // This flag answers not busy at once and leaves the record untouched.
    if (*tern::memory::TranslateWithBase(base, device + kDeviceGpuFlags) & kGpuFlagNoWait) {
        ctx.r3.u64 = 0;
        return;
    }
    const uint32_t block = ctx.r13.u32;
    const uint32_t thread = block ? Load32At(base, block + GuestThreadState::kThreadRecordPointerOffset) : 0;
    // Without a thread record there is no tick to measure a stall with, so the replaced poll
    // decides.
    if (!thread) {
        CallReplaced(g_gpu_poll, ctx, base);
        return;
    }
    const uint32_t tick = LoadTick(base, thread + GuestThreadState::kThreadTickOffset);
    const uint32_t counter = Load32At(base, Load32At(base, device + kDeviceProgressCounter));
    // Value and tick are updated together, so the tick marks when this record first saw the
    // current value.
    if (Load32At(base, record + kPollRecordLastValue) != counter) {
        Store32At(base, record + kPollRecordChangeTick, tick);
        Store32At(base, record + kPollRecordLastValue, counter);
    }
    // For the thread that owns the device, a nonzero progress word counts as movement even when
    // the counter stands still, so the stall time starts over.
    if (Load32At(base, thread + GuestThreadState::kThreadIdentityOffset) ==
            Load32At(base, device + kDeviceOwner) &&
        Load32At(base, device + kDevicePollProgress) != 0) {
        Store32At(base, record + kPollRecordChangeTick, tick);
    }
    bool busy = true;
    // Unsigned subtraction stays right when the tick wraps: from 0xFFFFFF00 to 0x100 is 0x200, or
    // 512 ticks, still below 5000.
    if (tick - Load32At(base, record + kPollRecordChangeTick) >= kStallTicks) {
        CallReplaced(g_gpu_poll, ctx, base);
        // The replaced poll's r3 stands as the answer; busy only decides whether to back off.
        busy = ctx.r3.u32 != 0;
    } else {
        ctx.r3.u64 = 1;
    }
    // BackOff gets no context and so cannot alter r3: the flag changes how fast the thread polls,
    // not what it is told.
    if (busy && FLAGS_kel_gpu_poll_backoff_storage_().load(std::memory_order_relaxed)) BackOff(base, device);
}

void RingWaitTimingHook(PPCContext& ctx, uint8_t* base) {
    const int64_t start = frame_hooks::SteadyNanoseconds();
    CallReplaced(g_ring_wait, ctx, base);
    // Added up, since one frame can wait several times; PresentHook resets the sum.
    t_ring_wait.nanoseconds += uint64_t(frame_hooks::SteadyNanoseconds() - start);
    t_ring_wait.calls += 1;
}

bool InstallFrameHooks() {
    bool all = true;
    for (const HookSlot& slot : kHookSlots) {
        // A filled slot is skipped because overriding again would hand back the hook as its own
        // replaced body, and it would then call itself without end. A slot that failed stays null,
        // so a later call tries it again.
        if (slot.replaced->load()) continue;
        PPCFunc* replaced = tern::runtime::OverrideFunction(slot.address, slot.hook);
        if (!replaced) {
            TERN_LOG_ERROR("core", "frame hooks: no {} at {:08X} to replace", slot.name, slot.address);
            all = false;
            continue;
        }
        slot.replaced->store(replaced, std::memory_order_release);
    }
    return all;
}

void RemoveFrameHooks() {
    for (const HookSlot& slot : kHookSlots) {
        PPCFunc* replaced = slot.replaced->load();
        if (!replaced) continue;
        // The table entry is restored before the pointer is cleared; the other way round, a new
        // call could enter the hook and find no body to forward to.
        tern::runtime::OverrideFunction(slot.address, replaced);
        slot.replaced->store(nullptr, std::memory_order_release);
    }
}
