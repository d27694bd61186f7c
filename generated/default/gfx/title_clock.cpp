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

double ReadTimerSeconds(Guest&) {
    using namespace gfx_data;
    const double now = double(int64_t(xapi::PerformanceCounter()));
    return LoadF64(kClockScale) * ((now - LoadF64(kClockBase)) / LoadF64(kClockFrequency));
}
static const EntryRegistrar kReadTimerSecondsEntry{
    0, &TranslatedEntry<static_cast<double (*)(Guest&)>(&ReadTimerSeconds)>, "ReadTimerSeconds",
    &EntryAddress<static_cast<double (*)(Guest&)>(&ReadTimerSeconds)>::value};

double ReadTimerSeconds() {
    return double(int64_t(xapi::PerformanceCounter())) / double(int64_t(xapi::PerformanceFrequency()));
}

}  // namespace title
