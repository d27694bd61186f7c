// A real window under the test display: title, key binds, painting through
// the GPU plugin (clear colour and ImGui overlay, seen in a screenshot), close.

#include "runtime/ui/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/system/gpu_plugin.h"
#include "runtime/ui/binds.h"
#include "runtime/ui/framework_dialogs.h"
#include "runtime/ui/imgui_drawer.h"
#include "runtime/ui/immediate_drawer.h"
#include "runtime/ui/presenter.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/virtual_key.h"
#include "tests/support/plugin_window.h"
#include "tests/support/screen_pixel.h"

namespace {

using test::PumpFor;
using test::PumpUntil;

using tern::ui::Window;

// KEL_BUILD_DIR has to be a macro that expands to a string literal, since the path is made by
// joining adjacent literals.
const char* kPluginPath = KEL_BUILD_DIR "/terngpu-xenos.so";

// Pumps the loop until the condition holds; false when it did not within the deadline.
using test::Pixel;
using test::ScreenPixel;

// Serves as both kinds of listener, so a test can register one object for window events and for
// keys. Window events go into one log in the order they arrive, which lets a test compare the
// whole sequence at once.
class RecordingListener : public tern::ui::WindowListener, public tern::ui::WindowInputListener {
  public:
    void OnOpened(tern::ui::UIEvent&) override { events.push_back("opened"); }
    // Samples the state from inside the callback, because by the time the test can look the window
    // has already moved on to kClosed.
    void OnClosing(tern::ui::UIEvent& e) override {
        events.push_back("closing");
        state_while_closing = e.window->open_state();
    }
    // The return value is the veto: false leaves the window open. The request is logged before the
    // answer is given, so a refused one still appears in events.
    bool OnCloseRequested(tern::ui::UIEvent&) override {
        events.push_back("close requested");
        return allow_close;
    }
    // This is the link by which a pushed F3 reaches the bind that the first test registers.
    void OnKeyDown(tern::ui::KeyEvent& event) override { tern::ui::ProcessKeyEvent(event); }

    std::vector<std::string> events;
    bool allow_close = true;
    // Starts at a value other than the expected kClosing, so the check also fails if OnClosing
    // never ran.
    Window::OpenState state_while_closing = Window::OpenState::kNotOpened;
};

// Draws a green square in the top-left corner of the window.
class MarkerDialog : public tern::ui::ImGuiDialog {
  public:
    using ImGuiDialog::ImGuiDialog;
    // Lets the test wait until the overlay has been drawn several times before it takes a
    // screenshot.
    int draws = 0;

  protected:
    // The foreground list lies above ImGui's windows and needs none of its own. The 48-pixel
    // square covers the sample point at (10, 10) and leaves the one at (300, 225) to the clear
    // colour.
    void OnDraw(ImGuiIO&) override {
        ++draws;
        ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(48, 48), IM_COL32(0, 255, 0, 255));
    }
};

// Goes through SDL's event queue, so nothing happens until the loop is pumped. The window must
// already be open, as the event is addressed by its native id. Only the scancode is filled in;
// keysym.sym stays 0.
void PushKey(Window& window, SDL_Scancode scancode, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window.native_id();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

// Queues the event as if SDL had reported it. The data fields stay zero, which suits an event
// without arguments such as a close.
void PushWindowEvent(Window& window, SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window.native_id();
    event.window.event = id;
    SDL_PushEvent(&event);
}

// gtest builds a new fixture for each test, so each has its own context. The context is a member,
// so it outlives the windows, which are locals of the test bodies.
class WindowTest : public ::testing::Test {
  protected:
    // A fatal failure here makes gtest skip the test body, so the tests can rely on an initialised
    // context.
    void SetUp() override { ASSERT_TRUE(context_.Initialize()); }
    tern::ui::SDLWindowedAppContext context_;
};

TEST_F(WindowTest, OpensPaintsThroughThePluginTakesABoundKeyAndCloses) {
    // Declared ahead of the window and the immediate drawer, so it is destroyed after them; both
    // are given the presenter that it hands out as a raw pointer.
    auto graphics = tern::system::LoadGpuPluginFromPath(kPluginPath, "any");
    ASSERT_TRUE(graphics);
    ASSERT_EQ(graphics->Setup(&context_), tern::kStatusSuccess);
    tern::ui::Presenter* presenter = graphics->presenter();
    ASSERT_NE(presenter, nullptr);

    auto window = Window::Create(context_, "keltalvane");
    ASSERT_TRUE(window);
    RecordingListener listener;
    window->AddListener(&listener);
    window->AddInputListener(&listener, 0);
    // Title and size are set before Open. The check below reads the title back from SDL, which
    // shows that it reached the native window and not just the Window object.
    window->SetTitle("keltalvane [window test]");
    window->SetDesiredLogicalSize(320, 240);
    ASSERT_TRUE(window->Open());
    EXPECT_TRUE(window->IsOpen());
    EXPECT_EQ(window->open_state(), Window::OpenState::kOpen);
    EXPECT_STREQ(SDL_GetWindowTitle(window->native_handle()), "keltalvane [window test]");

    window->SetPresenter(presenter);
    presenter->SubmitGuestFrame({0.8f, 0.2f, 0.1f, 1.0f, 320, 240, {}, {}});
    auto immediate = graphics->immediate_drawer_factory()();
    ASSERT_TRUE(immediate);
    immediate->SetPresenter(presenter);
    {
        // The inner scope ends the drawer and its dialog before the close is tested, while the
        // window and the immediate drawer still exist. The marker is declared after the drawer, so
        // it goes first.
        tern::ui::ImGuiDrawer imgui(window.get(), 64);
        imgui.SetPresenter(presenter);
        imgui.SetImmediateDrawer(immediate.get());
        MarkerDialog marker(&imgui);
        imgui.AddDialog(&marker);

        int presses = 0;
        ASSERT_TRUE(tern::ui::RegisterBind("bind_window_test", "F3", "Window test", [&] { ++presses; }));
        PushKey(*window, SDL_SCANCODE_F3, true);
        // What holding a key down produces: a second key-down with no release in between.
        PushKey(*window, SDL_SCANCODE_F3, true, /*repeat=*/true);
        PushKey(*window, SDL_SCANCODE_F3, false);
        ASSERT_TRUE(PumpUntil(context_, [&] { return presses > 0 && marker.draws > 2; }));
        // The wait above can end at the first press. Pumping on gives a wrong second run of the
        // bind time to show up before the count is compared.
        PumpFor(context_, std::chrono::milliseconds(300));
        EXPECT_EQ(presses, 1) << "an auto-repeat does not run the bind again";
        // The callback refers to the local presses, so the bind has to go before that variable
        // does.
        tern::ui::UnregisterBind("bind_window_test");
        EXPECT_GT(presenter->painted_frame_count(), 2u);

        // Other test programs may open windows on the same display at its centre:
        // come to the front and look near the corners.
        SDL_RaiseWindow(window->native_handle());
        PumpFor(context_, std::chrono::milliseconds(100));
        int x = 0, y = 0;
        // The screenshot is addressed in screen coordinates, so the window's position is added to
        // each sample point.
        SDL_GetWindowPosition(window->native_handle(), &x, &y);
        Pixel clear{}, overlay{};
        ASSERT_TRUE(ScreenPixel(x + 300, y + 225, clear)) << "ImageMagick import failed";
        ASSERT_TRUE(ScreenPixel(x + 10, y + 10, overlay));
        // The submitted clear colour as bytes: 0.8 x 255 = 204, 0.2 x 255 = 51 and 0.1 x 255 =
        // 25.5, taken as 26. The margin of 3 absorbs rounding on the way to the screen.
        EXPECT_NEAR(clear.r, 204, 3);
        EXPECT_NEAR(clear.g, 51, 3);
        EXPECT_NEAR(clear.b, 26, 3);
        EXPECT_LT(overlay.r, 10);
        EXPECT_GT(overlay.g, 245);
        EXPECT_LT(overlay.b, 10);
        imgui.SetPresenter(nullptr);
    }

    // Takes the route of a user's close, through the event loop, so the listener is asked first.
    // That is why "close requested" comes before "closing" in the log.
    PushWindowEvent(*window, SDL_WINDOWEVENT_CLOSE);
    ASSERT_TRUE(PumpUntil(context_, [&] { return !window->IsOpen(); }));
    EXPECT_EQ(window->open_state(), Window::OpenState::kClosed);
    EXPECT_EQ(listener.state_while_closing, Window::OpenState::kClosing);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"opened", "close requested", "closing"}));
    EXPECT_EQ(window->native_handle(), nullptr);
    window->SetPresenter(nullptr);
}

TEST_F(WindowTest, ARefusedCloseRequestKeepsTheWindowOpen) {
    auto window = Window::Create(context_, "refuse");
    ASSERT_TRUE(window);
    RecordingListener listener;
    listener.allow_close = false;
    window->AddListener(&listener);
    window->SetDesiredLogicalSize(160, 120);
    ASSERT_TRUE(window->Open());
    // RequestClose has its effect before it returns, so the state is checked without pumping the
    // loop.
    window->RequestClose();
    EXPECT_TRUE(window->IsOpen());
    listener.allow_close = true;
    window->RequestClose();
    EXPECT_FALSE(window->IsOpen());
    // Two requests but one "closing": the refused request got no further than the question.
    EXPECT_EQ(listener.events,
              (std::vector<std::string>{"opened", "close requested", "close requested", "closing"}));
}

TEST_F(WindowTest, InputListenersHearKeysInDescendingOrderUntilOneHandlesThem) {
    // The listeners share one log by reference, so it shows who was called and in what order.
    // Setting handled is what stops a key from going on to the next listener.
    struct Listener : tern::ui::WindowInputListener {
        Listener(std::vector<std::string>& log, std::string name, bool handles)
            : log(log), name(std::move(name)), handles(handles) {}
        void OnKeyDown(tern::ui::KeyEvent& event) override {
            log.push_back(name);
            event.handled = handles;
        }
        std::vector<std::string>& log;
        std::string name;
        bool handles;
    };
    std::vector<std::string> log;
    Listener app(log, "app", false), drawer(log, "drawer", false), overlay(log, "overlay", true);
    auto window = Window::Create(context_, "order");
    ASSERT_TRUE(window);
    window->SetDesiredLogicalSize(160, 120);
    ASSERT_TRUE(window->Open());
    // Added as 0, 100000, 64, so the overlay is neither first nor last to register. Hearing it
    // first can only come from its number.
    window->AddInputListener(&app, 0);
    window->AddInputListener(&overlay, 100000);
    window->AddInputListener(&drawer, 64);

    PushKey(*window, SDL_SCANCODE_A, true);
    ASSERT_TRUE(PumpUntil(context_, [&] { return !log.empty(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"overlay"}));

    log.clear();
    window->RemoveInputListener(&overlay);
    // With the overlay gone no listener handles the key, so B reaches both that are left. The
    // release of A adds nothing to the log, since only OnKeyDown is overridden.
    PushKey(*window, SDL_SCANCODE_A, false);
    PushKey(*window, SDL_SCANCODE_B, true);
    ASSERT_TRUE(PumpUntil(context_, [&] { return log.size() >= 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"drawer", "app"}));
    EXPECT_TRUE(tern::ui::IsVirtualKeyDown('B'));
    // The key state is queried without naming a window, so B is released and the release awaited,
    // lest it still count as held after this test.
    PushKey(*window, SDL_SCANCODE_B, false);
    ASSERT_TRUE(PumpUntil(context_, [&] { return !tern::ui::IsVirtualKeyDown('B'); }));
}

TEST_F(WindowTest, ReportsSizeDpiAndNoSizeWhileNotOpen) {
    auto window = Window::Create(context_, "size");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetActualPhysicalWidth(), 0u);
    EXPECT_FALSE(window->IsOpen());
    window->SetDesiredLogicalSize(200, 100);
    ASSERT_TRUE(window->Open());
    // A lower bound, because a display with scaling may give more physical pixels than the 200 by
    // 100 logical ones asked for.
    EXPECT_GE(window->GetActualPhysicalWidth(), 200u);
    EXPECT_GE(window->GetActualPhysicalHeight(), 100u);
    EXPECT_EQ(window->GetBaseDpi(), 96u);
    window->Close();
    EXPECT_EQ(window->GetActualPhysicalWidth(), 0u);
    EXPECT_FALSE(window->Open()) << "a closed window does not open again";
}

TEST(WindowCreate, NeedsAnInitialisedSDLContext) {
    // A valid app context of another kind than the SDL one. Create has to turn it down with null.
    struct OtherContext : tern::ui::WindowedAppContext {
        bool Initialize() override { return true; }
        int RunMainMessageLoop() override { return 0; }
        void NotifyUILoopOfPendingFunctions() override {}
    } other;
    EXPECT_EQ(Window::Create(other, "x"), nullptr);
}

TEST(ResolveConfiguredLogicalSize, FromFlagsOrResolutionText) {
    struct Case {
        int32_t width, height;
        const char* resolution;
        tern::ui::LogicalSize expected;
    };
    // Flags win when both are positive: 1600 and 900 override "1080p", but 0 and 900 fall back to
    // the text and give 1920x1080. Names ignore case, as "720P" shows. Text that is empty, lacks a
    // side, is zero or far too large, or has something after the size gives 1280x720.
    const Case cases[] = {
        {1600, 900, "1080p", {1600, 900}},  {0, 900, "1080p", {1920, 1080}},  {-1, -1, "720P", {1280, 720}},
        {0, 0, "2560x1440", {2560, 1440}},  {0, 0, "4k", {3840, 2160}},       {0, 0, "", {1280, 720}},
        {0, 0, "x720", {1280, 720}},        {0, 0, "1280x", {1280, 720}},     {0, 0, "0x0", {1280, 720}},
        {0, 0, "99999x99999", {1280, 720}}, {0, 0, "1280x720x", {1280, 720}},
    };
    for (const auto& c : cases) {
        // The cases share this one check, so the message has to name the inputs that failed.
        EXPECT_EQ(Window::ResolveConfiguredLogicalSize(c.width, c.height, c.resolution), c.expected)
            << c.width << " " << c.height << " '" << c.resolution << "'";
    }
}

}  // namespace

namespace {

TEST_F(WindowTest, FrameworkDialogsDrawWhileShownAndLeaveTheDrawerWhenDestroyed) {
    test::PluginWindow shown;
    ASSERT_TRUE(test::OpenPluginWindow(context_, "dialogs", 320, 240, shown));
    Window* window = shown.window.get();
    auto immediate = shown.graphics->immediate_drawer_factory()();
    tern::ui::ImGuiDrawer imgui(window, 64);
    imgui.SetPresenter(shown.presenter());
    imgui.SetImmediateDrawer(immediate.get());

    // The dialogs put themselves on the drawer's list when constructed, so there are no AddDialog
    // calls and the count is already 5 below.
    auto debug = std::make_unique<tern::ui::DebugOverlayDialog>(&imgui, [] {
        return tern::ui::FrameStats{60, 16.6, 1};
    });
    auto console = std::make_unique<tern::ui::ConsoleDialog>(&imgui, nullptr);
    auto settings = std::make_unique<tern::ui::SettingsDialog>(&imgui, "keltalvane.toml");
    auto achievements =
        std::make_unique<tern::ui::AchievementsOverlayDialog>(&imgui, immediate.get(), nullptr, nullptr);
    auto toast = std::make_unique<tern::ui::AchievementToastDialog>(&imgui, immediate.get(), nullptr);
    EXPECT_EQ(imgui.dialog_count(), 5u);
    // Input-active callbacks read the drawer's input state on guest threads while the UI thread draws.
    std::atomic<bool> stop{false};
    // Counts completed reads, so the wait below can demand that the reader really ran alongside
    // the drawing.
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!stop) {
            (void)imgui.GetIO().WantCaptureMouse;
            ++reads;
        }
    });
    uint64_t frames = imgui.frame_count();
    bool drew = PumpUntil(context_, [&] { return imgui.frame_count() > frames + 10 && reads > 1000; });
    // Stopped and joined before the assertion, because a failing ASSERT returns from the test and
    // destroying a thread that is still joinable ends the program.
    stop = true;
    reader.join();
    ASSERT_TRUE(drew);

    debug.reset();
    console.reset();
    // Destroying a dialog takes it off the list: 5 less the two just reset leaves 3.
    EXPECT_EQ(imgui.dialog_count(), 3u);
    EXPECT_FALSE(imgui.HasDialog(debug.get()));
    EXPECT_TRUE(imgui.HasDialog(settings.get()));
    settings.reset();
    achievements.reset();
    toast.reset();
    EXPECT_EQ(imgui.dialog_count(), 0u);
    frames = imgui.frame_count();
    // The drawer has to keep producing frames with an empty list, with no leftover of the
    // destroyed dialogs.
    ASSERT_TRUE(PumpUntil(context_, [&] { return imgui.frame_count() > frames + 1; }));
    imgui.SetPresenter(nullptr);
    window->SetPresenter(nullptr);
}

}  // namespace

namespace {

TEST_F(WindowTest, FullscreenAndMonitorChangesReachTheNativeWindowAndTheListeners) {
    struct Listener : tern::ui::WindowListener {
        void OnFullscreenChanged(tern::ui::UIEvent&) override { ++fullscreen_changes; }
        void OnMonitorChanged(tern::ui::UIEvent&) override { ++monitor_changes; }
        int fullscreen_changes = 0;
        int monitor_changes = 0;
    } listener;
    auto window = Window::Create(context_, "fullscreen");
    ASSERT_TRUE(window);
    window->AddListener(&listener);
    // Set before opening: the window opens full screen on the primary display.
    window->SetFullscreen(true);
    window->SetMonitor(-1);
    window->SetDesiredLogicalSize(200, 150);
    ASSERT_TRUE(window->Open());
    EXPECT_TRUE(window->IsFullscreen());
    EXPECT_EQ(window->monitor(), -1);
    EXPECT_TRUE(SDL_GetWindowFlags(window->native_handle()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_EQ(SDL_GetWindowDisplayIndex(window->native_handle()), 0);

    window->SetFullscreen(false);
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so a zero result means
    // that neither kind of full screen is left.
    EXPECT_FALSE(SDL_GetWindowFlags(window->native_handle()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    window->SetFullscreen(false);  // no change, no event
    window->SetMonitor(5);
    window->RefreshFullscreen();
    EXPECT_EQ(SDL_GetWindowDisplayIndex(window->native_handle()), 0)
        << "a missing display means the primary one";
    // Full screen changed once to true before opening and once to false after it; the repeated
    // false does not count. The monitor went to -1 and then to 5.
    EXPECT_EQ(listener.fullscreen_changes, 2);
    EXPECT_EQ(listener.monitor_changes, 2);
    window->RemoveListener(&listener);
}

}  // namespace
