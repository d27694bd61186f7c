#include "src/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/log_capture.h"

namespace {

constexpr int64_t kPacerFrequency = 10'000'000;           // a 10 MHz counter
constexpr int64_t kPacerPeriod60 = kPacerFrequency / 60;  // 166666 ticks
constexpr int64_t kPacerNormalWork = 100'000;

// The pacer on a fake counter. Every read moves the counter on by one tick, so
// the spin ends; the fake timer counts in 100 ns units, one tick each, and
// comes back 0.9999 ms late (unless a test says otherwise), leaving one tick to
// spin. After each pacing call the counter stands one tick past the release.
class FramePacerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_limit_ = FLAGS_kel_frame_limit_storage_().load();
        saved_low_ = FLAGS_kel_frame_limit_low_storage_().load();
        SetLimits(60, 0);
        InstallFakeClock();
    }
    // The fake counter, and the pacer back in its state at process start.
    void InstallFakeClock() {
        SetFramePacerClock({kPacerFrequency, [this] { return now_++; },
                            [this] {
                                ++timers_made_;
                                return timer_made_;
                            },
                            [this](int64_t units) {
                                if (!arming_works_) return false;
                                sleeps_.push_back(units);
                                now_ += units + wake_late_;
                                return true;
                            }});
    }
    void TearDown() override {
        SetFramePacerClock(RealFramePacerClock());
        SetLimits(saved_limit_, saved_low_);
    }

    static void SetLimits(int32_t limit, int32_t low) {
        FLAGS_kel_frame_limit_storage_().store(limit);
        FLAGS_kel_frame_limit_low_storage_().store(low);
    }
    // One frame that comes `work` ticks after the previous release.
    void Frame(int64_t work) {
        now_ += work - 1;
        arrival_ = now_;
        FramePacerAfterPresent();
    }
    int64_t Released() const { return now_ - 1; }

    // The first half-second window at 60 fps: frame 0 opens it, frame 1 is a
    // long hitch (over budget, a new schedule), then normal frames on the
    // schedule; frame `frames_before` closes the window, arriving exactly at its
    // deadline. `extra_work` (when non-zero) replaces frame 2's work.
    void RunFirstWindow(int frames_before, int64_t extra_work = 0) {
        Frame(1);
        window_start_ = Released();
        Frame(5'000'000 - (frames_before - 1) * kPacerPeriod60 + 100'000);
        for (int k = 2; k < frames_before; ++k) Frame(k == 2 && extra_work ? extra_work : kPacerNormalWork);
        Frame(kPacerPeriod60);
    }

    int64_t now_ = 1'000'000;
    int64_t wake_late_ = kPacerFrequency / 1000 - 1;  // how late a timer wait comes back
    bool timer_made_ = true;                          // what making the timer answers
    bool arming_works_ = true;                        // what arming it answers
    int timers_made_ = 0;
    int64_t arrival_ = 0;  // of the last frame: what the pacer read first
    int64_t window_start_ = 0;
    std::vector<int64_t> sleeps_;
    int32_t saved_limit_ = 0;
    int32_t saved_low_ = 0;
};

TEST_F(FramePacerTest, HoldsFramesToThePeriodSleepingAllButTheLastMillisecond) {
    Frame(1);
    const int64_t first = Released();
    EXPECT_TRUE(sleeps_.empty()) << "the first frame starts the schedule without waiting";
    Frame(kPacerNormalWork);
    EXPECT_EQ(Released(), first + kPacerPeriod60);
    ASSERT_EQ(sleeps_.size(), 1u);
    EXPECT_EQ(sleeps_[0], kPacerPeriod60 - kPacerNormalWork - kPacerFrequency / 1000);
    EXPECT_EQ(GetFramePacerRate(), 60);

    // Less than a millisecond to go: no sleep, only the spin.
    Frame(kPacerPeriod60 - 5'000);
    EXPECT_EQ(Released(), first + 2 * kPacerPeriod60);
    EXPECT_EQ(sleeps_.size(), 1u);
}

TEST_F(FramePacerTest, LateFramesGoAtOnceAndOnlyAWholePeriodLateRestartsTheSchedule) {
    struct Case {
        int64_t late;  // past the deadline, in half periods
        bool new_schedule;
    };
    for (Case c : {Case{1, false}, Case{3, true}}) {
        SCOPED_TRACE(c.late);
        ResetFramePacerWindow();
        Frame(1);
        Frame(kPacerNormalWork);
        const int64_t on_time = Released();
        Frame(kPacerPeriod60 + c.late * kPacerPeriod60 / 2);
        const int64_t late = Released();
        EXPECT_EQ(late, on_time + kPacerPeriod60 + c.late * kPacerPeriod60 / 2) << "no wait";
        Frame(1);
        EXPECT_EQ(Released(), c.new_schedule ? late + kPacerPeriod60 : on_time + 2 * kPacerPeriod60);
    }
}

TEST_F(FramePacerTest, LimitZeroReturnsAtOnceAndKeepsTheRate) {
    Frame(1);
    Frame(kPacerNormalWork);
    ASSERT_EQ(GetFramePacerRate(), 60);
    SetLimits(0, 0);
    const int64_t before = now_;
    const size_t sleeps = sleeps_.size();
    FramePacerAfterPresent();
    FramePacerAfterPresent();
    EXPECT_EQ(now_, before) << "the counter is not even read";
    EXPECT_EQ(sleeps_.size(), sleeps);
    EXPECT_EQ(GetFramePacerRate(), 60);
}

TEST_F(FramePacerTest, NeverPacedRateIsZero) {
    SetLimits(0, 30);
    Frame(1);
    EXPECT_EQ(GetFramePacerRate(), 0);
}

// Over budget means more than 174999 ticks of work at 60 fps (budget 166666
// plus a twentieth); a half-second window starts the fallback when more than a
// tenth of the frames before its closing one were over, counting at least 7.
TEST_F(FramePacerTest, HalfSecondWindowStartsTheFallback) {
    struct Case {
        int frames_before;
        int64_t extra_work;
        bool fallback;
    };
    const Case cases[] = {
        {7, 0, true},          // 1 x 10 > 7
        {10, 0, false},        // 10 is not greater than 10
        {6, 0, false},         // too few frames
        {10, 174'999, false},  // not over budget
        {10, 175'000, true},   // over: 2 x 10 > 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames_before << " frames, extra " << c.extra_work);
        ResetFramePacerWindow();
        SetLimits(60, 30);
        RunFirstWindow(c.frames_before, c.extra_work);
        EXPECT_EQ(GetFramePacerRate(), c.fallback ? 30 : 60);
    }
}

TEST_F(FramePacerTest, FallbackIsLoggedOnceWithItsFigures) {
    test::LogCapture log;
    SetLimits(60, 30);
    RunFirstWindow(7);
    EXPECT_EQ(log.Texts("core"),
              std::vector<std::string>{"frame pacer: 1/8 frames over the 60 fps budget; pacing at 30 fps"});
}

// A three-second window in the fallback returns to the full rate when at most
// one frame in a hundred (the closing one counted) was over, and at least 29
// came before the closing one.
TEST_F(FramePacerTest, ThreeSecondWindowEndsTheFallback) {
    struct Case {
        const char* name;
        int32_t low;           // sets how many frames fit in three seconds
        int frames_before;     // before the closing frame
        int64_t work;          // of each of them
        int over_before;       // how many of them take 180000 ticks (over, still on time)
        int64_t closing_work;  // over budget when above 174999
        bool back;
    };
    const Case cases[] = {
        {"91 counted, none over", 30, 90, kPacerNormalWork, 0, kPacerNormalWork, true},
        {"91 counted, one over", 30, 90, kPacerNormalWork, 1, kPacerNormalWork, false},
        {"101 counted, the closing one over", 34, 100, kPacerNormalWork, 0, 700'000, true},
        {"101 counted, two over", 34, 100, kPacerNormalWork, 1, 700'000, false},
        {"100 counted, the closing one over", 34, 99, kPacerNormalWork, 0, 1'000'000, true},
        {"28 before the closing one", 9, 28, 1, 0, kPacerNormalWork, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetFramePacerWindow();
        SetLimits(60, c.low);
        RunFirstWindow(7);
        ASSERT_EQ(GetFramePacerRate(), c.low);
        const int64_t start = Released();
        test::LogCapture log;
        for (int k = 1; k <= c.frames_before; ++k) {
            Frame(k <= c.over_before ? 180'000 : c.work);
        }
        ASSERT_LT(arrival_ - start, 3 * kPacerFrequency)
            << "a frame before the closing one closed the window";
        Frame(c.closing_work);
        ASSERT_GE(arrival_ - start, 3 * kPacerFrequency) << "the closing frame must close the window";
        EXPECT_EQ(GetFramePacerRate(), c.back ? 60 : c.low);
        if (c.back) {
            EXPECT_EQ(log.Texts("core"),
                      std::vector<std::string>{"frame pacer: frames fit again; back to 60 fps"});
        }
    }
}

TEST_F(FramePacerTest, LowAtOrAboveTheLimitClearsTheFallback) {
    SetLimits(60, 30);
    RunFirstWindow(7);
    ASSERT_EQ(GetFramePacerRate(), 30);
    SetLimits(60, 60);
    Frame(kPacerNormalWork);
    EXPECT_EQ(GetFramePacerRate(), 60);
}

TEST_F(FramePacerTest, ResetAfterAPauseStartsANewScheduleAtTheFullRate) {
    SetLimits(60, 30);
    RunFirstWindow(7);
    ASSERT_EQ(GetFramePacerRate(), 30);
    ResetFramePacerWindow();
    const size_t sleeps = sleeps_.size();
    Frame(50'000'000);  // the paused time
    EXPECT_EQ(sleeps_.size(), sleeps) << "no wait after the pause";
    EXPECT_EQ(GetFramePacerRate(), 60);
}

// The timer is made on the first wait that needs it and kept; without one, or
// when arming it fails, each frame spins to its deadline and is still on time.
TEST_F(FramePacerTest, TimerIsMadeOnceAndWithoutItThePacerSpins) {
    struct Case {
        const char* name;
        bool made, arms;
        size_t waits;  // of the three frames that wait
    };
    const Case cases[] = {
        {"timer", true, true, 3},
        {"no timer", false, true, 0},
        {"arming fails", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timer_made_ = c.made;
        arming_works_ = c.arms;
        timers_made_ = 0;
        sleeps_.clear();
        InstallFakeClock();
        Frame(1);
        const int64_t first = Released();
        Frame(kPacerPeriod60 - 5'000);  // less than a millisecond to go: nothing made yet
        EXPECT_EQ(timers_made_, 0);
        for (int k = 2; k <= 4; ++k) {
            Frame(kPacerNormalWork);
            EXPECT_EQ(Released(), first + k * kPacerPeriod60);
        }
        EXPECT_EQ(timers_made_, 1);
        EXPECT_EQ(sleeps_.size(), c.waits);
    }
}

// A timer wait later than the millisecond the pacer keeps makes its frame that
// late; the schedule keeps its cadence, so the next one is on time again.
TEST_F(FramePacerTest, ALateTimerMakesOnlyItsOwnFrameLate) {
    wake_late_ = 15'000;  // 1.5 ms
    Frame(1);
    const int64_t first = Released();
    Frame(kPacerNormalWork);
    EXPECT_NEAR(double(Released() - first - kPacerPeriod60), 5'000.0, 3.0) << "0.5 ms past the deadline";
    wake_late_ = 0;
    Frame(1);
    EXPECT_EQ(Released(), first + 2 * kPacerPeriod60) << "on the schedule again";
}

}  // namespace
