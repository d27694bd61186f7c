/*
 * Runs a seconds clock over the performance counter and holds the quit flag. Starting the clock
 * stores a frequency and a base tick chosen so that one formula, scale times ticks since the base
 * over frequency, already includes the start offset. A reading loads these values afresh and
 * changes none of them.
 */
#include "generated/default/gfx/title_clock.h"

#include <atomic>
#include <cmath>

#include "generated/default/core/services_data.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/sdk/xapi/xapi_time.h"

namespace title {

uint64_t ReadTickCounter() {
    const uint64_t ticks = xapi::PerformanceCounter();
    return uint32_t(ticks) != 0 ? ticks : xapi::PerformanceCounter();
}

int32_t ReadTickCounterRaw(Guest&) { return int32_t(uint32_t(ReadTickCounter())); }
TITLE_FUNCTION_SYNTHETIC(ReadTickCounterRaw);

void RequestQuit(Guest&) {
    // Relaxed order makes the byte itself atomic but orders no other memory, so a thread that sees
    // the request must not infer that other writes are visible to it.
    std::atomic_ref<uint8_t>(*GuestToHost(services_data::kQuitRequestFlag))
        .store(1, std::memory_order_relaxed);
}
TITLE_FUNCTION(0x82116ee0, RequestQuit);

uint8_t QuitRequested() {
    return std::atomic_ref<uint8_t>(*GuestToHost(services_data::kQuitRequestFlag))
        .load(std::memory_order_relaxed);
}

void InitTitleClock(Guest&, double start) {
    using namespace gfx_data;
    const uint64_t ticks = ReadTickCounter();
    Store64(kClockBaseTicks, ticks);
    const double frequency = double(int64_t(xapi::PerformanceFrequency()));
    StoreF64(kClockFrequency, frequency);
    // Moves the base back by the start offset in ticks. With a scale of 1, 50,000,000 ticks a
    // second and a start of 2, the base lies 100,000,000 ticks before now, so an immediate reading
    // gives 2.
    StoreF64(kClockBase, std::fma(-(frequency / LoadF64(kClockScale)), start, double(int64_t(ticks))));
}
TITLE_FUNCTION_SYNTHETIC(InitTitleClock);

double ReadTimerSeconds() {
    using namespace gfx_data;
    const double now = double(int64_t(ReadTickCounter()));
    // Before the clock is started it counts from the counter's own zero.
    const double frequency = LoadF64(kClockFrequency);
    if (frequency == 0.0) return now / double(int64_t(xapi::PerformanceFrequency()));
    return LoadF64(kClockScale) * ((now - LoadF64(kClockBase)) / frequency);
}

double ReadTimerSeconds(Guest&) { return ReadTimerSeconds(); }

namespace {
// The guest entry is the overload that takes the guest context.
constexpr double (*kReadTimerSecondsEntry)(Guest&) = &ReadTimerSeconds;
KEL_ENTRY_INIT const EntryRegistrar kReadTimerSecondsRegistrar{0, &TranslatedEntry<kReadTimerSecondsEntry>,
                                                "ReadTimerSeconds",
                                                &EntryAddress<kReadTimerSecondsEntry>::value};
}  // namespace

}  // namespace title
