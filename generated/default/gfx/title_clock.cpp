#include "generated/default/gfx/title_clock.h"

#include "generated/default/sdk/xapi/xapi_time.h"

namespace title {

double ReadTimerSeconds() {
    return double(int64_t(xapi::PerformanceCounter())) / double(int64_t(xapi::PerformanceFrequency()));
}

}  // namespace title
