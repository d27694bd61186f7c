#include "tests/host/title_road.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tools/demo_game/demo_game.h"

namespace test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TitleRoad::TitleRoad(fs::path home) : home_(std::move(home)), game_(home_ / "game") {
    demo_game::WriteDemoGame(game_);
}

bool TitleRoad::CanDrive() { return RunProgram({"xdotool", "version"}) == 0; }

void TitleRoad::Start(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--game_data_root=" + game_.string(), "--headless=true",
                                     "--log_level=debug"};
    args.insert(args.end(), extra.begin(), extra.end());
    KeltalvaneProcess::Env env = GameTestEnv(home_);
    for (const auto& [name, value] : env_) env[name] = value;
    process_ = std::make_unique<KeltalvaneProcess>(args, home_ / "output.txt", env);
    window_ = FindWindowByTitle(kGameWindowTitle, process_->pid(), 60s);
    ASSERT_NE(window_, 0ul) << Log();
    ASSERT_TRUE(Expect("main menu", kMainMenu, 120s));
    // Without a window manager the window takes the keyboard only when told.
    Xdotool({"windowfocus", "--sync", std::to_string(window_)});
}

std::string TitleRoad::Log() const { return ReadFileText((home_ / "output.txt").string()); }

bool TitleRoad::Expect(const std::string& step, const std::string& text, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        if (watch_) watch_();
        const std::string log = Log();
        const size_t at = log.find(text, taken_);
        if (at != std::string::npos) {
            const size_t begin = log.rfind('\n', at) + 1;
            const size_t stop = log.find('\n', at);
            taken_ = stop == std::string::npos ? log.size() : stop;
            std::cout << "[road] " << step << ": " << log.substr(begin, taken_ - begin) << "\n";
            return true;
        }
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < end && process_->Running());
    return false;
}

bool TitleRoad::Seen(const std::string& text) const { return Log().find(text, taken_) != std::string::npos; }

std::string TitleRoad::Press(const std::string& key) {
    const size_t before = Count(Log(), kRouted);
    Xdotool({"key", "--delay", "100", key});
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + 20s;
    bool pressed_again = false;
    while (std::chrono::steady_clock::now() < end) {
        // A key the X server lost, or sent to a window that took the focus
        // meanwhile, is pressed again once, into the game's window as a
        // person would; a title that hangs still sees neither.
        if (!pressed_again && std::chrono::steady_clock::now() > start + 8s) {
            std::cout << "[road] key " << key << " not seen after 8 s: pressed again\n";
            Xdotool({"windowfocus", "--sync", std::to_string(window_), "key", "--delay", "100", key});
            pressed_again = true;
        }
        const std::string now = Log();
        if (Count(now, kRouted) > before) {
            size_t at = 0;
            for (size_t n = 0; n <= before; ++n) at = now.find(kRouted, n == 0 ? 0 : at + 1);
            const std::string line = now.substr(at, now.find('\n', at) - at);
            std::cout << "[road] key " << key << ": " << line << "\n";
            return line;
        }
        std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "the key " << key << " did not reach the title";
    return {};
}

bool TitleRoad::PressUntilFocus(const std::string& key, const std::string& element, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (Press(key).find("focus on " + element) != std::string::npos) return true;
    }
    return false;
}

void TitleRoad::Tap(const std::string& key) { Xdotool({"key", "--delay", "100", key}); }

void TitleRoad::Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), {"timeout", "20", "xdotool"});
    EXPECT_EQ(RunProgram(args), 0) << args[3];
}

bool TitleRoad::Screenshot(const fs::path& path) const {
    // A window gone with its process leaves import waiting for it.
    return RunProgram({"timeout", "20", "import", "-window", std::to_string(window_), path.string()}) == 0;
}

void TitleRoad::KeepShot(const std::string& name) const {
    const char* folder = std::getenv("KEL_ROAD_SHOTS");
    if (!folder || !*folder) return;
    std::this_thread::sleep_for(500ms);  // the frame after the step is drawn
    Screenshot(fs::path(folder) / (name + ".png"));
}

void TitleRoad::ExpectCleanLog() const {
    std::istringstream lines(Log());
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find("[error]"), std::string::npos) << line;
        EXPECT_EQ(line.find("[critical]"), std::string::npos) << line;
        EXPECT_EQ(line.find("cannot open"), std::string::npos) << line;
        EXPECT_EQ(line.find("Scene element not found"), std::string::npos) << line;
    }
}

void TitleRoad::PlayVersusIntoTheMatch(const std::function<void()>& at_options) {
    Press("space");
    ASSERT_TRUE(Expect("team selection", "game:\\ui\\selection.scn: scene opened, root MenuScene06"))
        << Log();
    ASSERT_TRUE(PressUntilFocus("Down", "Button BtnSelect", 8)) << Log();
    Press("space");
    ASSERT_TRUE(Expect("side A picked", "focus on MenuScene05 ItemBAY")) << Log();
    ASSERT_TRUE(PressUntilFocus("Down", "Button BtnSelect", 8)) << Log();
    Press("space");
    Press("space");
    ASSERT_TRUE(Expect("match options", "game:\\ui\\match_options.scn: scene opened, root MenuScene04"))
        << Log();
    ASSERT_TRUE(Expect("options focus", "focus on Button OptConfirm")) << Log();
    if (at_options) at_options();
    Press("space");
    ASSERT_TRUE(Expect("options confirmed", "game:\\ui\\matchstart.scn: scene opened")) << Log();
    ASSERT_TRUE(Expect("match loading", "loading the match")) << Log();
    ASSERT_TRUE(Expect("match loaded", "match loaded", 60s)) << Log();
    ASSERT_TRUE(Expect("match begins", "game:\\ui\\front_end.scn: scene opened")) << Log();
}

void TitleRoad::HoldStart() {
    Xdotool({"keydown", "Return"});
    std::this_thread::sleep_for(200ms);
    Xdotool({"keyup", "Return"});
}

bool TitleRoad::PauseWithStart() {
    const size_t before = Count(Log(), kPause);
    for (int attempt = 0; attempt < 5; ++attempt) {
        HoldStart();
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < end) {
            if (Count(Log(), kPause) > before) return Expect("pause", kPause);
            std::this_thread::sleep_for(100ms);
        }
    }
    return false;
}

size_t TitleRoad::Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace test
