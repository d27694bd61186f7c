// A host thread's name as the system shows it, and its priority below the process's.

#include "hostapi/thread_setup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

namespace {

// Reads the name back from procfs, so the test sees what the system stored; getline drops the
// newline that ends the comm file, and a file that cannot be opened gives an empty string.
std::string CommOf(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

TEST(ThreadSetup, TheNameIsCutToWhatTheSystemKeepsAndThePriorityDropsOneStep) {
    std::string shown, short_shown;
    int before = 0, after = 0;
    bool named = false, lowered = false;
    const int caller = getpriority(PRIO_PROCESS, id_t(gettid()));
    // Runs on its own thread because an unprivileged process generally cannot take back a raised
    // nice value, which would leave the test runner lowered.
    std::thread([&] {
        const pid_t self = gettid();
        named = hostapi::NameCurrentThread("kel_perf_hud_sampler");
        shown = CommOf(self);
        hostapi::NameCurrentThread("short");
        short_shown = CommOf(self);
        before = getpriority(PRIO_PROCESS, id_t(self));
        lowered = hostapi::LowerCurrentThreadPriority();
        after = getpriority(PRIO_PROCESS, id_t(self));
    }).join();
    EXPECT_TRUE(named);
    // The 20 characters are cut to 15: Linux keeps 16 bytes for a thread name, its final zero
    // included.
    EXPECT_EQ(shown, "kel_perf_hud_sa");
    EXPECT_EQ(short_shown, "short");
    EXPECT_TRUE(lowered);
    // A higher nice value is a lower priority.
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(gettid())), caller) << "only the calling thread is lowered";
}

}  // namespace
