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

namespace test {

class TitleRoad {
  public:
    // `home`: the test's scratch folder; the game folder is written at home/game.
    explicit TitleRoad(std::filesystem::path home);

    // Whether the machine can drive a window (xdotool).
    static bool CanDrive();

    // Starts the game and waits for the main menu (a fatal failure when it
    // does not come).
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
    // The game window's picture as a PNG at `path`; false when none was made.
    bool Screenshot(const std::filesystem::path& path) const;
    // With KEL_ROAD_SHOTS naming a folder, the window's picture is kept there
    // under `name` (for looking at a road; the test does not read it).
    void KeepShot(const std::string& name) const;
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
};

}  // namespace test
