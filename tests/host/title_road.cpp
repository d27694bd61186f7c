/*
 * Drives the game from outside as a player would: it starts the executable over a demo game, sends
 * keys with xdotool, and judges the result from the output log and from captured pixels. Start
 * must come first, since the other steps use the process and window it finds. Expect moves a
 * shared read position, taken_, through the log, so steps have to be expected in the order they
 * are logged. Press counts routed keys over the whole log and leaves that position alone. Picture
 * checks give areas in a 1280x720 space, which Grab scales to the real window.
 */
#include "tests/host/title_road.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tools/demo_game/demo_game.h"

namespace test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Exact comparison without tolerance. Two empty captures count as the same, so callers rule out
// empty ones themselves.
bool Same(const Capture& a, const Capture& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    }
    return true;
}

std::string Describe(const Capture& c) {
    // Returning here also keeps the mean below from dividing by zero.
    if (c.empty()) return "no capture";
    long r = 0, g = 0, b = 0;
    size_t white = 0;
    for (const Pixel& p : c) {
        r += p.r, g += p.g, b += p.b;
        white += p.r > 200 && p.g > 200 && p.b > 200;
    }
    const long n = long(c.size());
    std::ostringstream out;
    out << c.size() << " pixels, mean colour (" << r / n << ", " << g / n << ", " << b / n << "), " << white
        << " white";
    return out.str();
}

// game_ is built from home_ and not from the parameter, which has been moved from by then.
TitleRoad::TitleRoad(fs::path home) : home_(std::move(home)), game_(home_ / "game") {
    demo_game::WriteDemoGame(game_);
}

bool TitleRoad::CanDrive() { return RunProgram({"xdotool", "version"}) == 0; }

// The fatal checks only leave this function, so a caller has to test for a failure before it goes
// on.
void TitleRoad::Start(std::vector<std::string> extra) {
    // The roads play with the video settings a new player has.
    std::vector<std::string> args = {"--game_data_root=" + game_.string(), "--headless=true",
                                     "--log_level=debug",
                                     "--kel_frame_log=" + (home_ / "frames.csv").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    if (const char* more = std::getenv("KEL_ROAD_FLAGS")) {
        std::istringstream words(more);
        // Splits at white space, so a flag value given this way cannot contain a blank.
        for (std::string word; words >> word;) args.push_back(word);
    }
    KeltalvaneProcess::Env env = GameTestEnv(home_);
    // Applied after the test environment, so a value set for the road replaces the default one.
    for (const auto& [name, value] : env_) env[name] = value;
    process_ = std::make_unique<KeltalvaneProcess>(args, home_ / "output.txt", env);
    window_ = FindWindowByTitle(kGameWindowTitle, process_->pid(), 60s);
    ASSERT_NE(window_, 0ul) << Log();
    ASSERT_TRUE(Expect("main menu", kMainMenu, 120s));
    // Without a window manager the window takes the keyboard only when told.
    Xdotool({"windowfocus", "--sync", std::to_string(window_)});
}

std::string TitleRoad::Log() const { return ReadFileText((home_ / "output.txt").string()); }

// Searches only behind what earlier calls consumed and, on success, moves taken_ to the end of the
// matching line, so one line cannot satisfy two steps. On failure taken_ stays where it was and
// the caller decides what that means.
bool TitleRoad::Expect(const std::string& step, const std::string& text, std::chrono::seconds limit) {
    std::string log;
    size_t at = std::string::npos;
    WaitUntil(
        [&] {
            if (watch_) watch_();
            log = Log();
            at = log.find(text, taken_);
            return at != std::string::npos || !process_->Running();
        },
        limit);
    if (at == std::string::npos) {
        // A title that ended may have written the line as it went.
        log = Log();
        at = log.find(text, taken_);
        if (at == std::string::npos) return false;
    }
    // On the first line of the log rfind gives npos, and adding 1 wraps to 0, the start of the
    // text.
    const size_t begin = log.rfind('\n', at) + 1;
    const size_t stop = log.find('\n', at);
    taken_ = stop == std::string::npos ? log.size() : stop;
    std::cout << "[road] " << step << ": " << log.substr(begin, taken_ - begin) << "\n";
    return true;
}

// Looks without consuming, so a later Expect can still match the same line.
bool TitleRoad::Seen(const std::string& text) const { return Log().find(text, taken_) != std::string::npos; }

// Returns the log line for this key, or an empty text after a reported failure. Because taken_ is
// not moved, Expect can afterwards match that very line.
std::string TitleRoad::Press(const std::string& key) {
    const size_t before = Count(Log(), kRouted);
    Xdotool({"key", "--delay", "100", key});
    const auto start = std::chrono::steady_clock::now();
    bool pressed_again = false;
    std::string now;
    const bool routed = WaitUntil(
        [&] {
            // A key the X server lost, or sent to a window that took the
            // focus meanwhile, is pressed again once, into the game's window
            // as a person would; a title that hangs still sees neither.
            if (!pressed_again && std::chrono::steady_clock::now() > start + 8s) {
                std::cout << "[road] key " << key << " not seen after 8 s: pressed again\n";
                Xdotool({"windowfocus", "--sync", std::to_string(window_), "key", "--delay", "100", key});
                pressed_again = true;
            }
            now = Log();
            return Count(now, kRouted) > before;
        },
        20s);
    if (!routed) {
        ADD_FAILURE() << "the key " << key << " did not reach the title";
        return {};
    }
    size_t at = 0;
    // Walks to the first routed line that is new: with 2 lines before the key, the rounds for n =
    // 0, 1 and 2 end at the third.
    for (size_t n = 0; n <= before; ++n) at = now.find(kRouted, n == 0 ? 0 : at + 1);
    const std::string line = now.substr(at, now.find('\n', at) - at);
    std::cout << "[road] key " << key << ": " << line << "\n";
    return line;
}

// Presses at least once, even if the element already has the focus. A lost key yields an empty
// line, which matches nothing and uses up one of the tries.
bool TitleRoad::PressUntilFocus(const std::string& key, const std::string& element, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (Press(key).find("focus on " + element) != std::string::npos) return true;
    }
    return false;
}

// Sends the key without waiting for the title to log it, unlike Press.
void TitleRoad::Tap(const std::string& key) { Xdotool({"key", "--delay", "100", key}); }

void TitleRoad::Xdotool(std::vector<std::string> args) {
    // The limit is needed because xdotool can wait without end, for example with --sync. With
    // three words put in front, args[3] is the xdotool command itself.
    args.insert(args.begin(), {"timeout", "20", "xdotool"});
    EXPECT_EQ(RunProgram(args), 0) << args[3];
}

Capture TitleRoad::Grab(const Area& a) {
    // The size is asked for once and kept, so a later resize is not noticed. If the answer cannot
    // be read, the window is taken as 1280x720.
    if (width_ == 0) {
        std::string out;
        if (FILE* pipe = popen(("xdotool getwindowgeometry " + std::to_string(window_)).c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
            pclose(pipe);
        }
        std::smatch m;
        if (std::regex_search(out, m, std::regex(R"(Geometry: (\d+)x(\d+))"))) {
            width_ = std::stoi(m[1]);
            height_ = std::stoi(m[2]);
        }
        if (width_ == 0) width_ = 1280, height_ = 720;
    }
    Capture c;
    // In a window of 1920x1080 both factors are 1.5, so x = 100 becomes 150.
    const double sx = width_ / 1280.0, sy = height_ / 720.0;
    WindowArea(window_, int(a.x * sx), int(a.y * sy), int(a.w * sx), int(a.h * sy), c);
    return c;
}

// Returns the last capture in either case. A timeout is reported as a non-fatal failure, so the
// caller carries on with that picture.
Capture TitleRoad::Probe(const Area& area, const std::string& what,
                         const std::function<bool(const Capture&)>& shows, std::chrono::milliseconds limit) {
    Capture now;
    if (WaitUntil([&] { return shows(now = Grab(area)); }, limit)) return now;
    ADD_FAILURE() << what << ": not shown within " << limit.count() << " ms at (" << area.x << ", " << area.y
                  << ") " << area.w << "x" << area.h << "; last seen " << Describe(now);
    return now;
}

// The quiet counterpart of Probe: it reports no failure, stops early when the process ends, and
// does not hand an empty capture to the test.
bool TitleRoad::Shows(const Area& area, std::chrono::milliseconds limit,
                      const std::function<bool(const Capture&)>& shows) {
    bool shown = false;
    WaitUntil(
        [&] {
            const Capture c = Grab(area);
            shown = !c.empty() && shows(c);
            return shown || !process_->Running();
        },
        limit);
    return shown;
}

Capture TitleRoad::Settled(const Area& area, std::chrono::milliseconds limit) {
    Capture previous;
    return Probe(
        area, "a settled picture",
        [&](const Capture& c) {
            // The first capture is compared with an empty one and cannot match, so at least two
            // equal captures in a row are needed.
            const bool same = !c.empty() && Same(c, previous);
            previous = c;
            return same;
        },
        limit);
}

Pixel TitleRoad::At(const Capture& capture, const Area& area, int x, int y) const {
    const double sx = width_ / 1280.0, sy = height_ / 720.0;
    const int w = int(area.w * sx);
    // Both positions are cut to whole pixels before subtracting, as Grab cuts the area. At a
    // factor of 1.5, an area at 101 starts at 151 and x = 102 lies at 153, so the column is 2,
    // whereas scaling the difference would give 1.
    const int cx = int(x * sx) - int(area.x * sx), cy = int(y * sy) - int(area.y * sy);
    const size_t at = size_t(cy) * size_t(w) + size_t(cx);
    // A point outside the capture gives mid grey. The check against w matters because a column too
    // far right would otherwise read from the next row.
    if (cx < 0 || cy < 0 || cx >= w || at >= capture.size()) return {128, 128, 128};
    return capture[at];
}

bool TitleRoad::FramesGoBy(size_t frames, std::chrono::seconds limit) {
    const fs::path file = home_ / "frames.csv";
    // Counts lines from now on, so the header already in the file does not count as a frame.
    const size_t from = Count(ReadFileText(file.string()), "\n");
    return WaitUntil([&] { return Count(ReadFileText(file.string()), "\n") >= from + frames; }, limit);
}

Capture TitleRoad::ProbeChanged(const Area& area, const std::string& what, const Capture& before,
                                std::chrono::milliseconds limit) {
    return Probe(
        area, what, [&](const Capture& c) { return !c.empty() && !Same(c, before); }, limit);
}

bool TitleRoad::Screenshot(const fs::path& path) const {
    // A window gone with its process leaves import waiting for it.
    return RunProgram({"timeout", "20", "import", "-window", std::to_string(window_), path.string()}) == 0;
}

void TitleRoad::KeepShot(const std::string& name) {
    const char* folder = std::getenv("KEL_ROAD_SHOTS");
    if (!folder || !*folder) return;
    // Settled reports a failure if the picture keeps moving, which can happen only when a folder
    // for shots is set.
    Settled({0, 0, 1280, 720});  // the frames after the step are drawn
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

// Has to start at the main menu with its first choice in focus. Each step waits for its log line
// before the next key, as a key sent early would act on the previous scene.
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
    // The callback has to leave the focus on OptConfirm, since the next space acts on whatever has
    // it.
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

// Holds the key until a new pause line appears, however slow the frames are, and releases it even
// if none came. Expect then consumes the line, so later steps search behind it.
bool TitleRoad::PauseWithStart() {
    const size_t before = Count(Log(), kPause);
    Xdotool({"keydown", "Return"});
    const bool opened = WaitUntil([&] { return Count(Log(), kPause) > before; }, 60s);
    Xdotool({"keyup", "Return"});
    return opened && Expect("pause", kPause);
}

size_t TitleRoad::Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Moves on by one character, so overlapping matches count too: "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace test
