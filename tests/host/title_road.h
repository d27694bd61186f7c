#pragma once
// The title's front end used as a player would: the real executable on the
// demo game folder under the test display, driven by key presses of the
// default keyboard mapping (xdotool) and read through the game's log, where
// each routed key leaves the line of the focus it reached.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/keltalvane_process.h"
#include "tests/support/screen_pixel.h"

namespace test {

// An area of the screens as the demo folder lays them out (1280x720).
struct Area {
    int x, y, w, h;
};
using Capture = std::vector<Pixel>;

// Whether two captures show the same pixels.
bool Same(const Capture& a, const Capture& b);
// A capture in a few words for a failure: its size, mean colour and white pixels.
std::string Describe(const Capture& c);

class TitleRoad {
  public:
    // `home`: the test's scratch folder; the game folder is written at home/game.
    explicit TitleRoad(std::filesystem::path home);

    // Whether the machine can drive a window (xdotool).
    static bool CanDrive();

    // Starts the game and waits for the main menu (a fatal failure when it
    // does not come). KEL_ROAD_FLAGS adds flags of its own, split at spaces
    // (to record a frame of a road for the frame benchmark, say).
    void Start(std::vector<std::string> extra = {});
    // An environment variable the game gets on top of the test's (set before Start).
    void SetEnv(const std::string& name, const std::string& value) { env_[name] = value; }

    std::string Log() const;
    // Waits for a log line holding `text` after the lines already taken; takes
    // it, and shows it as the step's excerpt.
    bool Expect(const std::string& step, const std::string& text,
                std::chrono::seconds limit = std::chrono::seconds(30));
    // Run while a step waits for its line: probes of what happens meanwhile
    // (none when empty).
    void Watch(std::function<void()> watch) { watch_ = std::move(watch); }
    // Whether `text` appears after the lines already taken (nothing is taken).
    bool Seen(const std::string& text) const;
    // Presses a key and waits for the title to have routed it; the focus line.
    std::string Press(const std::string& key);
    // Presses `key` until the focus is on `element` (at most `limit` presses).
    bool PressUntilFocus(const std::string& key, const std::string& element, int limit);
    // A key press the title may route to a callback or to nobody: not waited for.
    void Tap(const std::string& key);
    void Xdotool(std::vector<std::string> args);
    // The window's pixels of an area of the 1280x720 layout, scaled to the
    // window, taken once: a reference to compare later pictures with.
    Capture Grab(const Area& area);
    // The screen probe of every window test: captures the area until `shows`
    // holds and returns that capture; past `limit`, a failure naming `what`
    // and describing the last capture, which it returns. A picture is never
    // judged on one grab: a frame showing what the log just said may still
    // be on its way.
    Capture Probe(const Area& area, const std::string& what, const std::function<bool(const Capture&)>& shows,
                  std::chrono::milliseconds limit = std::chrono::seconds(20));
    // The quiet form: whether the area came to show what `shows` holds for
    // within `limit` (false at once when the game ended).
    bool Shows(const Area& area, std::chrono::milliseconds limit,
               const std::function<bool(const Capture&)>& shows);
    // Waits until two captures of the area in a row agree: what a step
    // changed is drawn.
    Capture Settled(const Area& area, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // The pixel of a capture of `area` at (x, y) of the 1280x720 layout; a
    // grey pixel outside it.
    Pixel At(const Capture& capture, const Area& area, int x, int y) const;
    // Waits until the title has presented `frames` more frames (the game's
    // frame timing file): a stretch of the game's own time, however slowly
    // a loaded machine runs it. False when they did not come within `limit`.
    bool FramesGoBy(size_t frames, std::chrono::seconds limit = std::chrono::seconds(120));
    // Probe until the area shows something other than `before`.
    Capture ProbeChanged(const Area& area, const std::string& what, const Capture& before,
                         std::chrono::milliseconds limit = std::chrono::seconds(20));
    // The game window's picture as a PNG at `path`; false when none was made.
    bool Screenshot(const std::filesystem::path& path) const;
    // With KEL_ROAD_SHOTS naming a folder, the window's picture is kept there
    // under `name` (for looking at a road; the test does not read it).
    void KeepShot(const std::string& name);
    // No error line and nothing the title asked for that it could not open.
    void ExpectCleanLog() const;

    // Play versus from the main menu: one player picks both sides with the
    // choose button below the grid, then confirms the match options as they
    // open (the shortest period length first); the match loads and begins.
    // `at_options` runs once the options have the focus on their confirm
    // button, and must leave it there.
    void PlayVersusIntoTheMatch(const std::function<void()>& at_options = {});
    // Start, held as a person holds a key: the pause is asked for on the pad,
    // which is read once a frame, so a press must last a frame or more.
    void HoldStart();
    // Start until the pause menu opens (a frame of a loaded machine may be
    // longer than the hold); takes its line.
    bool PauseWithStart();

    const std::filesystem::path& game() const { return game_; }
    KeltalvaneProcess& process() { return *process_; }
    unsigned long window() const { return window_; }
    size_t taken() const { return taken_; }

    static size_t Count(const std::string& text, const std::string& what);
    static constexpr const char* kRouted = "flags 1 of user 0 to the scenes";
    static constexpr const char* kPause = "game:\\ui\\user.scn: scene opened, root MenuScene02";
    static constexpr const char* kMainMenu = "game:\\ui\\base.scn: scene opened, root MenuScene03";

  private:
    std::filesystem::path home_;
    std::filesystem::path game_;
    std::unique_ptr<KeltalvaneProcess> process_;
    unsigned long window_ = 0;
    size_t taken_ = 0;
    std::function<void()> watch_;
    KeltalvaneProcess::Env env_;
    int width_ = 0, height_ = 0;  // of the window, read at the first grab
};

}  // namespace test
