/*
 * Checks the host's pause switch, which holds threads that call WaitWhilePaused and has worker
 * threads pause and resume the runtime's audio. Set changes the state and starts a worker, while
 * Shutdown releases held threads, joins the workers and makes later Set calls do nothing until a
 * reset. This state belongs to the process, so the fixture resets it around each test. Waiting
 * calls run on a second thread, so that a call which blocks can be observed from the test.
 */
#include "src/host_pause.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "runtime/runtime.h"
#include "src/host_pause_internal.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

// An audio output that only records what it is asked.
class PauseFakeAudio final : public tern::system::IAudioSystem {
  public:
    bool is_paused() const override { return paused.load(); }
    // A real output takes a while to stop and start: a worker that nobody waits
    // for is still at it when its caller goes on.
    void Pause() override {
        // Counted before the sleep, so a test can tell that a worker is in the middle of a pause
        // and act during those 30 ms.
        ++pauses_begun;
        std::this_thread::sleep_for(delay);
        // The flag changes before the finished count goes up, so whoever sees the new count also
        // sees the new state.
        paused = true;
        ++pauses;
    }
    void Resume() override {
        std::this_thread::sleep_for(delay);
        paused = false;
        ++resumes;
    }
    std::chrono::milliseconds delay{30};
    std::atomic<bool> paused{false};
    std::atomic<int> pauses{0};
    std::atomic<int> pauses_begun{0};
    std::atomic<int> resumes{0};
};

bool PauseEventually(const std::function<bool()>& condition) { return test::WaitUntil(condition, 20s); }

class HostPauseTest : public ::testing::Test {
  protected:
    void SetUp() override { kel_pause::ResetPauseForTesting(); }
    void TearDown() override { kel_pause::ResetPauseForTesting(); }
};

// Only a change of state counts: four calls make two changes, hence two workers and two log lines.
TEST_F(HostPauseTest, SettingTwiceLogsOnceAndStartsOneWorker) {
    test::LogCapture log;
    // The counter may already stand above zero from earlier tests, so only its growth is compared.
    const uint64_t workers = kel_pause::AudioWorkersStarted();
    kel_pause::Set(true);
    kel_pause::Set(true);
    EXPECT_TRUE(kel_pause::IsPaused());
    EXPECT_EQ(kel_pause::AudioWorkersStarted(), workers + 1);
    kel_pause::Set(false);
    kel_pause::Set(false);
    EXPECT_FALSE(kel_pause::IsPaused());
    EXPECT_EQ(kel_pause::AudioWorkersStarted(), workers + 2);
    EXPECT_EQ(log.Texts("core"),
              (std::vector<std::string>{"host pause: paused (guest Present stalled, audio paused)",
                                        "host pause: resumed"}));
}

TEST_F(HostPauseTest, SetAfterShutdownDoesNothing) {
    kel_pause::Shutdown();
    // Capturing starts after Shutdown, so the empty log speaks for the Set call alone.
    test::LogCapture log;
    const uint64_t workers = kel_pause::AudioWorkersStarted();
    kel_pause::Set(true);
    EXPECT_FALSE(kel_pause::IsPaused());
    EXPECT_FALSE(kel_pause::WaitWhilePaused());
    EXPECT_EQ(kel_pause::AudioWorkersStarted(), workers);
    EXPECT_TRUE(log.Texts("core").empty());
}

TEST_F(HostPauseTest, WaitWithoutPauseReturnsFalseWithoutTakingTheLock) {
    // The test keeps the pause lock for the whole wait. The other thread can finish only if
    // WaitWhilePaused sees the unpaused state without locking.
    auto held = kel_pause::HoldPauseLockForTesting();
    auto waited = std::async(std::launch::async, [] { return kel_pause::WaitWhilePaused(); });
    ASSERT_EQ(waited.wait_for(10s), std::future_status::ready) << "the unpaused wait blocked on the lock";
    EXPECT_FALSE(waited.get());
}

TEST_F(HostPauseTest, HeldThreadIsReleasedByResumeAndByShutdown) {
    for (bool by_shutdown : {false, true}) {
        SCOPED_TRACE(by_shutdown ? "shutdown" : "resume");
        // Each round starts unpaused and not shut down, whatever the round before left behind.
        kel_pause::ResetPauseForTesting();
        kel_pause::Set(true);
        test::BlockingPoint waiting;
        auto waited = std::async(std::launch::async, [&] {
            waiting.Reach();
            return kel_pause::WaitWhilePaused();
        });
        ASSERT_TRUE(waiting.WaitBlocked()) << "into the wait";
        EXPECT_EQ(waited.wait_for(0s), std::future_status::timeout) << "not held while paused";
        if (by_shutdown) {
            kel_pause::Shutdown();
        } else {
            kel_pause::Set(false);
        }
        ASSERT_EQ(waited.wait_for(10s), std::future_status::ready);
        // The result says that the thread was held, not how it was released, so it is true for
        // both.
        EXPECT_TRUE(waited.get());
    }
}

// The workers bring the runtime's audio to the state of the last request, and
// Shutdown leaves the audio resumed with no worker still running.
TEST_F(HostPauseTest, WorkersPauseAndResumeTheRuntimeAudio) {
    tern::Runtime runtime("", "", "", "", "");
    PauseFakeAudio audio;
    runtime.set_audio_system(&audio);
    test::LogCapture log;
    // Taken before the first Set, so threads that already exist are not mistaken for pause
    // workers.
    const std::vector<pid_t> threads_before = test::ThreadsOfThisProcess();

    kel_pause::Set(true);
    // Waiting for each change to finish before asking for the next keeps the counts exact: one
    // pause and one resume before the shutdown part.
    ASSERT_TRUE(PauseEventually([&] { return audio.pauses.load() == 1; }));
    kel_pause::Set(false);
    ASSERT_TRUE(PauseEventually([&] { return audio.resumes.load() == 1; }));

    // Shutdown while a worker is pausing the audio.
    kel_pause::Set(true);
    // The second pause has begun but may still be sleeping, which is the moment Shutdown has to
    // cope with.
    ASSERT_TRUE(PauseEventually([&] { return audio.pauses_begun.load() == 2; }));
    kel_pause::Shutdown();
    // Joined: nothing reaches the audio after Shutdown returned.
    const int pauses = audio.pauses.load();
    const int resumes = audio.resumes.load();
    EXPECT_FALSE(audio.is_paused());
    EXPECT_EQ(pauses, resumes) << "every pause was undone";
    // A worker left running would finish its pause and resume before it
    // ended: every thread started since is gone first.
    EXPECT_TRUE(PauseEventually([&] {
        for (pid_t tid : test::ThreadsOfThisProcess()) {
            if (std::find(threads_before.begin(), threads_before.end(), tid) == threads_before.end())
                return false;
        }
        return true;
    })) << "a thread started by the pause is still running";
    // The fake is detached once the workers are gone. The counts are then read again to show that
    // no late call reached it.
    runtime.set_audio_system(nullptr);
    EXPECT_EQ(audio.pauses.load(), pauses);
    EXPECT_EQ(audio.resumes.load(), resumes);

    auto lines = log.Texts("core");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "host pause: audio worker paused"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "host pause: audio worker resumed"), lines.end());
}

TEST_F(HostPauseTest, WithoutRuntimeAudioThePauseStillHolds) {
    // With no runtime there is no audio to pause, so the wait below depends on the pause state
    // alone.
    ASSERT_EQ(tern::Runtime::instance(), nullptr);
    kel_pause::Set(true);
    auto waited = std::async(std::launch::async, [] { return kel_pause::WaitWhilePaused(); });
    EXPECT_EQ(waited.wait_for(100ms), std::future_status::timeout);
    kel_pause::Set(false);
    EXPECT_TRUE(waited.get());
}

}  // namespace
