// The title's spine against recorders: the command-line join, the order of a
// main-loop pass and of the shutdown, and the render loop's frames.

#include "generated/default/app/title_main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/run_frame.h"
#include "generated/default/core/services_data.h"
#include "generated/default/core/system_services.h"
#include "generated/default/gfx/frame.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/render/render_frame.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_slot_table.h"
#include "generated/default/sdk/xapi/xapi_launch.h"
#include "generated/default/users/title_threads.h"
#include "runtime/kernel/kernel_exports.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/xthread.h"
#include "runtime/memory/guest_text.h"
#include "tests/app/app_entry_fakes.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using app_test::Note;
using app_test::NoteCall;

// The declared type selects the ReadTimerSeconds that takes only a Guest&, and gives Replace a
// constant to use as its template argument.
constexpr double (*kReadTimer)(Guest&) = &ReadTimerSeconds;

uint32_t g_manager = 0;
// Compared with g_frames after the fakes have raised it: 1 asks to quit in the first frame, 2 in
// the second, and 0 matches no frame, so no quit is raised.
int g_quit_on_frame = 0;
int g_frames = 0;
RenderManagerPtr FakeGetRenderManager(Guest&) { return RenderManagerPtr(g_manager); }
double FakeClock(Guest&) {
    Note("ReadTimerSeconds");
    return 0.0;
}
void FakeRunFrame(Guest& g) {
    Note("RunFrame");
    if (++g_frames == g_quit_on_frame) RequestQuit(g);
}
void FakeWriteBank(Guest&, RenderSlotTablePtr) { Note("AdvanceWriteBank"); }
void FakeReadBank(Guest&, RenderSlotTablePtr) { Note("AdvanceReadBank"); }
void FakeLayers(Guest& g, RenderManagerPtr) {
    Note("RenderLayers");
    if (++g_frames == g_quit_on_frame) RequestQuit(g);
}
void FakeEndFrame(Guest&, uint8_t) { Note("GfxEndFrame"); }
uint32_t FakeTransport(Guest&) { return 0x1234; }
void FakeInitTransport(Guest&, uint32_t, uint32_t) { Note("InitNetTransport"); }
void FakeInitTitle(Guest&, GuestPtr<char>) { Note("InitTitle"); }
// Hands back a handle without running anything, so the render loop's own calls cannot mix with the
// main loop's in the TitleMain test.
uint32_t FakeStartThread(Guest&, uint32_t, uint32_t, GuestPtr<char>, bool, int32_t, int32_t) {
    Note("StartThread");
    return 0x40;
}
uint32_t FakeWait(Guest&, uint32_t) {
    Note("WaitForThread");
    return 0;
}
void FakePoll(Guest&) { Note("PollSystemServices"); }
void FakeTitleMain(Guest&, GuestPtr<char> command_line) {
    Note("TitleMain " + std::string(command_line.get()));
}
void RecordLaunch(Guest&, GuestPtr<char> path, uint32_t flags) {
    Note("XamLoaderLaunchTitle " + std::string(path ? path.get() : "(null)") + " " + std::to_string(flags));
}

// The entry points under test run for real, while what they call is swapped for fakes that write
// to the shared call log. A test chooses the frame that asks to quit, runs an entry point and
// compares the whole log, so a missing, extra or misplaced call fails it.
class TitleMainTest : public test::GuestFixture {
  protected:
    TitleMainTest() {
        app_test::CallLog().clear();
        g_manager = Alloc(sizeof(RenderManager));
        g_frames = 0;
        g_quit_on_frame = 0;
        fakes_.Replace<&GetRenderManager, &FakeGetRenderManager>();
        fakes_.Replace<kReadTimer, &FakeClock>();
        fakes_.Replace<&RunFrame, &FakeRunFrame>();
        fakes_.Replace<&AdvanceWriteBank, &FakeWriteBank>();
        fakes_.Replace<&AdvanceReadBank, &FakeReadBank>();
        fakes_.Replace<&RenderLayers, &FakeLayers>();
        fakes_.Replace<&GfxBeginFrame, &NoteCall<"GfxBeginFrame">>();
        fakes_.Replace<&GfxEndFrame, &FakeEndFrame>();
        fakes_.Replace<&GfxAcquireDevice, &NoteCall<"GfxAcquireDevice">>();
        fakes_.Replace<&GfxReleaseDevice, &NoteCall<"GfxReleaseDevice">>();
        fakes_.Replace<&GetCachedNetTransport, &FakeTransport>();
        fakes_.Replace<&InitNetTransport, &FakeInitTransport>();
        fakes_.Replace<&InitTitle, &FakeInitTitle>();
        fakes_.Replace<&StartThread, &FakeStartThread>();
        fakes_.Replace<&WaitForThread, &FakeWait>();
        fakes_.Replace<&PollSystemServices, &FakePoll>();
        fakes_.Replace<&DestroyOnlineManager, &NoteCall<"DestroyOnlineManager">>();
        fakes_.Replace<&ShutdownNetTransport, &NoteCall<"ShutdownNetTransport">>();
        fakes_.Replace<&ShutdownTitle, &NoteCall<"ShutdownTitle">>();
    }
    // With this flag up RenderThreadMain returns without a single call, as the last test shows, so
    // it is lowered here rather than left at its fixed address.
    ~TitleMainTest() override { Store8(services_data::kQuitRequestFlag, 0); }
    std::string Joined(const std::vector<std::string>& args) {
        // One 4-byte guest pointer per argument plus a spare that is not written: two arguments
        // take 12 bytes with pointers at 0 and 4, and an empty list still asks for 4.
        const uint32_t argv = Alloc(4 * uint32_t(args.size() + 1));
        for (size_t i = 0; i < args.size(); ++i) Store32(argv + 4 * uint32_t(i), GuestText(args[i]));
        const uint32_t buffer = Alloc(title_main_data::kCommandLineSize + 16);
        // The buffer and the 16 guard bytes behind it start as 0x5a, which is no terminator, so
        // both a missing terminator and a write past the end would show.
        std::memset(GuestToHost(buffer), 0x5a, title_main_data::kCommandLineSize + 16);
        JoinCommandLine(guest(), int32_t(args.size()), argv, buffer);
        for (uint32_t i = title_main_data::kCommandLineSize; i < title_main_data::kCommandLineSize + 16; ++i)
            EXPECT_EQ(Load8(buffer + i), 0x5a) << "written past the buffer at " << i;
        return tern::memory::ReadGuestString(buffer, title_main_data::kCommandLineSize);
    }
    app_test::EntryFakes fakes_;
};

TEST_F(TitleMainTest, CommandLinesJoinEachArgumentWithTheSeparatorAndAreCutAt255) {
    EXPECT_EQ(Joined({}), "");
    EXPECT_EQ(Joined({"A", "B"}), "A B ");
    const std::string long_argument(200, 'x');
    // Uncut, the join would be 200 + 1 + 200 + 1 = 402 characters. Cut at 255 it keeps the first
    // argument, the separator and 54 characters of the second.
    const std::string joined = Joined({long_argument, long_argument});
    EXPECT_EQ(joined.size(), 255u);
    EXPECT_EQ(joined, (long_argument + " " + long_argument).substr(0, 255));
}

TEST_F(TitleMainTest, AQuitRaisedMidPassEndsTheLoopAfterThatPassAndTheRenderThreadEndsFirst) {
    g_quit_on_frame = 2;
    TitleMain(guest(), GuestPtr<char>(GuestText("A ")));
    // The second RunFrame raises the quit, yet its pass still has the closing timer read, so the
    // flag is acted on between passes and not inside one.
    const std::vector<std::string> pass = {"AdvanceWriteBank", "ReadTimerSeconds", "PollSystemServices",
                                           "RunFrame", "ReadTimerSeconds"};
    std::vector<std::string> expected = {"InitNetTransport", "InitTitle", "StartThread"};
    for (int i = 0; i < 2; ++i) expected.insert(expected.end(), pass.begin(), pass.end());
    expected.insert(expected.end(),
                    {"WaitForThread", "DestroyOnlineManager", "ShutdownNetTransport", "ShutdownTitle"});
    EXPECT_EQ(app_test::CallLog(), expected);
}

TEST_F(TitleMainTest, TheProcessMainEndsByHandingTheConsoleBackWithNoImageAndTheSystemFlag) {
    constexpr const char* kExport = "__imp__XamLoaderLaunchTitle";
    // The real export is kept so that it can be put back, and is checked before anything is
    // replaced. No ASSERT stands between the two RegisterExport calls, so a failed check cannot
    // leave the recorder registered.
    PPCFunc* const real = tern::kernel::FindExport(kExport);
    ASSERT_NE(real, nullptr);
    tern::kernel::RegisterExport(kExport, &title::TranslatedEntry<&RecordLaunch>);
    fakes_.Replace<&TitleMain, &FakeTitleMain>();
    const uint32_t argv = Alloc(8);
    Store32(argv, GuestText("A"));
    Store32(argv + 4, GuestText("B"));
    TitleProcessMain(guest(), 2, argv);
    tern::kernel::RegisterExport(kExport, real);
    EXPECT_EQ(app_test::CallLog(),
              (std::vector<std::string>{"TitleMain A B ", "XamLoaderLaunchTitle (null) 256"}));
}

TEST_F(TitleMainTest, OnTheTitlesOwnThreadTheLaunchEndsTheTitleAndTheThread) {
    tern::system::KernelState kernel(&memory());
    // The launch export is not replaced here, unlike in the test above, so the launch itself has
    // to terminate the kernel and end the thread.
    fakes_.Replace<&TitleMain, &FakeTitleMain>();
    tern::system::XThread::CreateParams params;
    params.start_address = GuestAddressOf<&TitleProcessMain>();  // argc 0 in r3
    params.suspended = false;
    auto thread = tern::system::XThread::Create(&kernel, params);
    ASSERT_TRUE(thread);
    // Negative timeouts are relative and count units of 100 ns: 10,000 units make 1 ms, and 10,000
    // of those make the 10 s.
    int64_t timeout = -10'000 * 10'000;  // 10 s, relative
    ASSERT_EQ(thread->Wait(0, 0, false, &timeout), tern::system::kStatusWait0);
    EXPECT_TRUE(kernel.is_terminating());
    EXPECT_EQ(thread->exit_code(), 0u);
    EXPECT_EQ(app_test::CallLog(), std::vector<std::string>{"TitleMain "});
}

TEST_F(TitleMainTest, TheRenderLoopEndsAfterItsCurrentFrameAndDrawsNothingAfterAnEarlyQuit) {
    // RenderLayers raises the quit in the first frame. GfxEndFrame and a last timer read still
    // follow, so the frame that was begun is also ended.
    g_quit_on_frame = 1;
    RenderThreadMain(guest(), 0);
    EXPECT_EQ(app_test::CallLog(),
              (std::vector<std::string>{"ReadTimerSeconds", "GfxAcquireDevice", "GfxReleaseDevice",
                                        "ReadTimerSeconds", "AdvanceReadBank", "ReadTimerSeconds",
                                        "GfxBeginFrame", "RenderLayers", "GfxEndFrame", "ReadTimerSeconds"}));
    // The quit flag is still up from the first run, so the second must return before it reads the
    // timer or acquires the device. Clearing the log keeps the first run's calls out of that
    // check.
    app_test::CallLog().clear();
    RenderThreadMain(guest(), 0);
    EXPECT_TRUE(app_test::CallLog().empty());
}

}  // namespace
