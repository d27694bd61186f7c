/*
 * Checks the host's hooks over the graphics library's Present, GPU poll and ring wait, mostly
 * against fakes that stand in for the library bodies. Guest memory holds a device, its progress
 * counter, a poll record and a thread record, so a test sets what the poll hook sees and reads
 * back its answer, its writes and whether it passed the call on. Arguments and results travel in
 * guest register r3. The last tests cover a device made by the library's own CreateDevice and the
 * frame CSV across a host pause.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "generated/default/sdk/gfx/pgl_types.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "src/frame_pacer.h"
#include "src/frame_times.h"
#include "src/frame_times_internal.h"
#include "src/host_pause.h"
#include "src/host_pause_internal.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

using tern::kernel::GuestThreadState;
using title::pgl::DeviceBlock;
using title::pgl::GpuPollRecord;

// The library bodies as the hooks see them: fakes that count their calls.
int g_hooks_poll_calls = 0;
// The fake poll's result. Its default of 0 differs from the 1 the hook gives by itself, so a test
// can tell who answered.
uint32_t g_hooks_poll_answer = 0;
int g_hooks_present_calls = 0;
// Copied while the fake Present runs, because only then can a test see whether the totals were
// cleared before the library was called.
RingWaitTotals g_hooks_totals_in_present;
int g_hooks_ring_calls = 0;
int g_hooks_pauses = 0;
int g_hooks_yields = 0;

void HooksFakePoll(PPCContext& ctx, uint8_t*) {
    ++g_hooks_poll_calls;
    ctx.r3.u64 = g_hooks_poll_answer;
}
void HooksFakePresent(PPCContext& ctx, uint8_t*) {
    ++g_hooks_present_calls;
    g_hooks_totals_in_present = GetRingWaitTotals();
    ctx.r3.u64 = 0x1234;
}
// Sleeps for at least 1 ms so the timing hook has something to measure, and returns 7 so a test
// can see the result pass through.
void HooksFakeRingWait(PPCContext& ctx, uint8_t*) {
    ++g_hooks_ring_calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ctx.r3.u64 = 7;
}

// A guest world whose Present, GPU poll and ring wait are fakes, with the
// host's hooks placed over them; the poll's device, counter and a thread record
// whose tick and identity the test sets.
class FrameHooksTest : public test::GuestFixture {
  protected:
    void SetUp() override {
        g_hooks_poll_calls = g_hooks_present_calls = g_hooks_ring_calls = 0;
        g_hooks_pauses = g_hooks_yields = 0;
        g_hooks_poll_answer = 0;
        // The fakes go in before InstallFrameHooks, so the hooks take them for the library bodies
        // and call them. Each override returns the function it replaced, which TearDown puts back.
        library_present_ = tern::runtime::OverrideFunction(title::pgl::kPresentAddress, &HooksFakePresent);
        library_poll_ = tern::runtime::OverrideFunction(title::pgl::kGpuPollAddress, &HooksFakePoll);
        library_ring_ = tern::runtime::OverrideFunction(title::pgl::kRingWaitAddress, &HooksFakeRingWait);
        ASSERT_TRUE(library_present_ && library_poll_ && library_ring_);
        ASSERT_TRUE(InstallFrameHooks());
        saved_actions_ =
            frame_hooks::SetPollBackoffActions({[] { ++g_hooks_pauses; }, [] { ++g_hooks_yields; }});
        saved_backoff_ = FLAGS_kel_gpu_poll_backoff_storage_().load();
        saved_limit_ = FLAGS_kel_frame_limit_storage_().load();
        // A limit of 0 turns the frame pacer off, so PresentHook adds no wait of its own.
        FLAGS_kel_frame_limit_storage_().store(0);
        kel_pause::ResetPauseForTesting();

        device_ = Alloc(sizeof(DeviceBlock));
        counter_ = Alloc(4);
        record_ = Alloc(sizeof(GpuPollRecord));
        thread_record_ = Alloc(0x200);
        Store32(device_ + offsetof(DeviceBlock, progress_counter_ptr), counter_);
        // The record's first word is the device's address; the poll hook is given only the record
        // and finds the device, and through it the counter, from there.
        Store32(record_, device_);
        // This identity is what the device's owner field is compared with; a test makes the
        // polling thread the owner by storing 0x77 there.
        Store32(thread_record_ + GuestThreadState::kThreadIdentityOffset, 0x77);
        // Points the thread at the test's own record. The fixture's record has a tick that the
        // runtime keeps moving, which would spoil exact tick counts.
        Store32(ctx().r13.u32 + GuestThreadState::kThreadRecordPointerOffset, thread_record_);
    }
    void TearDown() override {
        // Undoes SetUp from the outside in: the hooks come off first, then the library functions
        // replace the fakes beneath them.
        RemoveFrameHooks();
        tern::runtime::OverrideFunction(title::pgl::kRingWaitAddress, library_ring_);
        tern::runtime::OverrideFunction(title::pgl::kGpuPollAddress, library_poll_);
        tern::runtime::OverrideFunction(title::pgl::kPresentAddress, library_present_);
        frame_hooks::SetPollBackoffActions(saved_actions_);
        FLAGS_kel_gpu_poll_backoff_storage_().store(saved_backoff_);
        FLAGS_kel_frame_limit_storage_().store(saved_limit_);
        kel_pause::ResetPauseForTesting();
    }

    void SetTick(uint32_t tick) { Store32(thread_record_ + GuestThreadState::kThreadTickOffset, tick); }
    // The record saw `counter` last at tick `since`, and the counter has not moved.
    void Unchanged(uint32_t counter, uint32_t since) {
        // Counter and last_value must be equal, or the next poll sees progress and overwrites
        // `since` with the current tick.
        Store32(counter_, counter);
        Store32(record_ + offsetof(GpuPollRecord, last_value), counter);
        Store32(record_ + offsetof(GpuPollRecord, change_tick), since);
    }
    // Calls the hook directly, with the record's address in r3, and returns the low 32 bits of
    // what it leaves there.
    uint32_t Poll() {
        ctx().r3.u64 = record_;
        GpuPollBackoffHook(ctx(), base());
        return ctx().r3.u32;
    }
    uint32_t ChangeTick() { return Load32(record_ + offsetof(GpuPollRecord, change_tick)); }

    PPCFunc* library_present_ = nullptr;
    PPCFunc* library_poll_ = nullptr;
    PPCFunc* library_ring_ = nullptr;
    frame_hooks::PollBackoffActions saved_actions_{};
    bool saved_backoff_ = false;
    int32_t saved_limit_ = 0;
    // Guest addresses, not host pointers: Load32 and Store32 take them as they are, while memcpy
    // and memcmp need base() added.
    uint32_t device_ = 0, counter_ = 0, record_ = 0, thread_record_ = 0;
};

// Flag 0x02 must win over everything else. Backoff is on and 3000 polls would reach 93 pauses at
// one in 32, so no pauses and an unchanged record show that the hook left before counting.
TEST_F(FrameHooksTest, DeviceThatNoLongerWaitsAnswersNotBusyAndTouchesNothing) {
    FLAGS_kel_gpu_poll_backoff_storage_().store(true);
    Store8(device_ + offsetof(DeviceBlock, gpu_flags), 0x02);
    Store32(counter_, 5);
    SetTick(100'000);
    GpuPollRecord before;
    std::memcpy(&before, base() + record_, sizeof(before));
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(Poll(), 0u);
    EXPECT_EQ(ctx().r3.u64, 0u);
    EXPECT_EQ(std::memcmp(&before, base() + record_, sizeof(before)), 0);
    EXPECT_EQ(g_hooks_poll_calls, 0);
    EXPECT_EQ(g_hooks_pauses, 0);
}

TEST_F(FrameHooksTest, LibraryPollDecidesOnlyAfter5000TicksWithoutProgress) {
    struct Case {
        uint32_t ticks_without_progress;
        bool library_called;
    };
    for (Case c : {Case{0, false}, Case{4999, false}, Case{5000, true}, Case{60000, true}}) {
        SCOPED_TRACE(c.ticks_without_progress);
        g_hooks_poll_calls = 0;
        Unchanged(9, 0xFFFFF000);  // the difference wraps like the tick
        // Adding 5000 to 0xFFFFF000 wraps to 904, yet the unsigned difference from the change tick
        // is still 5000. A plain comparison of the two ticks would fail here.
        SetTick(0xFFFFF000 + c.ticks_without_progress);
        EXPECT_EQ(Poll(), c.library_called ? g_hooks_poll_answer : 1u);
        EXPECT_EQ(g_hooks_poll_calls, c.library_called ? 1 : 0);
    }
    g_hooks_poll_answer = 1;
    EXPECT_EQ(Poll(), 1u) << "busy as the library says";
}

TEST_F(FrameHooksTest, ProgressOrTheOwnersPollFlagRestartsTheCount) {
    Unchanged(9, 100);
    SetTick(100 + 7000);
    // 7000 ticks have passed, enough for the library's poll, but the moved counter is looked at
    // first: the hook answers 1 and stores tick 7100 and value 10.
    Store32(counter_, 10);  // the GPU moved on
    EXPECT_EQ(Poll(), 1u);
    EXPECT_EQ(ChangeTick(), 7100u);
    EXPECT_EQ(Load32(record_ + offsetof(GpuPollRecord, last_value)), 10u);

    // Back to 7000 ticks without progress, so only the poll flag can keep the library from being
    // asked. With owner 0x55 it does not; with 0x77 it does, and the change tick becomes 7100
    // again.
    Unchanged(10, 100);
    Store32(device_ + offsetof(DeviceBlock, poll_progress_flag), 1);
    Store32(device_ + offsetof(DeviceBlock, owner), 0x55);  // another thread owns the device
    EXPECT_EQ(Poll(), 0u) << "only the owner's polls count as progress";
    EXPECT_EQ(g_hooks_poll_calls, 1);
    Store32(device_ + offsetof(DeviceBlock, owner), 0x77);
    EXPECT_EQ(Poll(), 1u);
    EXPECT_EQ(ChangeTick(), 7100u);
    EXPECT_EQ(g_hooks_poll_calls, 1);
}

TEST_F(FrameHooksTest, BackoffPausesEvery32UnchangedPollsAndYieldsEvery64Pauses) {
    struct Case {
        bool backoff;
        bool moving_counter;
        int pauses;
        int yields;
    };
    // 2048 unchanged polls make 2048 / 32 = 64 pauses, and 64 pauses make one yield. A moving
    // counter or the flag turned off gives none.
    for (Case c : {Case{true, true, 0, 0}, Case{true, false, 64, 1}, Case{false, false, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "backoff " << c.backoff << ", moving " << c.moving_counter);
        FLAGS_kel_gpu_poll_backoff_storage_().store(c.backoff);
        g_hooks_pauses = g_hooks_yields = 0;
        Unchanged(1000, 50);
        // Ten ticks after the change at 50, far below 5000, so the library's poll stays out of the
        // count.
        SetTick(60);
        ASSERT_EQ(Poll(), 1u);  // records the counter
        for (int i = 0; i < 2048; ++i) {
            // A new value before each poll, so no two polls in a row see the same counter.
            if (c.moving_counter) Store32(counter_, 2000 + i);
            ASSERT_EQ(Poll(), 1u);
        }
        EXPECT_EQ(g_hooks_pauses, c.pauses);
        EXPECT_EQ(g_hooks_yields, c.yields);
        EXPECT_EQ(g_hooks_poll_calls, 0);
    }
}

TEST_F(FrameHooksTest, RuntimeThreadRecordFeedsThePoll) {
    // The fixture's own thread record: the runtime keeps its tick moving, so a
    // counter that stops is handed to the library's poll after 5000 ms at most.
    Store32(ctx().r13.u32 + GuestThreadState::kThreadRecordPointerOffset,
            ctx().r13.u32 + GuestThreadState::kThreadRecordOffset);
    Store32(counter_, 3);
    EXPECT_EQ(Poll(), 1u);
    const uint32_t seen = ChangeTick();
    // Moves the last change 5000 ticks into the past instead of waiting five seconds. The running
    // tick is at least `seen`, so the next poll is due for the library.
    Store32(record_ + offsetof(GpuPollRecord, change_tick), seen - 5000);
    EXPECT_EQ(Poll(), 0u);
    EXPECT_EQ(g_hooks_poll_calls, 1);
}

TEST_F(FrameHooksTest, RingWaitsAreTimedPerPresent) {
    ResetRingWaitTotals();
    // Cleared so that the 7 checked below can only come from the fake wait.
    ctx().r3.u64 = 0;
    RingWaitTimingHook(ctx(), base());
    RingWaitTimingHook(ctx(), base());
    EXPECT_EQ(ctx().r3.u64, 7u) << "the wait's result";
    RingWaitTotals totals = GetRingWaitTotals();
    EXPECT_EQ(totals.calls, 2u);
    // Two waits of at least 1 ms each.
    EXPECT_GE(totals.nanoseconds, 2'000'000u);

    PresentHook(ctx(), base());
    EXPECT_EQ(g_hooks_present_calls, 1);
    EXPECT_EQ(g_hooks_totals_in_present.calls, 0u) << "reset before Present";
    EXPECT_EQ(g_hooks_totals_in_present.nanoseconds, 0u);
    EXPECT_EQ(ctx().r3.u64, 0x1234u) << "Present's result";
}

TEST_F(FrameHooksTest, EveryCallerOfTheLibraryReachesTheHooks) {
    EXPECT_EQ(tern::runtime::FindFunction(title::pgl::kPresentAddress), &PresentHook);
    EXPECT_EQ(tern::runtime::FindFunction(title::pgl::kGpuPollAddress), &GpuPollBackoffHook);
    EXPECT_EQ(tern::runtime::FindFunction(title::pgl::kRingWaitAddress), &RingWaitTimingHook);
    EXPECT_TRUE(InstallFrameHooks()) << "a second install changes nothing";
    // Goes through the library's call path rather than naming the hook, and must still reach the
    // fake exactly once after the second install.
    title::pgl::CallPresent(guest(), 0, 0, 0);
    EXPECT_EQ(g_hooks_present_calls, 1);
}

// The hook answers busy for seconds after the GPU last moved on: the library's
// wait for an idle device must look at the submission itself, not spin on the
// poll until its time-out.
TEST_F(FrameHooksTest, WaitForAnIdleDeviceEndsAtOnceWithTheHookPlaced) {
    auto parameters = New<title::pgl::PresentParameters>();
    parameters->back_buffer_width = 64u;
    parameters->back_buffer_height = 64u;
    parameters->back_buffer_format = title::pgl::kFormatA8R8G8B8;
    parameters->back_buffer_count = 1u;
    const uint32_t out = Alloc(4);
    ASSERT_EQ(title::pgl::CreateDevice(guest(), 0, 1, 0, 1, parameters, out), 0u);
    const uint32_t device = Load32(out);
    ASSERT_NE(device, 0u);
    title::pgl::KickOff(guest(), device, 0);
    // Capturing starts after KickOff, so only messages from the wait itself count; a "gpu" message
    // here fails the test.
    test::LogCapture log;
    title::pgl::BlockUntilIdle(guest(), device);
    // The streamed front() is evaluated only when the check fails, and then the list has an entry.
    EXPECT_TRUE(log.Texts("gpu").empty()) << log.Texts("gpu").front();
}

// The CSV's line after a host pause counts the paused time: only the pacer and
// the HUD forget it. The CSV is opened once per process, so a repeated run
// finds the file of the first and reads only the lines it added.
TEST_F(FrameHooksTest, FrameAfterAPauseIncludesThePausedTime) {
    // Static, so the folder and its CSV outlive one run of the test and a repeat in the same
    // process finds them.
    static test::TempDir dir;
    const std::string path = (dir / "frames.csv").string();
    // Zero on the first run; on a repeat, the offset where this run's lines begin.
    const size_t earlier = test::TempDir::Read(path).size();
    ASSERT_TRUE(tern::cvar::SetFlagByName("kel_frame_log", path));
    PresentHook(ctx(), base());  // the header, or a frame since the last run's

    kel_pause::Set(true);
    // The second thread gets its own copy of the registers, since PresentHook writes its result to
    // r3.
    PPCContext held = ctx();
    test::BlockingPoint presenting_point;
    // Taken after the first Present, so the frame that ends when the pause is lifted spans at
    // least the 40 ms waited from here.
    const auto paused_from = std::chrono::steady_clock::now();
    std::thread presenting([&] {
        presenting_point.Reach();
        PresentHook(held, base());
    });
    // Held in the pause for 40 ms of the clock the CSV reads.
    EXPECT_TRUE(presenting_point.WaitBlocked());
    test::WaitUntil(
        [&] { return std::chrono::steady_clock::now() - paused_from >= std::chrono::milliseconds(40); },
        std::chrono::seconds(1));
    kel_pause::Set(false);
    presenting.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    PresentHook(ctx(), base());  // past 100 ms: written out
    tern::cvar::SetFlagByName("kel_frame_log", "");

    const std::string text = test::TempDir::Read(path);
    const std::string header = "frame_time_us,ring_wait_us,ring_wait_spins\r\n";
    ASSERT_EQ(text.compare(0, header.size(), header), 0) << text;
    size_t paused_line = header.size();
    // On a repeat, the first line added belongs to the Present that opened this run, so the paused
    // frame is on the line after it. On the first run that Present wrote only the header.
    if (earlier != 0) paused_line = text.find('\n', earlier) + 1;
    ASSERT_LT(paused_line, text.size()) << text;
    // stoull stops at the comma, which leaves just the first column, frame_time_us.
    const uint64_t paused_frame_us = std::stoull(text.substr(paused_line));
    EXPECT_GE(paused_frame_us, 40'000u) << text;
    EXPECT_EQ(g_hooks_present_calls, 3);
}

}  // namespace
