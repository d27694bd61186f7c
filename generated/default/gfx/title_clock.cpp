#include "generated/default/gfx/title_clock.h"

#include <cmath>

#include "generated/default/gfx/gfx_data.h"
#include "generated/default/sdk/xapi/xapi_time.h"

namespace title {

void InitTitleClock(Guest&, double start) {
    using namespace gfx_data;
    const uint64_t ticks = xapi::PerformanceCounter();
    Store64(kClockBaseTicks, ticks);
    const double frequency = double(int64_t(xapi::PerformanceFrequency()));
    StoreF64(kClockFrequency, frequency);
    StoreF64(kClockBase, std::fma(-(frequency / LoadF64(kClockScale)), start, double(int64_t(ticks))));
}
TITLE_FUNCTION_SYNTHETIC(InitTitleClock);

double ReadTimerSeconds() {
    using namespace gfx_data;
    const double now = double(int64_t(xapi::PerformanceCounter()));
    // Before the clock is started it counts from the counter's own zero.
    const double frequency = LoadF64(kClockFrequency);
    if (frequency == 0.0) return now / double(int64_t(xapi::PerformanceFrequency()));
    return LoadF64(kClockScale) * ((now - LoadF64(kClockBase)) / frequency);
}

double ReadTimerSeconds(Guest&) { return ReadTimerSeconds(); }

namespace {
// The guest entry is the overload that takes the guest context.
constexpr double (*kReadTimerSecondsEntry)(Guest&) = &ReadTimerSeconds;
const EntryRegistrar kReadTimerSecondsRegistrar{0, &TranslatedEntry<kReadTimerSecondsEntry>,
                                                "ReadTimerSeconds",
                                                &EntryAddress<kReadTimerSecondsEntry>::value};
}  // namespace

}  // namespace title
