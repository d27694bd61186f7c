#include "runtime/logging/guarded_file_sink.h"

#include <gtest/gtest.h>
#include <spdlog/details/null_mutex.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/logging/logging_spdlog.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A log file that fills up: its lines, and whether its writes or its flushes
// fail as on a full disk.
struct FakeDisk {
    bool writes_fail = false;
    bool flushes_fail = false;
    bool opens_fail = false;
    int opens = 0;
    std::vector<std::string> lines;
};

// What spdlog's file sinks throw on a full disk.
spdlog::spdlog_ex WriteFailure() { return spdlog::spdlog_ex("Failed writing to file fake.log", ENOSPC); }
spdlog::spdlog_ex FlushFailure() { return spdlog::spdlog_ex("Failed flush to file fake.log", ENOSPC); }

class FakeFile final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
  public:
    explicit FakeFile(FakeDisk& disk) : disk_(disk) {}

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (disk_.writes_fail) throw WriteFailure();
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        disk_.lines.emplace_back(formatted.data(), formatted.size());
    }
    void flush_() override {
        if (disk_.flushes_fail) throw FlushFailure();
    }

  private:
    FakeDisk& disk_;
};

class GuardedFileSinkTest : public ::testing::Test {
  protected:
    GuardedFileSinkTest() { sink_ = MakeSink(); }

    std::shared_ptr<tern::GuardedFileSink> MakeSink() {
        auto sink = std::make_shared<tern::GuardedFileSink>(
            "/logs/fake.log",
            [this]() -> std::shared_ptr<spdlog::sinks::sink> {
                ++disk_.opens;
                if (disk_.opens_fail) throw std::runtime_error("cannot open /logs/fake.log: Read-only");
                return std::make_shared<FakeFile>(disk_);
            },
            [this] { return now_; }, [this](const std::string& line) { notices_.push_back(line); });
        sink->set_pattern("%v");
        return sink;
    }

    void Line(const std::string& text) {
        spdlog::details::log_msg msg("core", spdlog::level::info, text);
        sink_->log(msg);
    }

    FakeDisk disk_;
    Clock::time_point now_ = Clock::time_point{} + 1000h;
    std::vector<std::string> notices_;
    std::shared_ptr<tern::GuardedFileSink> sink_;
};

// A full disk shows either as a failed write or, with buffered lines, as a
// failed flush: either way the program hears of it once and goes on.
TEST_F(GuardedFileSinkTest, AFileThatCannotBeWrittenIsSaidOnceAndTriedAgainAfterAMinute) {
    for (const bool at_flush : {false, true}) {
        SCOPED_TRACE(at_flush ? "the flush fails" : "the write fails");
        disk_ = {};
        notices_.clear();
        sink_ = MakeSink();
        sink_->Open();
        ASSERT_EQ(disk_.opens, 1);
        Line("before");
        (at_flush ? disk_.flushes_fail : disk_.writes_fail) = true;
        EXPECT_NO_THROW(Line("lost"));
        EXPECT_NO_THROW(sink_->flush());
        EXPECT_FALSE(sink_->writing());
        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_EQ(notices_[0], tern::GuardedFileSink::NoticeText(
                                   "/logs/fake.log", (at_flush ? FlushFailure() : WriteFailure()).what()));

        // Lines within the minute do not touch the file.
        now_ += 59s;
        for (int i = 0; i < 100; ++i) EXPECT_NO_THROW(Line("still lost"));
        sink_->flush();
        EXPECT_EQ(disk_.opens, 1);

        // The minute is over: the file is opened again, fails again, and is not said again.
        now_ += 1s;
        Line("retry");
        sink_->flush();
        EXPECT_EQ(disk_.opens, 2);
        EXPECT_FALSE(sink_->writing());
        EXPECT_EQ(notices_.size(), 1u);
        now_ += 30s;
        Line("no try yet");
        EXPECT_EQ(disk_.opens, 2) << "the next try waits a minute from the last";

        // Space again: the next try writes the file.
        (at_flush ? disk_.flushes_fail : disk_.writes_fail) = false;
        now_ += 30s;
        Line("back");
        sink_->flush();
        EXPECT_EQ(disk_.opens, 3);
        EXPECT_TRUE(sink_->writing());
        EXPECT_EQ(disk_.lines.back(), "back\n") << "the pattern holds for the file opened again";
        EXPECT_EQ(notices_.size(), 1u);
    }
}

TEST_F(GuardedFileSinkTest, AFailureAfterTheFileWasWrittenAgainIsSaidAgain) {
    sink_->Open();
    disk_.flushes_fail = true;
    Line("a");
    sink_->flush();
    ASSERT_EQ(notices_.size(), 1u);
    disk_.flushes_fail = false;
    now_ += 60s;
    sink_->flush();  // nothing written yet: no try, and the failure is not over
    Line("b");
    sink_->flush();
    ASSERT_TRUE(sink_->writing());
    disk_.flushes_fail = true;
    Line("c");
    sink_->flush();
    EXPECT_EQ(notices_.size(), 2u);
}

// A reopened file whose first flush fails has not been written: the failure
// goes on and is not said again each minute.
TEST_F(GuardedFileSinkTest, AReopenedFileThatStillFailsIsNotSaidAgain) {
    sink_->Open();
    disk_.flushes_fail = true;
    for (int minute = 0; minute < 5; ++minute) {
        Line("line");
        sink_->flush();
        now_ += 60s;
    }
    EXPECT_EQ(disk_.opens, 5);
    EXPECT_EQ(notices_.size(), 1u);
}

TEST_F(GuardedFileSinkTest, AFileThatCannotBeOpenedGivesItsReasonToTheCallerAndIsTriedEachMinute) {
    disk_.opens_fail = true;
    EXPECT_EQ(sink_->Open(), "cannot open /logs/fake.log: Read-only");
    EXPECT_TRUE(notices_.empty()) << "the caller says it";
    Line("lost");
    EXPECT_EQ(disk_.opens, 1);
    now_ += 60s;
    Line("lost too");
    EXPECT_EQ(disk_.opens, 2);
    EXPECT_TRUE(notices_.empty());
    disk_.opens_fail = false;
    now_ += 60s;
    Line("written");
    EXPECT_EQ(disk_.lines, std::vector<std::string>{"written\n"});
}

// The program's own log: its file on a disk that takes no byte (/dev/full),
// with the flusher thread of the game's configuration flushing it each second.
// Runs in a process of its own, where no log file was opened before.
void LogOntoAFullDisk(const std::filesystem::path& folder) {
    if (!std::freopen((folder / "stderr.txt").c_str(), "w", stderr)) _exit(3);
    tern::LogConfig config = tern::BuildLogConfig("info", {});
    config.app_name = "keltest";
    config.log_folder = folder / "logs";
    config.flush_interval_seconds = 1;
    if (!tern::InitLogging(config)) _exit(2);
    // Lines that the file's buffer holds: the flusher thread meets the full disk by itself.
    for (int i = 0; i < 5; ++i) TERN_LOG_INFO("core", "line {}", i);
    const bool said = test::WaitUntil(
        [&] {
            return test::TempDir::Read(folder / "stderr.txt").find("cannot be written") != std::string::npos;
        },
        60s);
    // Lines that fill the buffer, and warnings, each flushed at once.
    for (int i = 0; i < 2000; ++i) TERN_LOG_INFO("core", "line {} {}", i, std::string(80, 'x'));
    for (int i = 0; i < 50; ++i) TERN_LOG_WARN("core", "warning {}", i);
    tern::FlushLogging();
    _exit(said ? 0 : 4);
}

TEST(GuardedLogFile, TheProgramsLogOnAFullDiskSaysSoOnceAndTheProgramGoesOn) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs this test again from the start: it finds the
    // parent's folder in the environment instead of making its own.
    const char* parent_folder = std::getenv("KEL_TEST_FULL_LOG_DIR");
    std::optional<test::TempDir> dir;
    if (!parent_folder) dir.emplace();
    const std::filesystem::path folder =
        parent_folder ? std::filesystem::path(parent_folder) : std::filesystem::path(dir->path());
    if (!parent_folder) {
        std::filesystem::create_directories(folder / "logs");
        std::filesystem::create_symlink("/dev/full", folder / "logs/keltest.log");
    }
    setenv("KEL_TEST_FULL_LOG_DIR", folder.c_str(), 0);
    EXPECT_EXIT(LogOntoAFullDisk(folder), testing::ExitedWithCode(0), "");
    unsetenv("KEL_TEST_FULL_LOG_DIR");

    const std::string said = test::TempDir::Read(folder / "stderr.txt");
    const std::string notice =
        "The log file " + (folder / "logs/keltest.log").string() + " cannot be written (";
    const size_t at = said.find(notice);
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(notice, at + 1), std::string::npos) << "said once:\n" << said;
    EXPECT_NE(said.find("No space left on device", at), std::string::npos) << said;
}

}  // namespace
