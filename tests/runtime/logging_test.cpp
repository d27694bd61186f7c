/*
 * Checks the logging from its start to its files: line format, levels, categories, rotation and
 * failures. Loggers, flags and the open log file belong to the whole process, so tests that change
 * them put them back through LevelsRestored, and tests that need logging not yet started run in a
 * child process. The children report through their exit code and through the log file or standard
 * error, which the parent then reads.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>

#include "runtime/cvar/cvar.h"
#include "runtime/logging/logging_spdlog.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Only the parts after a percent sign are filled in by spdlog: %n is the logger's name, %t the
// thread and %e the milliseconds. The [b:...] part is plain text and must come out unchanged.
constexpr const char* kHostPattern = "[%Y-%m-%d %H:%M:%S.%e] [%l] [%n] [t%t] [b:0123456789/portable] %v";

tern::LogConfig FileConfig(const test::TempDir& dir) {
    tern::LogConfig config = tern::BuildLogConfig("info", {});
    config.app_name = "keltest";
    config.log_folder = dir / "logs";
    config.pattern = kHostPattern;
    return config;
}

// Leaves the logging levels as the other tests expect them.
struct LevelsRestored {
    // Flags go back first, then logging starts again from a plain config, so category levels set
    // by a test do not stay. Declare it before the test's TempDir: locals are destroyed in reverse
    // order, so it then runs last, and it also runs when an ASSERT leaves the test early.
    ~LevelsRestored() {
        tern::cvar::SetFlagByName("log_level", "info");
        tern::cvar::SetFlagByName("log_verbose", "false");
        tern::LogConfig plain;
        test::TempDir dir;
        plain.log_folder = dir / "logs";
        tern::InitLogging(plain);
    }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    // A final newline adds no empty entry: "a\nb\n" gives two lines, which the counts below rely
    // on.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Runs in a process of its own, where no log file was opened before.
void WriteFirstLogFile(const std::filesystem::path& folder) {
    // Logged before any file is open, yet the parent expects it as the file's first line, so early
    // lines must be held and written once InitLogging succeeds.
    TERN_LOG_WARN("core", "before the file opened");
    tern::LogConfig config = tern::BuildLogConfig("info", {});
    config.app_name = "keltest";
    config.log_folder = folder;
    config.pattern = kHostPattern;
    // A code of its own tells a failed start from a good run, since the parent accepts only 0.
    if (!tern::InitLogging(config)) _exit(2);
    TERN_LOG_INFO("core", "hello {}", 42);
    TERN_LOG_DEBUG("core", "below the level");
    // _exit runs no destructors or exit handlers, so lines still in a buffer would be lost without
    // this flush.
    tern::FlushLogging();
    _exit(0);
}

TEST(Logging, FileLinesFollowTheHostPatternAndKeepEarlierLines) {
    // The child process runs this test again from the start: it finds the
    // parent's folder in the environment instead of making its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* parent_folder = std::getenv("KEL_TEST_FIRST_LOG_DIR");
    std::optional<test::TempDir> dir;
    if (!parent_folder) dir.emplace();
    std::filesystem::path folder = parent_folder ? std::filesystem::path(parent_folder) : *dir / "logs";
    setenv("KEL_TEST_FIRST_LOG_DIR", folder.c_str(), 0);
    EXPECT_EXIT(WriteFirstLogFile(folder), testing::ExitedWithCode(0), "");
    // Cleared so that a later run of this test in the same process makes a new folder instead of
    // taking the path of one already removed.
    unsetenv("KEL_TEST_FIRST_LOG_DIR");

    auto lines = Lines(test::TempDir::Read(folder / "keltest.log"));
    // Three lines were logged, but the debug one is below info and must not reach the file.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("] [warning] [core] [t"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("before the file opened"), std::string::npos) << lines[0];
    const std::regex info(
        R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] \[info\] \[core\] \[t\d+\] \[b:0123456789/portable\] hello 42)");
    EXPECT_TRUE(std::regex_match(lines[1], info)) << lines[1];
}

TEST(Logging, LinesCarryTheirSourceLocation) {
    test::LogCapture capture;
    TERN_LOG_INFO("core", "located");
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    // GoogleTest turns the body of a TEST into a method called TestBody, so that is the function
    // recorded.
    EXPECT_NE(lines[0].function.find("TestBody"), std::string::npos) << lines[0].function;
}

TEST(Logging, LinesFormatTheirArgumentsAsFmtDoes) {
    test::LogCapture capture;
    const std::string text = "text";
    TERN_LOG_ERROR("core", "{:08X} {} {:04} {} {} {} {} {} {}", 0xBEEFu, -3, 7, true, 'c', 1.5f, 0.1, text,
                   std::string_view("view"));
    // A null C string prints as (null), uint8_t as a number and not a character, and -1 masked
    // with 0xFFF is 4095, so fff.
    TERN_LOG_ERROR("core", "{} {} {:x} {}", static_cast<const char*>(nullptr), uint8_t(200),
                   int64_t(-1) & 0xFFF, text.empty());
    // Two placeholders with one argument: the line is not lost but keeps its raw format text,
    // followed by the error.
    TERN_LOG_ERROR("core", "{} and {}", "one");
    tern::LogText(tern::RegisterLogCategory("core"), tern::LogLevel::err, {}, "as {} it is");
    auto lines = capture.Texts("core");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "0000BEEF -3 0007 true c 1.5 0.1 text view");
    EXPECT_EQ(lines[1], "(null) 200 fff false");
    EXPECT_EQ(lines[2].rfind("{} and {} [log format error: ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "as {} it is");
}

TEST(Logging, FilteredLinesDoNotEvaluateTheirArguments) {
    test::LogCapture capture;
    int evaluated = 0;
    auto count = [&] { return ++evaluated; };
    // The macro has to check the level before it touches its arguments; a call to count() would
    // raise evaluated to 1.
    TERN_LOG_TRACE("test_filtered", "{}", count());
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(capture.Texts("test_filtered").empty());
    EXPECT_FALSE(tern::LogEnabled(tern::RegisterLogCategory("test_filtered"), tern::LogLevel::trace));
    // A category number below zero counts as disabled even at the highest level.
    EXPECT_FALSE(tern::LogEnabled(-1, tern::LogLevel::critical));
}

TEST(Logging, FilesRotateAtTheSizeAndKeepTheCount) {
    LevelsRestored restore;
    test::TempDir dir;
    auto config = FileConfig(dir);
    config.max_file_size = 4096;
    config.max_files = 4;
    ASSERT_TRUE(tern::InitLogging(config));
    // Each message has 70 characters, so 400 of them come to at least 28000 bytes, more than four
    // files of 4096 (16384). The oldest lines must therefore be dropped.
    for (int i = 0; i < 400; ++i) TERN_LOG_INFO("core", "line {:04} {}", i, std::string(60, 'x'));
    tern::FlushLogging();
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir / "logs")) {
        names.push_back(e.path().filename().string());
        EXPECT_LE(e.file_size(), 4096u);
    }
    std::sort(names.begin(), names.end());
    // The count of four includes the file being written, which has no number and holds the newest
    // line.
    EXPECT_EQ(names,
              (std::vector<std::string>{"keltest.1.log", "keltest.2.log", "keltest.3.log", "keltest.log"}));
    EXPECT_NE(test::TempDir::Read(dir / "logs/keltest.log").find("line 0399"), std::string::npos);
}

TEST(Logging, LevelTextsAndCategoryLevels) {
    const std::pair<const char*, std::optional<spdlog::level::level_enum>> cases[] = {
        {"trace", spdlog::level::trace},
        {"DEBUG", spdlog::level::debug},
        {"Info", spdlog::level::info},
        {"warn", spdlog::level::warn},
        {"warning", spdlog::level::warn},
        {"error", spdlog::level::err},
        {"critical", spdlog::level::critical},
        {"off", spdlog::level::off},
        {"loud", std::nullopt},
        {"", std::nullopt},
    };
    for (auto& [text, level] : cases) EXPECT_EQ(tern::ParseLogLevel(text), level) << text;

    // The capture has to exist before BuildLogConfig runs, because the bad category level is
    // reported from inside that call.
    test::LogCapture capture;
    auto config = tern::BuildLogConfig("debug", {{"krnl", "warn"}, {"cpu", "loud"}});
    EXPECT_EQ(config.level, spdlog::level::debug);
    EXPECT_EQ(config.category_levels.size(), 1u);
    EXPECT_EQ(config.category_levels["krnl"], spdlog::level::warn);
    EXPECT_EQ(capture.Texts("core"),
              (std::vector<std::string>{"Unknown log level 'loud' for category cpu; ignored"}));

    // An unknown global level keeps info.
    EXPECT_EQ(tern::BuildLogConfig("loud", {}).level, spdlog::level::info);
}

TEST(Logging, FlagCategoryLevelsWinOverTheFileAndApplyToLoggers) {
    LevelsRestored restore;
    test::TempDir dir;
    ASSERT_TRUE(tern::cvar::SetFlagByName("log_level", "warn, krnl=trace"));
    // The flag names krnl, so its trace beats the error given here; it does not name cpu, so debug
    // stays. Other loggers take the flag's general level, warn, including one first asked for
    // after the start.
    auto config =
        tern::BuildLogConfig(tern::cvar::GetFlagByName("log_level"), {{"krnl", "error"}, {"cpu", "debug"}});
    tern::ApplyLogCvarOverrides(config);
    config.log_folder = dir / "logs";
    ASSERT_TRUE(tern::InitLogging(config));
    EXPECT_EQ(tern::GetLogger("krnl")->level(), spdlog::level::trace);
    EXPECT_EQ(tern::GetLogger("cpu")->level(), spdlog::level::debug);
    EXPECT_EQ(tern::GetLogger("core")->level(), spdlog::level::warn);
    EXPECT_EQ(tern::GetLogger("test_new_category")->level(), spdlog::level::warn);
}

TEST(Logging, LevelCallbackFollowsTheFlags) {
    LevelsRestored restore;
    tern::RegisterLogLevelCallback();
    tern::RegisterLogLevelCallback();  // once is enough; twice changes nothing
    ASSERT_TRUE(tern::cvar::SetFlagByName("log_level", "debug"));
    EXPECT_EQ(tern::GetLogger("core")->level(), spdlog::level::debug);
    ASSERT_TRUE(tern::cvar::SetFlagByName("log_level", "info"));
    ASSERT_TRUE(tern::cvar::SetFlagByName("log_verbose", "true"));
    // Turning on log_verbose lowers the level to trace although log_level says info; setting
    // log_level afterwards takes over again.
    EXPECT_EQ(tern::GetLogger("core")->level(), spdlog::level::trace);
    ASSERT_TRUE(tern::cvar::SetFlagByName("log_level", "warn"));
    EXPECT_EQ(tern::GetLogger("core")->level(), spdlog::level::warn);
}

TEST(Logging, FolderThatIsAFileGetsAnErrorLine) {
    test::TempDir dir;
    // A plain file stands where the log folder should be, so no log file can be opened inside it.
    // InitLogging must return false and say why in the core category.
    auto blocker = dir.Write("logs", "not a folder");
    test::LogCapture capture;
    tern::LogConfig config;
    config.log_folder = blocker;
    EXPECT_FALSE(tern::InitLogging(config));
    auto lines = capture.Texts("core");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Cannot open the log file in " + blocker.string()), std::string::npos)
        << lines[0];
}

}  // namespace

namespace {

// Runs in the child. The level flag is set before InitLoggingEarly, so the krnl debug line passes,
// and the warning logged before the start must still come out, ahead of it.
void StartEarlyLogging() {
    tern::cvar::SetFlagByName("log_level", "debug");
    TERN_LOG_WARN("core", "before early start");
    tern::InitLoggingEarly();
    TERN_LOG_DEBUG("krnl", "after early start");
    tern::FlushLogging();
    _exit(0);
}

TEST(Logging, EarlyStartWritesStderrFromTheFirstLineAtTheFlagsLevel) {
    // The child starts the program again, so the logging it checks starts from
    // nothing, whatever the tests before it in this process set up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartEarlyLogging(), testing::ExitedWithCode(0),
                "\\[warning\\] \\[core\\] \\[t[0-9]+\\] before early start.*\\[debug\\] \\[krnl\\].*after "
                "early start");
}

}  // namespace
