// The real settings editor on a real (virtual) display, driven as a person would: the pointer moves and
// clicks with xdotool, and what the window shows is read back from screenshots. Each test gets an X
// server of its own, so windows of tests running alongside never cover the editor or take its clicks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hostapi/profile_ini.h"
#include "src/settings_tables.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// Reads a binary PPM (P6, 8 bits per channel) as ImageMagick writes it.
bool ReadPpm(const std::string& path, Image& image) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> image.width >> image.height >> maxval;
    if (!in || magic != "P6" || maxval != 255 || image.width <= 0 || image.height <= 0) return false;
    in.get();
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return static_cast<size_t>(in.gcount()) == image.rgb.size();
}

size_t DistinctColours(const Image& image) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        colours.insert(image.rgb[i] << 16 | image.rgb[i + 1] << 8 | image.rgb[i + 2]);
    }
    return colours.size();
}

size_t DifferingPixels(const Image& a, const Image& b) {
    if (a.rgb.size() != b.rgb.size()) return SIZE_MAX;
    size_t n = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++n;
    }
    return n;
}

int Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
          pid_t* started = nullptr) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore(extraEnv);
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry(*e);
        bool replaced = false;
        for (const std::string& x : extraEnv) {
            if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
        }
        if (!replaced) envStore.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    if (started != nullptr) {
        *started = pid;
        return 0;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Waits for the child to end; its exit status, or -1 when it did not end in time or was killed.
int WaitExit(pid_t pid, std::chrono::seconds limit) {
    int status = 0;
    if (test::WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, limit))
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

struct Point {
    int x;
    int y;
};

// Where the editor draws things, in window coordinates. Dear ImGui lays the window out the same way
// every time for its fixed 620 x 640 size and built-in font (13-pixel lines, frame padding 4 x 3, item
// spacing 8 x 4), so these follow from the positions the editor gives its widgets.
constexpr Point kVideoTabHeader{12, 20};  // inside each tab's left padding, clear of its text
constexpr Point kControlsTabHeader{59, 20};
constexpr Point kAboutTabHeader{127, 20};
constexpr int kVsyncRow = 2;
// The value box of video row i (the container at 20, 48; the box at 240, 52 + 36 i inside, 290 wide).
Point ComboCentre(int row) { return {405, 100 + 36 * row + 9}; }
Point ComboFrame(int row) { return {520, 100 + 36 * row + 9}; }  // the box's background, right of the text
// Entry k of the open list below row i's box: 8 pixels of padding, then 17 pixels an entry.
Point ComboEntry(int row, int k) { return {300, 100 + 36 * row + 19 + 8 + 17 * k + 6}; }
constexpr Point kChangeKey{70, 472};
// Row k of the key list: the list at 20, 48, its header row, then 17 pixels a row.
Point KeyListRow(int k) { return {100, 74 + 17 * k}; }
constexpr Point kSave{479, 574};
constexpr Point kClose{555, 574};
// "Save changes before closing?" is centred on the window: three 80-pixel buttons, 8 apart.
constexpr Point kCancelAnswer{398, 338};
constexpr Point kRestingPlace{605, 625};  // over nothing that reacts to the pointer

// The output of a shell command, with its exit status.
int Capture(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buf[256];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ConfigWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ = temp_.path();
        folder_ = base_ + "/KELTalvane";
        fs::create_directory(folder_);
        std::string ignored;
        if (Capture("command -v xdotool", ignored) != 0)
            GTEST_SKIP() << "needs xdotool (scripts/install-deps)";
        if (!StartDisplay()) GTEST_SKIP() << "needs a display: Xvfb could not start and DISPLAY is not set";
    }

    void TearDown() override {
        if (editor_ > 0) {
            ::kill(editor_, SIGKILL);
            ::waitpid(editor_, nullptr, 0);
        }
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            WaitExit(server_, 10s);
        }
    }

    // A private Xvfb, numbered by the server itself; the DISPLAY of the environment when none starts.
    bool StartDisplay() {
        int fds[2];
        if (::pipe(fds) == 0) {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addclose(&actions, fds[0]);  // first: it may be number 3 itself
            posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // its chatter
            const char* argv[] = {"Xvfb",       "-displayfd", "3",   "-screen", "0",
                                  "640x660x24", "-nolisten",  "tcp", nullptr};
            pid_t pid = 0;
            bool started =
                ::posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
            posix_spawn_file_actions_destroy(&actions);
            ::close(fds[1]);
            std::string number;
            pollfd pfd{fds[0], POLLIN, 0};
            while (started && ::poll(&pfd, 1, 10000) == 1) {
                char c = 0;
                if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
                number += c;
            }
            ::close(fds[0]);
            if (started && !number.empty()) {
                server_ = pid;
                display_ = ":" + number;
                return true;
            }
            if (started) {
                ::kill(pid, SIGTERM);
                WaitExit(pid, 10s);
            }
        }
        const char* shared = std::getenv("DISPLAY");
        if (shared == nullptr || *shared == '\0') return false;
        display_ = shared;
        return true;
    }

    std::string X(const std::string& command) const { return "DISPLAY=" + display_ + " " + command; }

    // Starts the editor and waits for its window; false when it did not show within the limit.
    bool Open() {
        std::string program = std::string(KEL_BUILD_DIR) + "/config";
        if (Spawn({program}, {"LOCALAPPDATA=" + base_, "DISPLAY=" + display_}, &editor_) != 0) return false;
        std::string out;
        for (int attempt = 0; attempt < 3 && window_.empty(); ++attempt) {
            if (Capture(X("timeout 20 xdotool search --sync --onlyvisible --name '^Kel Talvane Settings$'"),
                        out) == 0)
                window_ = out.substr(0, out.find('\n'));
        }
        if (window_.empty() || Capture(X("xdotool getwindowgeometry --shell " + window_), out) != 0)
            return false;
        origin_.x = std::atoi(out.c_str() + out.find("X=") + 2);
        origin_.y = std::atoi(out.c_str() + out.find("Y=") + 2);
        // Without a window manager the window has no focus until it is clicked, and until then it does
        // not follow the pointer: click where nothing reacts, as one clicks into a new window.
        Pointer(kRestingPlace, true);
        return Settled().rgb.size() > 0;
    }

    // Moves the pointer to a point of the window, and clicks there when asked.
    void Pointer(Point p, bool click) {
        std::string out;
        std::string command = "xdotool mousemove --window " + window_ + " " + std::to_string(p.x) + " " +
                              std::to_string(p.y) + (click ? " click 1" : "");
        EXPECT_EQ(Capture(X(command), out), 0) << command;
    }
    void Click(Point p) {
        Pointer(p, true);
        Settled();
    }

    // A screenshot once the window has drawn what it was told: two pictures in a row that agree.
    Image Settled() {
        Image shot;
        Image previous;
        std::string file = base_ + "/shot.ppm";
        const bool settled = test::WaitUntil(
            [&] {
                Image now;
                if (Spawn({"import", "-window", "root", "-depth", "8", "ppm:" + file},
                          {"DISPLAY=" + display_}) != 0 ||
                    !ReadPpm(file, now))
                    return false;
                const bool same = DistinctColours(now) > 8 && DifferingPixels(now, previous) == 0;
                previous = now;
                if (same) shot = now;
                return same;
            },
            20s);
        if (settled) return shot;
        ADD_FAILURE() << "the window never settled";
        return shot;
    }

    // The colour at a point of the window in a screenshot.
    uint32_t Colour(const Image& shot, Point p) const {
        int x = origin_.x + p.x;
        int y = origin_.y + p.y;
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return 0xFFFFFFFF;
        size_t i = (static_cast<size_t>(y) * shot.width + x) * 3;
        return shot.rgb[i] << 16 | shot.rgb[i + 1] << 8 | shot.rgb[i + 2];
    }

    // The tab whose header is drawn unlike the other two: the tab shown (-1 when none stands out).
    int ShownTab(const Image& shot) const {
        uint32_t video = Colour(shot, kVideoTabHeader);
        uint32_t controls = Colour(shot, kControlsTabHeader);
        uint32_t about = Colour(shot, kAboutTabHeader);
        if (controls == about && video != controls) return 0;
        if (video == about && controls != video) return 1;
        if (video == controls && about != video) return 2;
        return -1;
    }

    bool Running() const { return editor_ > 0 && ::waitpid(editor_, nullptr, WNOHANG) == 0; }

    // Ends the editor with SIGTERM; its exit code.
    int End() {
        ::kill(editor_, SIGTERM);
        int code = WaitExit(editor_, 20s);
        editor_ = 0;
        window_.clear();
        return code;
    }

    std::string Value(const char* section, const char* key) const {
        char buf[256];
        std::string path = folder_ + "/settings.ini";
        uint32_t n =
            hostapi::GetPrivateProfileStringA(section, key, "<missing>", buf, sizeof buf, path.c_str());
        return std::string(buf, n);
    }

    test::TempDir temp_;
    std::string base_;
    std::string folder_;
    std::string display_;
    pid_t server_ = 0;
    pid_t editor_ = 0;
    std::string window_;
    Point origin_{0, 0};
};

TEST_F(ConfigWindowTest, OpensOnVideoAndSaveWritesSchemaFirst) {
    ASSERT_TRUE(Open()) << "the editor's window did not show";
    Pointer(kRestingPlace, false);
    Image opened = Settled();
    EXPECT_EQ(ShownTab(opened), 0) << "the editor did not open on Video";
    // Seven value boxes, all drawn alike and unlike the container behind them.
    for (int row = 0; row < kel_settings::kVideoSettingCount; ++row) {
        EXPECT_EQ(Colour(opened, ComboFrame(row)), Colour(opened, ComboFrame(0))) << row;
        EXPECT_NE(Colour(opened, ComboFrame(row)), Colour(opened, {520, 100 + 36 * row - 4})) << row;
    }
    EXPECT_FALSE(fs::exists(folder_ + "/settings.ini")) << "written before Save";

    Click(ComboCentre(kVsyncRow));
    Click(ComboEntry(kVsyncRow, 1));  // "On"
    Pointer(kRestingPlace, false);
    EXPECT_NE(DifferingPixels(Settled(), opened), 0u) << "the new value is not shown";
    EXPECT_FALSE(fs::exists(folder_ + "/settings.ini")) << "written before Save";
    Click(kSave);

    std::string text = test::ReadFileText(folder_ + "/settings.ini");
    EXPECT_EQ(text.rfind("[display]\nschema=2\n", 0), 0u) << text;
    EXPECT_EQ(Value("display", "vsync"), "true");
    EXPECT_EQ(Value("display", "display_mode"), "borderless");  // the rest keep their defaults
    EXPECT_EQ(Value("keybinds", "keybind_start"), "2,X,Return");
    EXPECT_TRUE(Running()) << "Save closed the window";
    EXPECT_EQ(End(), 0);
}

TEST_F(ConfigWindowTest, AKeyTypedIntoTheCaptureIsSaved) {
    ASSERT_TRUE(Open()) << "the editor's window did not show";
    Click({89, 20});  // the middle of the "Controls" tab
    Pointer(kRestingPlace, false);
    EXPECT_EQ(ShownTab(Settled()), 1) << "the Controls tab did not show";
    Click(KeyListRow(3));  // "Y"
    Click(kChangeKey);
    std::string out;
    EXPECT_EQ(Capture(X("xdotool key --window " + window_ + " m"), out), 0);
    Settled();
    Click(kSave);
    EXPECT_EQ(Value("keybinds", "keybind_y"), "M");
    EXPECT_EQ(Value("keybinds", "keybind_a"), "Space,Semicolon");
    EXPECT_EQ(End(), 0);
}

TEST_F(ConfigWindowTest, CancellingTheCloseQuestionKeepsWindowAndFile) {
    const std::string before = "; mine\n[display]\nvsync=true\n";
    std::ofstream(folder_ + "/settings.ini") << before;
    ASSERT_TRUE(Open()) << "the editor's window did not show";
    Click(ComboCentre(kVsyncRow));
    Click(ComboEntry(kVsyncRow, 0));  // "Off"
    Pointer(kRestingPlace, false);
    Image edited = Settled();

    Click(kClose);
    Pointer(kRestingPlace, false);
    EXPECT_GT(DifferingPixels(Settled(), edited), 5000u) << "no question was asked";
    Click(kCancelAnswer);
    Pointer(kRestingPlace, false);
    Image after = Settled();

    EXPECT_TRUE(Running()) << "Cancel closed the editor";
    std::string out;
    EXPECT_EQ(Capture(X("xdotool search --onlyvisible --name '^Kel Talvane Settings$'"), out), 0);
    EXPECT_EQ(DifferingPixels(after, edited), 0u) << "the window is not as it was before Close";
    EXPECT_EQ(test::ReadFileText(folder_ + "/settings.ini"), before);

    // The change is still pending: Close asks again.
    Click(kClose);
    Pointer(kRestingPlace, false);
    EXPECT_GT(DifferingPixels(Settled(), edited), 5000u) << "the edit was lost";
    EXPECT_EQ(End(), 0);
    EXPECT_EQ(test::ReadFileText(folder_ + "/settings.ini"), before);
}

TEST_F(ConfigWindowTest, TheMarkerOpensControlsOnceAndSigtermEndsCleanly) {
    const std::string before = "; mine\n[display]\nvsync=true\n";
    std::ofstream(folder_ + "/settings.ini") << before;
    std::ofstream(folder_ + "/open-controls.flag") << "";
    ASSERT_TRUE(Open()) << "the editor's window did not show";
    Pointer(kRestingPlace, false);
    Image controls = Settled();
    EXPECT_EQ(ShownTab(controls), 1);
    EXPECT_FALSE(fs::exists(folder_ + "/open-controls.flag"));
    EXPECT_EQ(End(), 0);

    ASSERT_TRUE(Open()) << "the editor's window did not show";
    Pointer(kRestingPlace, false);
    Image video = Settled();
    EXPECT_EQ(ShownTab(video), 0) << "the marker worked twice";
    EXPECT_GT(DifferingPixels(video, controls), 5000u);
    EXPECT_EQ(End(), 0);

    // Ending without a save leaves the file as it was.
    EXPECT_EQ(test::ReadFileText(folder_ + "/settings.ini"), before);
}

}  // namespace

// Started where no display is, the editor says so and ends at once instead of running on unseen.
TEST(ConfigWithoutDisplay, SaysSoAndExitsWithAnError) {
    test::TempDir temp;
    std::string program = std::string(KEL_BUILD_DIR) + "/config";
    for (const char* extra : {"", "--help"}) {
        std::vector<std::string> args{program};
        if (*extra != '\0') args.emplace_back(extra);
        pid_t pid = 0;
        ASSERT_EQ(
            Spawn(args, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "LOCALAPPDATA=" + temp.path()},
                  &pid),
            0);
        int status = WaitExit(pid, 30s);
        EXPECT_NE(status, -1) << extra << ": still running, or killed";
        EXPECT_NE(status, 0) << extra;
    }
    EXPECT_FALSE(fs::exists(temp.path() + "/KELTalvane/settings.ini")) << "the settings file was written";
}
