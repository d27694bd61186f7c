// The waitable timer the frame pacer sleeps on: it fires after its relative due
// time, stays signalled until armed again, and refuses what it does not support.

#include "hostapi/waitable_timer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace hostapi;

TEST(WaitableTimer, FiresAfterItsRelativeDueTimeAndStaysSignalled) {
    WaitableTimer* timer =
        CreateWaitableTimerExW(nullptr, nullptr, kCreateWaitableTimerHighResolution, kTimerAllAccess);
    ASSERT_NE(timer, nullptr);
    // Due times count in units of 100 nanoseconds and a negative one is relative, so 20,000 units
    // are 2 ms.
    const int64_t two_ms = -20'000;
    // The clock is read before arming, so time spent in the calls can only lengthen the measured
    // wait and the lower bound holds.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SetWaitableTimer(timer, &two_ms, 0, nullptr, nullptr, false));
    EXPECT_EQ(WaitForSingleObject(timer, kWaitInfinite), kWaitObject0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2));
    EXPECT_EQ(WaitForSingleObject(timer, 0), kWaitObject0) << "signalled until armed again";

    // Arming again has to clear the signal left by the first round: with 3,600 seconds to go, a
    // wait of zero times out at once.
    const int64_t an_hour = -36'000'000'000;
    ASSERT_TRUE(SetWaitableTimer(timer, &an_hour, 0, nullptr, nullptr, false));
    EXPECT_EQ(WaitForSingleObject(timer, 0), kWaitTimeout);
}

TEST(WaitableTimer, RefusesWhatItDoesNotSupport) {
    const wchar_t name[] = L"pacer";
    EXPECT_EQ(CreateWaitableTimerExW(nullptr, name, 0, kTimerAllAccess), nullptr);
    // There is no name here, so the refusal comes from the flag.
    EXPECT_EQ(CreateWaitableTimerExW(nullptr, nullptr, 0x80, kTimerAllAccess), nullptr);
    WaitableTimer* timer = CreateWaitableTimerExW(nullptr, nullptr, 0, kTimerAllAccess);
    ASSERT_NE(timer, nullptr);
    const int64_t absolute = 1;
    // One microsecond, a valid relative due time, so the two refusals that use it come from the
    // period of 16 and the null timer.
    const int64_t relative = -10;
    EXPECT_FALSE(SetWaitableTimer(timer, &absolute, 0, nullptr, nullptr, false));
    EXPECT_FALSE(SetWaitableTimer(timer, &relative, 16, nullptr, nullptr, false));
    EXPECT_FALSE(SetWaitableTimer(nullptr, &relative, 0, nullptr, nullptr, false));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), kWaitFailed);
}

}  // namespace
