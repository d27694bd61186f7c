// A stand-in for the NVIDIA management library, loaded by path by the performance HUD's tests. The test
// sets its answers through fake_nvml_set in the same loaded copy.

#include <cstdint>
#include <mutex>

namespace {
// The HUD's sampler thread asks while the test sets the answers.
std::mutex g_mutex;
// Zero is the success code, so before the first fake_nvml_set a caller gets working calls that
// report zero readings, not failures.
int g_init_rc = 0;
int g_util_rc = 0;
unsigned g_util = 0;
unsigned g_clock = 0;
int g_pstate = 0;
unsigned g_power_mw = 0;
unsigned long long g_reasons = 0;
// Left alone by fake_nvml_set and never reset, so it grows for as long as this loaded copy lives.
// A test that wants the shutdowns of one run must compare against an earlier reading.
int g_shutdowns = 0;
// Nothing reads its value. Its address is the device handle, and the query functions ignore the
// handle they are given.
int g_dummy_device = 0;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void fake_nvml_set(int init_rc, int util_rc, unsigned util,
                                                          unsigned clock, int pstate, unsigned power_mw,
                                                          unsigned long long reasons) {
    // One lock covers the seven stores, so no query sees a half-written set. Queries lock one at a
    // time, though, so a sampler making several calls can still combine old and new answers.
    std::lock_guard lock(g_mutex);
    g_init_rc = init_rc;
    g_util_rc = util_rc;
    g_util = util;
    g_clock = clock;
    g_pstate = pstate;
    g_power_mw = power_mw;
    g_reasons = reasons;
}
__attribute__((visibility("default"))) int fake_nvml_shutdowns() {
    std::lock_guard lock(g_mutex);
    return g_shutdowns;
}

__attribute__((visibility("default"))) int nvmlInit_v2() {
    std::lock_guard lock(g_mutex);
    return g_init_rc;
}
__attribute__((visibility("default"))) int nvmlShutdown() {
    std::lock_guard lock(g_mutex);
    ++g_shutdowns;
    return 0;
}
__attribute__((visibility("default"))) int nvmlDeviceGetHandleByIndex_v2(unsigned index, void** device) {
    // Device 0 is the one that exists. Another index returns 2 and leaves *device unwritten.
    if (index != 0) return 2;
    *device = &g_dummy_device;
    return 0;
}
__attribute__((visibility("default"))) int nvmlDeviceGetUtilizationRates(void*, unsigned* rates) {
    std::lock_guard lock(g_mutex);
    // On a failure code the caller's rates stay as they were.
    if (g_util_rc != 0) return g_util_rc;
    // The caller must provide room for two unsigned values, the second of which is written as 0.
    rates[0] = g_util;
    rates[1] = 0;
    return 0;
}
__attribute__((visibility("default"))) int nvmlDeviceGetClockInfo(void*, int type, unsigned* mhz) {
    std::lock_guard lock(g_mutex);
    // Clock type 0 is the one answered; others return 2 without writing *mhz.
    if (type != 0) return 2;
    *mhz = g_clock;
    return 0;
}
__attribute__((visibility("default"))) int nvmlDeviceGetPerformanceState(void*, int* pstate) {
    std::lock_guard lock(g_mutex);
    *pstate = g_pstate;
    return 0;
}
__attribute__((visibility("default"))) int nvmlDeviceGetPowerUsage(void*, unsigned* mw) {
    std::lock_guard lock(g_mutex);
    *mw = g_power_mw;
    return 0;
}
__attribute__((visibility("default"))) int nvmlDeviceGetCurrentClocksEventReasons(void*,
                                                                                  unsigned long long* bits) {
    std::lock_guard lock(g_mutex);
    *bits = g_reasons;
    return 0;
}
}
