// The real settings editor on a real (virtual) display: it opens its window, shows it, and closes
// cleanly when asked to end.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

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
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(50ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

class ConfigWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (run the tests under xvfb-run -a)";
        base_ = temp_.path();
        folder_ = base_ + "/KELTalvane";
        fs::create_directory(folder_);
        std::ofstream(folder_ + "/settings.ini") << "; mine\n[display]\nvsync=true\n";
    }

    // Starts the editor, waits until its window shows something, takes a screenshot and ends it with
    // SIGTERM. Returns the screenshot; the exit code goes to exitCode.
    Image ShowAndClose(int& exitCode) {
        Image shot;
        pid_t pid = 0;
        std::string program = std::string(KEL_BUILD_DIR) + "/config";
        EXPECT_EQ(Spawn({program}, {"LOCALAPPDATA=" + base_}, &pid), 0);
        if (pid <= 0) return shot;
        std::string file = base_ + "/shot.ppm";
        auto end = std::chrono::steady_clock::now() + 30s;
        // A few frames after the window appears its contents settle; take the picture once two in a
        // row agree.
        Image previous;
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(300ms);
            if (::waitpid(pid, nullptr, WNOHANG) == pid) {
                ADD_FAILURE() << "config ended on its own";
                exitCode = -1;
                return shot;
            }
            Image now;
            if (Spawn({"import", "-window", "root", "-depth", "8", "ppm:" + file}, {}) != 0 ||
                !ReadPpm(file, now))
                continue;
            if (DistinctColours(now) > 8 && DifferingPixels(now, previous) == 0) {
                shot = now;
                break;
            }
            previous = now;
        }
        ::kill(pid, SIGTERM);
        exitCode = WaitExit(pid, 20s);
        return shot;
    }

    test::TempDir temp_;
    std::string base_;
    std::string folder_;
};

TEST_F(ConfigWindowTest, OpensShowsTheControlsTabFromTheMarkerAndEndsCleanly) {
    int exitCode = -1;
    Image video = ShowAndClose(exitCode);
    EXPECT_EQ(exitCode, 0);
    ASSERT_GT(DistinctColours(video), 8u) << "the screen stayed blank";

    std::ofstream(folder_ + "/open-controls.flag") << "";
    Image controls = ShowAndClose(exitCode);
    EXPECT_EQ(exitCode, 0);
    ASSERT_GT(DistinctColours(controls), 8u) << "the screen stayed blank";
    EXPECT_FALSE(fs::exists(folder_ + "/open-controls.flag"));
    // The Controls tab's key list looks nothing like the Video tab.
    EXPECT_GT(DifferingPixels(video, controls), 5000u);

    // Ending without a save leaves the file as it was.
    EXPECT_EQ(test::ReadFileText(folder_ + "/settings.ini"), "; mine\n[display]\nvsync=true\n");
}

}  // namespace
