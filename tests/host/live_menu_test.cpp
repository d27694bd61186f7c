// The input bridges and the sign-in state hook: the export lookup and its one error line, the bridges'
// calls one at a time under HostInputMutex, the thunks of the title bound to them, and the hook's answers
// with its once-per-run log line and marker (shown with real runs of this program, started below).

#include "src/live_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_input.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "runtime/cpu/function_table.h"
#include "runtime/input/input_system.h"
#include "runtime/kernel/kernel_exports.h"
#include "tests/host/keltalvane_process.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kHookRunDir = "KEL_LIVE_HOOK_RUN_DIR";
constexpr const char* kHookFired = "kel_disable_live_menu hook fired: XamUserGetSigninState -> 0";

size_t CountLine(const std::vector<std::string>& lines, const std::string& text) {
    return size_t(std::count(lines.begin(), lines.end(), text));
}

// Runs in the current folder it is given and restores the old one.
class LiveHookFolder {
  public:
    explicit LiveHookFolder(const fs::path& folder) : old_(fs::current_path()) { fs::current_path(folder); }
    ~LiveHookFolder() { fs::current_path(old_); }

  private:
    fs::path old_;
};

// An export that records whether the bridge held the mutex while calling it, and can be held up.
std::atomic<int> g_fake_calls{0};
std::atomic<bool> g_fake_saw_lock_free{false};
std::promise<void>* g_fake_entered = nullptr;
std::shared_future<void> g_fake_release;

void FakeInputExport(PPCContext& ctx, uint8_t*) {
    if (HostInputMutex.try_lock()) {
        g_fake_saw_lock_free = true;
        HostInputMutex.unlock();
    }
    if (g_fake_entered) {
        g_fake_entered->set_value();
        g_fake_entered = nullptr;
        g_fake_release.wait();
    }
    ++g_fake_calls;
    ctx.r3.u64 = 0x55 + ctx.r3.u64;
}

TEST(InputBridge, AMissingExportAnswersNotConnectedWithOneErrorLine) {
    live_menu::detail::BridgeImport import("__imp__KelNoSuchInputExport");
    test::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        PPCContext ctx{};
        ctx.r3.u64 = 0;
        live_menu::detail::CallBridge(import, ctx, nullptr);
        EXPECT_EQ(ctx.r3.u64, 1167u);
    }
    auto lines = log.Texts("core");
    EXPECT_EQ(CountLine(lines, "Input: TernGlue export __imp__KelNoSuchInputExport is missing"), 1u);
    EXPECT_EQ(lines.size(), 1u);
}

TEST(InputBridge, CallsTheExportUnderTheMutexOneAtATime) {
    tern::kernel::RegisterExport("__imp__KelFakeInputExport", &FakeInputExport);
    live_menu::detail::BridgeImport import("__imp__KelFakeInputExport");
    g_fake_calls = 0;
    g_fake_saw_lock_free = false;

    // The export answers through the same context; a try-lock during the call fails.
    PPCContext ctx{};
    ctx.r3.u64 = 1;
    live_menu::detail::CallBridge(import, ctx, nullptr);
    EXPECT_EQ(ctx.r3.u64, 0x56u);
    EXPECT_FALSE(g_fake_saw_lock_free);

    // While the overlay holds the mutex, a bridge waits.
    {
        std::unique_lock held(HostInputMutex);
        auto call = std::async(std::launch::async, [&import] {
            PPCContext c{};
            live_menu::detail::CallBridge(import, c, nullptr);
            return c.r3.u64;
        });
        EXPECT_EQ(call.wait_for(100ms), std::future_status::timeout);
        EXPECT_EQ(g_fake_calls.load(), 1);
        held.unlock();
        EXPECT_EQ(call.get(), 0x55u);
    }

    // While one bridge call is inside the export, a second one waits for it.
    std::promise<void> entered;
    std::promise<void> release;
    g_fake_release = release.get_future().share();
    g_fake_entered = &entered;
    auto first = std::async(std::launch::async, [&import] {
        PPCContext c{};
        live_menu::detail::CallBridge(import, c, nullptr);
    });
    entered.get_future().wait();
    EXPECT_FALSE(HostInputMutex.try_lock());
    auto second = std::async(std::launch::async, [&import] {
        PPCContext c{};
        live_menu::detail::CallBridge(import, c, nullptr);
    });
    EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);
    release.set_value();
    first.get();
    second.get();
    EXPECT_EQ(g_fake_calls.load(), 4);
    EXPECT_FALSE(g_fake_saw_lock_free);
}

// Controllers whose state the test sets; an empty slot is not connected.
class BridgePads : public tern::system::IInputSystem {
  public:
    uint32_t GetState(uint32_t user, tern::input::X_INPUT_STATE* out) override {
        if (user != 1) return tern::input::kInputDeviceNotConnected;
        *out = {};
        out->packet_number = 0x01020304;
        return tern::input::kInputSuccess;
    }
    uint32_t GetKeystroke(uint32_t, uint32_t, tern::input::X_INPUT_KEYSTROKE* out) override {
        if (out) *out = {};
        if (out) out->virtual_key = 0x5800;
        return tern::input::kInputSuccess;
    }
};

class LiveMenuThunks : public test::GuestFixture {
  protected:
    LiveMenuThunks() {
        input_.AddDriver(std::make_unique<BridgePads>());
        title::xapi::SetInputSource(&input_);
        EXPECT_TRUE(InstallLiveMenuHooks());
    }
    ~LiveMenuThunks() override {
        RemoveLiveMenuHooks();
        title::xapi::SetInputSource(nullptr);
        title::xapi::ResetConsoleConfig();
        tern::cvar::SetFlagByName("kel_disable_live_menu", "true");
    }
    tern::input::InputSystem input_;
};

TEST_F(LiveMenuThunks, TheTitlesCallsReachTheBridgesAndTheHook) {
    EXPECT_EQ(tern::runtime::FindFunction(title::xapi::kXamInputGetStateThunk), &XamInputGetStateBridge);
    EXPECT_EQ(tern::runtime::FindFunction(title::xapi::kXamInputGetKeystrokeExThunk),
              &XamInputGetKeystrokeExBridge);
    EXPECT_EQ(tern::runtime::FindFunction(title::xapi::kXamUserGetSigninStateThunk),
              &XamUserGetSigninStateHook);

    // The pad read goes through the bridge to the runtime's export and its input system.
    uint32_t state = Alloc(16);
    EXPECT_EQ(title::xapi::InputGetState(guest(), 1, 1, state), 0u);
    EXPECT_EQ(Load32(state), 0x01020304u);
    EXPECT_EQ(title::xapi::InputGetState(guest(), 0, 1, state), 1167u);
    uint32_t keystroke = Alloc(8);
    EXPECT_EQ(title::xapi::InputGetKeystroke(guest(), 255, 255, keystroke), 0u);
    EXPECT_EQ(Load16(keystroke), 0x5800u);

    // The hook answers, not the system's own sign-in state: with the flag off, everyone is signed in
    // locally, though the system knows slot 2 as signed in online and the others as not signed in.
    title::xapi::SetSigninState(2, title::xapi::kSignedInOnline);
    ASSERT_TRUE(tern::cvar::SetFlagByName("kel_disable_live_menu", "false"));
    test::TempDir dir;
    fs::create_directories(dir / "private/native-user-xenos");
    LiveHookFolder in(dir.path());
    test::LogCapture log;
    for (uint32_t user : {0u, 1u, 2u, 3u, 4u, 255u})
        EXPECT_EQ(title::xapi::UserGetSigninState(guest(), user), 1u);
    EXPECT_FALSE(fs::exists(dir / live_menu::kLiveHookMarker));
    EXPECT_EQ(CountLine(log.Texts("core"), kHookFired), 0u);

    // Without the hook the system's own state answers again.
    RemoveLiveMenuHooks();
    EXPECT_EQ(title::xapi::UserGetSigninState(guest(), 2), title::xapi::kSignedInOnline);
    EXPECT_EQ(title::xapi::UserGetSigninState(guest(), 0), title::xapi::kNotSignedIn);
}

// One run of the game as far as the hook goes: every sign-in query of several threads answers 0, and
// the run's log holds the hook's line once.
TEST(LiveHookRun, EveryQueryAnswersNobody) {
    const char* dir = std::getenv(kHookRunDir);
    if (!dir) GTEST_SKIP() << "runs in the started copies only";
    fs::current_path(dir);
    test::LogCapture log;
    std::vector<std::future<void>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.push_back(std::async(std::launch::async, [] {
            for (uint64_t user : {0u, 1u, 2u, 3u, 7u}) {
                PPCContext ctx{};
                ctx.r3.u64 = user;
                XamUserGetSigninStateHook(ctx, nullptr);
                EXPECT_EQ(ctx.r3.u64, 0u);
            }
        }));
    }
    for (auto& t : threads) t.get();
    EXPECT_EQ(CountLine(log.Texts("core"), kHookFired), 1u);
}

TEST(LiveHook, OneMarkerLinePerRunWhenItsFolderExists) {
    if (std::getenv(kHookRunDir)) GTEST_SKIP();
    test::TempDir dir;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    auto run = [&] {
        return test::RunKeltalvane({"--gtest_filter=LiveHookRun.*"}, dir / "output.txt",
                                   {{kHookRunDir, dir.path()}}, self);
    };
    // Without the folder: no marker, and nothing made.
    test::ProcessResult result = run();
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_FALSE(fs::exists(dir / "private"));

    fs::create_directories(dir / "private/native-user-xenos");
    for (int i = 0; i < 2; ++i) {
        result = run();
        EXPECT_EQ(result.exit_code, 0) << result.output;
    }
    EXPECT_EQ(test::TempDir::Read(dir / live_menu::kLiveHookMarker),
              "XamUserGetSigninState\nXamUserGetSigninState\n");
}

}  // namespace
