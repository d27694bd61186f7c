/*
 * Checks that Win32-style calls for the environment, module paths, library loading, message boxes
 * and process exit behave as their callers expect on a Linux host. The buffer tests compare the
 * returned count with what lands in the buffer, since a count may mean a length, a needed size or
 * a truncation. The library tests go from name mapping to a real load, symbol lookup and unload.
 * The dialog and exit tests rest on process-wide state: environment variables decide whether a
 * dialog may open, and a log sink added in a child process shows that exiting flushes the log.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "hostapi/environment.h"
#include "hostapi/exit_process.h"
#include "hostapi/message_box.h"
#include "hostapi/module.h"
#include "runtime/logging/logging.h"
#include "runtime/text/utf.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using test::ScopedEnv;

// A value that fits returns its length without the terminator; one that does not returns its
// length plus one. So "abc" gives 3 with size 4, but 4 with size 3. Zero stands for both a missing
// and an empty variable, so callers cannot tell them apart.
TEST(Environment, SizeRulesOfTheWideCall) {
    struct Case {
        const char* value;  // null: variable missing
        uint32_t size;
        uint32_t result;
        const char16_t* stored;  // null: buffer untouched
    };
    const Case cases[] = {
        {nullptr, 24, 0, nullptr},
        {"", 24, 0, nullptr},
        {"bigpicture", 24, 10, u"bigpicture"},
        {"abc", 4, 3, u"abc"},
        {"abc", 3, 4, nullptr},  // too small: the size needed, terminator included
        {"abc", 0, 4, nullptr},
        {"23456789012345678901234", 24, 23, u"23456789012345678901234"},
        {"234567890123456789012345", 24, 25, nullptr},
        {"\xC3\xA9\xE2\x82\xAC", 3, 2, u"\u00E9\u20AC"},  // counted in UTF-16 units
        {"\xF0\x9F\x98\x80", 2, 3, nullptr},              // a surrogate pair needs two
    };
    for (auto& c : cases) {
        ScopedEnv env("KEL_TEST_ENV_VALUE", c.value);
        // The filler is longer than the largest size passed, so a refused call can be checked for
        // leaving the whole buffer alone.
        std::u16string buffer(32, u'#');
        uint32_t result = hostapi::GetEnvironmentVariableW(u"KEL_TEST_ENV_VALUE", buffer.data(), c.size);
        EXPECT_EQ(result, c.result) << (c.value ? c.value : "(missing)") << " size " << c.size;
        if (c.stored) {
            EXPECT_EQ(std::u16string(buffer.data()), c.stored);
        } else {
            EXPECT_EQ(buffer, std::u16string(32, u'#'));
        }
    }
}

TEST(ModulePath, ProgramPathAndTruncation) {
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::u16string wide = tern::text::Utf8ToUtf16(exe);
    uint32_t len = uint32_t(wide.size());

    std::u16string buffer(1040, u'#');
    EXPECT_EQ(hostapi::GetModuleFileNameW(nullptr, buffer.data(), 1040), len);
    EXPECT_EQ(std::u16string(buffer.data()), wide);

    // One character short: cut to size - 1, terminated, result is the size.
    buffer.assign(1040, u'#');
    EXPECT_EQ(hostapi::GetModuleFileNameW(nullptr, buffer.data(), len), len);
    EXPECT_EQ(std::u16string(buffer.data()), wide.substr(0, len - 1));

    // The result is len here as well as in the truncated call above; a caller detects truncation
    // by the result being equal to the size it passed.
    EXPECT_EQ(hostapi::GetModuleFileNameW(nullptr, buffer.data(), len + 1), len);
    EXPECT_EQ(hostapi::GetModuleFileNameW(nullptr, buffer.data(), 0), 0u);
    EXPECT_EQ(hostapi::GetExecutablePath(), exe);
}

// Backslashes turn into slashes and a final .dll in either case becomes .so. No "lib" prefix is
// added, and a .dll in the middle of a name stays.
TEST(Libraries, WindowsNamesMapToSharedObjects) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\games\\terngpu-xenos.dll", "C:/games/terngpu-xenos.so"},
        {"/opt/k/terngpu-xenos.DLL", "/opt/k/terngpu-xenos.so"},
        {"nvml.dll", "nvml.so"},
        {"/opt/k/libfoo.so", "/opt/k/libfoo.so"},
        {"/opt/k/a.dll.txt", "/opt/k/a.dll.txt"},
    };
    for (auto& [in, out] : cases) EXPECT_EQ(hostapi::MapLibraryName(in), out) << in;
}

TEST(Libraries, LoadsByWindowsNameAndFindsSymbols) {
    // The runtime library is built as libternruntime.so beside the programs.
    std::u16string name = tern::text::Utf8ToUtf16(std::string(KEL_BUILD_DIR) + "/ternruntime.dll");
    // Name mapping alone would give ternruntime.so, so the load must also find the file that
    // carries the "lib" prefix.
    hostapi::ModuleHandle module = hostapi::LoadLibraryW(name.c_str());
    ASSERT_NE(module, nullptr) << hostapi::LastLoadError();
    EXPECT_NE(hostapi::GetProcAddress(module, hostapi::kFlushBeforeExitSymbol), nullptr);
    EXPECT_EQ(hostapi::GetProcAddress(module, "no_such_symbol_here"), nullptr);

    std::u16string buffer(1040, u'\0');
    uint32_t len = hostapi::GetModuleFileNameW(module, buffer.data(), 1040);
    ASSERT_GT(len, 0u);
    EXPECT_TRUE(tern::text::Utf16ToUtf8(buffer.substr(0, len)).ends_with("/libternruntime.so"));
    EXPECT_TRUE(hostapi::FreeLibrary(module));

    test::TempDir dir;
    std::u16string missing = tern::text::Utf8ToUtf16((dir / "absent.dll").string());
    EXPECT_EQ(hostapi::LoadLibraryW(missing.c_str()), nullptr);
    // The error text names the mapped file, not the .dll name the caller passed.
    EXPECT_NE(hostapi::LastLoadError().find("absent.so"), std::string::npos) << hostapi::LastLoadError();
}

// Dialogs need DISPLAY or WAYLAND_DISPLAY, no CI value and a video driver other than "dummy" or
// "offscreen". An empty CI counts as unset, as the last row shows.
TEST(MessageBox, NeverWaitsWhenUnattended) {
    struct Case {
        const char* ci;
        const char* display;
        const char* wayland;
        const char* driver;
        bool dialogs;
    };
    const Case cases[] = {
        {"1", ":0", nullptr, nullptr, false},     {nullptr, nullptr, nullptr, nullptr, false},
        {nullptr, ":0", nullptr, "dummy", false}, {nullptr, ":0", nullptr, "offscreen", false},
        {nullptr, ":0", nullptr, nullptr, true},  {nullptr, nullptr, "wayland-0", "x11", true},
        {"", ":0", nullptr, nullptr, true},
    };
    for (auto& c : cases) {
        // Each row sets or removes all four variables, so the environment the tests were started
        // from cannot decide a result.
        ScopedEnv ci("CI", c.ci), display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland),
            driver("SDL_VIDEODRIVER", c.driver);
        EXPECT_EQ(hostapi::CanShowDialogs(), c.dialogs)
            << (c.ci ? c.ci : "-") << " " << (c.display ? c.display : "-") << " "
            << (c.driver ? c.driver : "-");
    }

    ScopedEnv ci("CI", "true");
    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(hostapi::MessageBoxW(nullptr, u"The game files are missing.", u"Kel Talvane",
                                   hostapi::kMbIconError | hostapi::kMbSetForeground),
              hostapi::kIdOk);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[error] Kel Talvane: The game files are missing.\n");
}

// A sink that writes what it collected only when it is flushed, as a sink with
// its own buffer (a remote or compressed log) does.
class FlushOnlySink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    explicit FlushOnlySink(std::filesystem::path file) : file_(std::move(file)) {}

  protected:
    // Takes the bare payload without the formatter, so the file holds just the message, with no
    // pattern text or line break. The base class holds its mutex around this call and flush_,
    // which guards pending_.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        pending_.append(msg.payload.data(), msg.payload.size());
    }
    // The temporary stream closes at the end of the statement, so the text has reached the file
    // before the flush returns. Clearing pending_ keeps a second flush from appending it again.
    void flush_() override {
        std::ofstream(file_, std::ios::app) << pending_;
        pending_.clear();
    }

  private:
    std::filesystem::path file_;
    std::string pending_;
};

// Runs in a child process.
void LogAndExit(const std::filesystem::path& file) {
    tern::AddSink(std::make_shared<FlushOnlySink>(file));
    TERN_LOG_INFO("core", "last words");
    hostapi::ExitProcess(3);
}

TEST(ExitProcess, FlushesTheLogAndEndsWithTheCode) {
    test::TempDir dir;
    // The sink and its buffer live in the child, so the file is the parent's evidence that the
    // flush happened before the exit.
    EXPECT_EXIT(LogAndExit(dir / "flushed.txt"), testing::ExitedWithCode(3), "");
    EXPECT_EQ(test::TempDir::Read(dir / "flushed.txt"), "last words");
}

}  // namespace
