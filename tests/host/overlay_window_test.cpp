// The host overlay over the running game, seen from outside the process: the
// stand-in title presents one frame of a known colour, keys and clicks go in
// through xdotool, and what the window shows is read back from screenshots.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "generated/default/standin_entry.h"
#include "src/host_overlay_layout.h"
#include "tests/host/keltalvane_process.h"
#include "tests/support/screen_pixel.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::Pixel;

// The title's frame, the panel frame, the game under the dimming (alpha 150 of
// black) and the notice box (alpha 235) over the title's frame.
constexpr Pixel kGame{0x33, 0x66, 0x99};
constexpr Pixel kFrame{255, 122, 0};
constexpr Pixel kDimmedGame{21, 42, 63};
constexpr Pixel kNoticeOverGame{17, 28, 49};
constexpr int kInternalResolutionRow = 3;

bool Near(const Pixel& p, const Pixel& want, int tolerance = 4) {
    return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
           std::abs(p.b - want.b) <= tolerance;
}

std::string Show(const Pixel& p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

// Processes this test adopted: the instance a restart started outlives the
// one that started it.
std::vector<pid_t> AdoptedChildren() {
    std::vector<pid_t> pids;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::ifstream in(task.path() / "children");
        pid_t pid = 0;
        while (in >> pid) pids.push_back(pid);
    }
    return pids;
}

// Whether the process runs (an ended child waiting to be collected does not).
bool Alive(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    const size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] != 'Z';
}

class OverlayWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (test::RunProgram({"xdotool", "version"}) != 0)
            GTEST_SKIP() << "needs xdotool (scripts/install-deps)";
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        fs::create_directories(game_);
        test::WriteStandInGame(game_, title::kStandInEntryPresentColour);
    }
    void TearDown() override {
        process_.reset();
        for (pid_t pid : AdoptedChildren()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // Starts the game and waits until its window shows the title's frame.
    void Start(const std::vector<std::string>& extra_args = {}) {
        std::vector<std::string> args{"--game_data_root=" + game_.string(), "--headless=true",
                                      "--log_level=debug"};
        args.insert(args.end(), extra_args.begin(), extra_args.end());
        process_ = std::make_unique<test::KeltalvaneProcess>(args, dir_ / "output.txt",
                                                             test::GameTestEnv(dir_.path()));
        window_ = test::FindWindowByTitle(test::kGameWindowTitle, process_->pid(), 180s);
        ASSERT_NE(window_, 0ul) << Output();
        ASSERT_TRUE(test::WindowScreenRect(window_, x_, y_, w_, h_));
        ASSERT_GT(w_, 200);
        ASSERT_GT(h_, 200);
        // Without a window manager the window takes the keyboard only when told or clicked.
        Xdotool({"windowfocus", "--sync", Id()});
        Xdotool(
            {"mousemove", "--window", Id(), std::to_string(w_ / 2), std::to_string(h_ / 2), "click", "1"});
        ASSERT_TRUE(WaitUntil([&] { return Near(At(w_ / 2, h_ / 2), kGame); }, 180s))
            << "the title's frame is not on the screen: " << Show(At(w_ / 2, h_ / 2)) << "\n"
            << Output();
    }

    std::string Id() const { return std::to_string(window_); }
    void Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), {"timeout", "20", "xdotool"});
        EXPECT_EQ(test::RunProgram(args), 0) << args[3];
    }
    void Key(const std::string& key) { Xdotool({"key", key}); }
    void ClickAt(float x, float y) {
        const std::string px = std::to_string(int(x)), py = std::to_string(int(y));
        Xdotool({"mousemove", "--window", Id(), px, py});
        std::this_thread::sleep_for(100ms);  // a frame that sees the pointer there before the press
        Xdotool({"mousemove", "--window", Id(), px, py, "click", "1"});
    }

    // A screenshot of the window's inside; false when none could be taken.
    bool Capture() { return test::ScreenArea(x_, y_, w_, h_, shot_); }
    Pixel At(int x, int y) const {
        if (shot_.size() != size_t(w_) * size_t(h_) || x < 0 || y < 0 || x >= w_ || y >= h_)
            return {-1, -1, -1};
        return shot_[size_t(y) * size_t(w_) + size_t(x)];
    }
    // Takes screenshots until `holds` is true of one, at most `limit`.
    bool WaitUntil(const std::function<bool()>& holds, std::chrono::seconds limit = 60s) {
        return test::WaitUntil([&] { return Capture() && holds(); }, limit);
    }
    // The first pixel of row y, from the left, that is not `background`.
    Pixel FirstOtherFromLeft(int y, const Pixel& background) const {
        for (int x = 0; x < w_; ++x) {
            if (!Near(At(x, y), background)) return At(x, y);
        }
        return background;
    }

    // Whether row y crosses the notice box: from the left, the game up to the box's
    // outline in the frame colour, then the box's own colour.
    bool NoticeOnRow(int y) const {
        int x = 0;
        while (x < w_ && Near(At(x, y), kGame)) ++x;
        int outline = -1;
        for (int k = x; k < x + 8 && k < w_ && outline < 0; ++k) {
            if (Near(At(k, y), kFrame)) outline = k;
        }
        if (outline < 0) return false;
        for (int k = outline; k < outline + 8 && k < w_; ++k) {
            if (Near(At(k, y), kNoticeOverGame)) return true;
        }
        return false;
    }
    bool PanelShown() const {
        return Near(At(4, 4), kDimmedGame) && Near(FirstOtherFromLeft(h_ / 2, kDimmedGame), kFrame);
    }
    overlay_layout::PromptLayout Prompt() const {
        return overlay_layout::LayoutPrompt(0, 0, float(w_), float(h_));
    }
    bool PromptShown() const {
        const auto p = Prompt();
        return Near(At(4, 4), kDimmedGame) &&
               Near(At(int(p.box.x0 + 0.5f * p.border), int(0.5f * (p.box.y0 + p.box.y1))), kFrame);
    }

    // Opens the settings with one F1, which the overlay hears both as a key event
    // and in its own poll of the keyboard, and acts on once.
    bool OpenPanel() {
        Key("F1");
        return WaitUntil([&] { return PanelShown(); }, 10s);
    }
    bool GameShown() const { return Near(At(4, 4), kGame); }
    // Whether `holds` is still true after a while, seen on a fresh screenshot.
    bool StillAfter(std::chrono::milliseconds pause, const std::function<bool()>& holds) {
        std::this_thread::sleep_for(pause);
        return Capture() && holds();
    }
    std::string SettingsIni() const {
        return test::ReadFileText((dir_ / "KELTalvane" / "settings.ini").string());
    }
    // Held long enough for a frame of the overlay's pad poll to see it.
    void HoldKey(const std::string& key, std::chrono::milliseconds hold = 300ms) {
        Xdotool({"keydown", key});
        std::this_thread::sleep_for(hold);
        Xdotool({"keyup", key});
    }
    // Holds a key that the overlay hears only in its pad poll until what it does
    // is on the screen: a loaded machine may draw a frame a second, and a short
    // hold can fall between two polls.
    bool HoldKeyUntil(const std::string& key, const std::function<bool()>& holds,
                      std::chrono::seconds limit = 120s) {
        Xdotool({"keydown", key});
        const bool seen = WaitUntil(holds, limit);
        Xdotool({"keyup", key});
        return seen;
    }

    // Opens the settings, changes the internal resolution and closes them with
    // the pad's B (Backspace), heard once: the restart prompt comes up. Returns
    // when it is on the screen, with the time the closing key was sent (which
    // builds the notice).
    Clock::time_point AskForARestart() {
        EXPECT_TRUE(OpenPanel()) << "no panel: " << Show(At(4, 4)) << "\n" << Output();
        for (int row = 0; row < kInternalResolutionRow; ++row) Key("Down");
        Key("Right");
        const auto closing = Clock::now();
        EXPECT_TRUE(HoldKeyUntil("BackSpace", [&] { return PromptShown(); }))
            << "no restart prompt: " << Show(At(4, 4)) << "\n"
            << Output();
        return closing;
    }

    std::string Output() const { return test::ReadFileText((dir_ / "output.txt").string()); }

    test::TempDir dir_;
    fs::path game_ = dir_ / "game";
    std::unique_ptr<test::KeltalvaneProcess> process_;
    unsigned long window_ = 0;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    std::vector<Pixel> shot_;
};

TEST_F(OverlayWindowTest, ThePanelDimsTheGameAndTheNoticeBelowLeavesAfterNineSeconds) {
    Start();
    if (HasFatalFailure()) return;
    const auto notice_made = AskForARestart();
    if (HasFailure()) return;

    // Clicks outside both buttons: on the dimmed game and inside the box above the buttons.
    const auto p = Prompt();
    ClickAt(4, 4);
    ClickAt(0.5f * (p.box.x0 + p.box.x1), p.box.y0 + 2.0f * p.border);
    ClickAt(0.5f * (p.box.x0 + p.box.x1), 0.5f * (p.left_button.y0 + p.left_button.y1));  // between them
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(Capture());
    EXPECT_TRUE(PromptShown()) << "a click outside the buttons closed the prompt";
    ASSERT_TRUE(process_->Running()) << Output();

    // "Continue playing" is chosen: the game comes back with the notice at 0.9 x the height.
    Key("Return");
    const float notice_size = std::max(0.026f * float(h_), 14.0f);
    const int notice_row = int(0.9f * float(h_) + 0.5f * notice_size);
    ASSERT_TRUE(WaitUntil([&] { return Near(At(4, 4), kGame); })) << "the prompt stayed: " << Show(At(4, 4));
    if (Clock::now() - notice_made < 8s) {  // else a loaded machine let it expire already
        EXPECT_TRUE(NoticeOnRow(notice_row)) << "no notice box at 0.9 x the height";
        EXPECT_TRUE(Near(FirstOtherFromLeft(int(0.8f * float(h_)), kGame), kGame)) << "the box sits higher";
    }

    // It stays until 9 s after it was made, then goes.
    Clock::time_point gone_seen{};
    test::WaitUntil(
        [&] {
            const bool captured = Capture();
            const auto taken = Clock::now();
            if (captured && !NoticeOnRow(notice_row)) gone_seen = taken;
            return gone_seen != Clock::time_point{};
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(notice_made + 30s - Clock::now()));
    ASSERT_NE(gone_seen, Clock::time_point{}) << "the notice never went";
    EXPECT_GE(gone_seen - notice_made, 9000ms) << "the notice went early";

    ASSERT_TRUE(test::RequestWindowClose(window_));
    test::ProcessResult result = process_->Wait(60s);
    EXPECT_EQ(result.exit_code, 0) << result.output;
}

// Space activates the selected row, and through the keyboard's pad it is also A,
// which activates it too: one press must act once.
TEST_F(OverlayWindowTest, OneSpaceActsOnceAndQuitGameAsksForTheSecondPress) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(OpenPanel()) << "no panel: " << Show(At(4, 4)) << "\n" << Output();
    Key("Down");       // "Frame rate", 60
    HoldKey("space");  // one step: "Unlimited" (two steps would come back round to "30")
    Key("F1");
    ASSERT_TRUE(WaitUntil([&] { return GameShown(); })) << Output();
    EXPECT_NE(SettingsIni().find("frame_rate=unlimited"), std::string::npos) << SettingsIni();

    std::this_thread::sleep_for(500ms);  // the binds rest for 400 ms after a live change
    ASSERT_TRUE(OpenPanel()) << Output();
    Key("Up");         // wraps round to "Quit game"
    HoldKey("space");  // held over several frames, so the pad poll sees A too
    EXPECT_TRUE(StillAfter(1500ms, [&] { return PanelShown(); })) << "one press quit\n" << Output();
    ASSERT_TRUE(process_->Running()) << Output();
    HoldKey("space");
    test::ProcessResult result = process_->Wait(60s);
    EXPECT_EQ(result.exit_code, 0) << result.output;
}

// A live settings change holds the UI thread (here 600 ms on every change) between
// the key event that closed the page and the next frame's keyboard poll, which
// still sees the same F1 down.
TEST_F(OverlayWindowTest, OneF1OpensAndTheNextClosesAlsoWhileALiveChangeHoldsTheUIThread) {
    Start({"--kel_test_live_apply_stall_ms=600"});
    if (HasFatalFailure()) return;
    // Each F1 is held past the stall, so the poll after it still sees the key down.
    HoldKey("F1", 1000ms);
    ASSERT_TRUE(WaitUntil([&] { return PanelShown(); })) << Output();
    EXPECT_TRUE(StillAfter(1s, [&] { return PanelShown(); })) << "one F1 opened and closed the panel";
    HoldKey("F1", 1000ms);
    ASSERT_TRUE(WaitUntil([&] { return GameShown(); })) << Output();
    EXPECT_TRUE(StillAfter(1s, [&] { return GameShown(); })) << "one F1 closed and opened the panel";

    // A change that needs a restart, closed with F1: the restart prompt comes up and stays.
    ASSERT_TRUE(OpenPanel()) << Output();
    for (int row = 0; row < kInternalResolutionRow; ++row) Key("Down");
    Key("Right");
    HoldKey("F1", 1000ms);
    ASSERT_TRUE(WaitUntil([&] { return PromptShown(); })) << Output();
    EXPECT_TRUE(StillAfter(2s, [&] { return PromptShown(); }))
        << "the F1 that closed the page closed the restart prompt too\n"
        << Output();
    HoldKey("F1", 1000ms);
    ASSERT_TRUE(WaitUntil([&] { return GameShown(); })) << "F1 left the restart prompt up\n" << Output();
    EXPECT_TRUE(StillAfter(1s, [&] { return GameShown(); }));
    ASSERT_TRUE(process_->Running()) << Output();
}

TEST_F(OverlayWindowTest, RestartNowEndsThisInstanceAndStartsTheNextOne) {
    Start();
    if (HasFatalFailure()) return;
    AskForARestart();
    if (HasFailure()) return;
    const auto p = Prompt();
    ClickAt(0.5f * (p.right_button.x0 + p.right_button.x1), 0.5f * (p.right_button.y0 + p.right_button.y1));

    const pid_t first = process_->pid();
    test::ProcessResult result = process_->Wait(60s);
    EXPECT_EQ(result.exit_code, 0) << result.output;

    // The instance it started waits for this one to end, then opens its window.
    pid_t next = 0;
    test::WaitUntil(
        [&] {
            for (pid_t pid : AdoptedChildren()) {
                if (pid != first) next = pid;
            }
            return next != 0;
        },
        60s);
    ASSERT_NE(next, 0) << "no new instance was started\n" << result.output;
    // A loaded machine may take long to start it: the window is waited for as
    // long as the instance runs (a generous limit only guards against a hang).
    unsigned long window = 0;
    for (auto deadline = Clock::now() + 300s; window == 0 && Clock::now() < deadline && Alive(next);)
        window = test::FindWindowByTitle(test::kGameWindowTitle, next, 2s);
    EXPECT_NE(window, 0ul) << "the new instance opened no window" << (Alive(next) ? "" : " and ended") << "\n"
                           << Output();
    if (window != 0) test::RequestWindowClose(window);
    int status = 0;
    if (test::WaitUntil([&] { return waitpid(next, &status, WNOHANG) == next; }, 30s)) next = 0;
    EXPECT_EQ(next, 0) << "the new instance did not close";
}

}  // namespace
