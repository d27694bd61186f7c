/*
 * Starts real threads on guest entry functions and checks what StartThread and its companions make
 * of core, priority, suspension and exit. The entries leave their traces in global atomics, and
 * the tests read these after WaitForThread, then look the thread up by its handle for affinity,
 * priority and exit code. Heap use before and after a run shows whether the start record was
 * freed.
 */
#include "generated/default/users/title_threads.h"

#include <gtest/gtest.h>

#include <atomic>

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xapi/xapi_thread.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/xthread.h"
#include "tests/support/guest_fixture.h"

namespace {

using title::GuestAddressOf;

// Atomic because the entries write these on the started thread while the test thread reads them.
// The fixture's constructor resets all three, so a count covers one test unless the test resets it
// itself.
std::atomic<int> g_runs{0};
std::atomic<uint32_t> g_parameter{0};
std::atomic<bool> g_after_exit{false};

uint32_t RecordingEntry(Guest&, uint32_t parameter) {
    g_parameter = parameter;
    ++g_runs;
    return 77;  // dropped: the thread's exit code is the trampoline's 0
}
TITLE_FUNCTION(0x8228FF00, RecordingEntry);

uint32_t ExitingEntry(Guest& g, uint32_t) {
    ++g_runs;
    title::ExitCurrentThread(g);
    // Reached only if ExitCurrentThread returns, so a flag that stays false proves that it did
    // not.
    g_after_exit = true;
    return 0;
}
TITLE_FUNCTION(0x8228FF04, ExitingEntry);

class TitleThreads : public test::GuestFixture {
  protected:
    TitleThreads() {
        g_runs = 0;
        g_parameter = 0;
        g_after_exit = false;
    }
    uint32_t Start(uint32_t entry, uint32_t parameter, bool suspended, int32_t priority, int32_t core) {
        return title::StartThread(guest(), entry, parameter, GuestPtr<char>(0u), suspended, priority, core);
    }
    // Also used on threads that have ended, to read their exit code, so the handle must still
    // resolve after the wait.
    tern::system::object_ref<tern::system::XThread> Thread(uint32_t handle) {
        return kernel_.LookupHandle<tern::system::XThread>(handle, tern::system::XObject::Type::Thread);
    }

    tern::system::KernelState kernel_{&memory()};
};

// The expected mask is 1 << (2 * core), two hardware threads to a core: core 1 gives bit 2 and
// core 2 gives bit 4, mask 0x10.
TEST_F(TitleThreads, ThreadRunsItsEntryOnTheCoresFirstHardwareThread) {
    struct Case {
        int32_t core;
        int32_t priority;
        uint32_t affinity;
    };
    // The table of the title's own threads: cores 0 to 2, priorities -2, 0 and 1.
    for (const Case& c : {Case{0, -2, 1u << 0}, Case{1, 0, 1u << 2}, Case{2, 1, 1u << 4}}) {
        g_runs = 0;
        // Differs from case to case (0x1000, 0x1001, 0x1002), so a parameter left over from the
        // previous round cannot pass.
        uint32_t param = 0x1000u + uint32_t(c.core);
        uint32_t handle = Start(GuestAddressOf<&RecordingEntry>(), param, false, c.priority, c.core);
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(title::WaitForThread(guest(), handle), title::xapi::kWaitObject0);
        EXPECT_EQ(g_runs, 1);
        EXPECT_EQ(g_parameter, param);
        auto thread = Thread(handle);
        ASSERT_TRUE(thread);
        EXPECT_EQ(thread->affinity(), c.affinity) << "core " << c.core;
        EXPECT_EQ(thread->priority(), c.priority) << "StartThread passes the priority unmapped";
        EXPECT_EQ(thread->exit_code(), 0u);
        // Waiting for a thread that has ended returns at once.
        EXPECT_EQ(title::WaitForThread(guest(), handle), title::xapi::kWaitObject0);
    }
}

// Core 3 would be hardware thread 2 * 3 = 6, past the last one, 5. The start still succeeds and
// the affinity mask stays 0.
TEST_F(TitleThreads, SuspendedStartRunsOnlyAfterResumeAndABadCoreStillRuns) {
    uint32_t handle = Start(GuestAddressOf<&RecordingEntry>(), 5, true, 0, 3);
    ASSERT_NE(handle, 0u);
    // The wait needs a timeout, since a suspended thread would never end it. Running out of time
    // shows that the thread has not finished, and the zero count that its entry has not begun.
    EXPECT_EQ(title::xapi::WaitForSingleObject(guest(), handle, 30, false), title::xapi::kWaitTimeout);
    EXPECT_EQ(g_runs, 0);
    // The result is the suspend count before the call, so 1 means that this single resume sets the
    // thread running.
    EXPECT_EQ(title::xapi::ResumeThread(guest(), handle), 1);
    EXPECT_EQ(title::WaitForThread(guest(), handle), title::xapi::kWaitObject0);
    EXPECT_EQ(g_runs, 1);
    EXPECT_EQ(Thread(handle)->affinity(), 0u) << "hardware thread 6 does not exist: left unbound";
}

TEST_F(TitleThreads, PriorityLevelsMapAsTheTableSays) {
    // Started suspended so that the thread cannot end while the table is worked through; the
    // resume at the end lets it finish.
    uint32_t handle = Start(GuestAddressOf<&RecordingEntry>(), 0, true, 0, 0);
    ASSERT_NE(handle, 0u);
    struct Case {
        int32_t level;
        int32_t kernel_increment;
    };
    // Levels 15 and -15 go one further, to 16 and -16. Levels without an entry, such as 3 or -16,
    // are still accepted and give 0; they are not clamped to the nearest known level.
    const Case cases[] = {{1, 1}, {2, 2}, {15, 16}, {-1, -1}, {-2, -2}, {-15, -16},
                          {0, 0}, {3, 0}, {14, 0},  {-3, 0},  {-16, 0}, {16, 0}};
    for (const Case& c : cases) {
        EXPECT_TRUE(title::SetThreadPriorityLevel(guest(), handle, c.level));
        EXPECT_EQ(Thread(handle)->priority(), c.kernel_increment) << "level " << c.level;
    }
    EXPECT_FALSE(title::SetThreadPriorityLevel(guest(), 0x1234, 1)) << "no such thread";
    title::xapi::ResumeThread(guest(), handle);
    title::WaitForThread(guest(), handle);
}

TEST_F(TitleThreads, TrampolineFreesTheStartRecordUnlessTheThreadExits) {
    // Taken before the first start, so it holds no start record. The second comparison can use it
    // too, because the first thread brings the heap back to this figure.
    size_t before = title::crt::InstalledHeap()->bytes_in_use();
    uint32_t handle = Start(GuestAddressOf<&RecordingEntry>(), 1, false, 0, 0);
    title::WaitForThread(guest(), handle);
    EXPECT_EQ(title::crt::InstalledHeap()->bytes_in_use(), before) << "the record went back";

    handle = Start(GuestAddressOf<&ExitingEntry>(), 1, false, 0, 0);
    title::WaitForThread(guest(), handle);
    // One run from each of the two entries, as the count is not reset in between.
    EXPECT_EQ(g_runs, 2);
    EXPECT_FALSE(g_after_exit) << "ExitCurrentThread does not return";
    EXPECT_EQ(Thread(handle)->exit_code(), 0u);
    EXPECT_GT(title::crt::InstalledHeap()->bytes_in_use(), before) << "the exiting thread's record stays";
}

TEST_F(TitleThreads, SleepReturns) { title::SleepMs(guest(), 1); }

}  // namespace
