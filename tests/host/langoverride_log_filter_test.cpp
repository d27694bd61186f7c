// The repeated-warning filter in front of the kernel log's sinks: the first language-override warning is
// written, repeats are counted with summaries at 128, 256, 512 ..., everything else passes untouched to
// every sink whatever its own level, and a logger without sinks is left alone.

#include "src/langoverride_log_filter.h"

#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/logging/logging_spdlog.h"
#include "tests/support/log_capture.h"

namespace {

constexpr const char* kProbe = "[NtCreateFile] FAILED: path='d:\\langoverride.txt' -> 0xc000000f";

struct FilterSeenRecord {
    spdlog::level::level_enum level;
    std::string text;
};

class CollectingSink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::vector<FilterSeenRecord> seen;

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        seen.push_back({msg.level, std::string(msg.payload.begin(), msg.payload.end())});
    }
    void flush_() override {}
};

// The kernel logger with the test's sinks in place of its own, put back afterwards.
class KernelLogFilter : public ::testing::Test {
  protected:
    KernelLogFilter() : logger_(tern::GetLogger("krnl")), saved_(logger_->sinks()), level_(logger_->level()) {
        logger_->sinks().clear();
        logger_->set_level(spdlog::level::trace);
    }
    ~KernelLogFilter() override {
        logger_->sinks() = saved_;
        logger_->set_level(level_);
    }
    spdlog::logger* logger_;
    std::vector<spdlog::sink_ptr> saved_;
    spdlog::level::level_enum level_;
};

TEST_F(KernelLogFilter, RepeatsAreCountedWithSummariesAndReportedAtShutdown) {
    auto first = std::make_shared<CollectingSink>();
    auto second = std::make_shared<CollectingSink>();
    second->set_level(spdlog::level::err);  // the filter does not ask the sinks' own levels
    logger_->sinks() = {first, second};
    InstallLangOverrideFilter();
    ASSERT_EQ(logger_->sinks().size(), 1u);

    // The count is the session's: once this test has run, a repeat in the same
    // process has no first warning and no fresh summaries left to show.
    if (SuppressedLangOverrideWarnings() != 0) GTEST_SKIP() << "the session's count has begun already";
    logger_->info("before");
    for (int i = 0; i < 1000; ++i) logger_->warn(kProbe);
    logger_->error(kProbe);                    // another level: not counted
    logger_->warn(std::string(kProbe) + " ");  // anything appended: not counted
    logger_->warn("another warning");
    EXPECT_EQ(SuppressedLangOverrideWarnings(), 999u);

    const std::vector<std::string> expected = {
        "before",
        kProbe,
        "Suppressed 128 repeated langoverride.txt file-not-found warnings",
        "Suppressed 256 repeated langoverride.txt file-not-found warnings",
        "Suppressed 512 repeated langoverride.txt file-not-found warnings",
        kProbe,
        std::string(kProbe) + " ",
        "another warning",
    };
    for (const auto& sink : {first, second}) {
        std::vector<std::string> texts;
        for (const FilterSeenRecord& s : sink->seen) texts.push_back(s.text);
        EXPECT_EQ(texts, expected);
        ASSERT_EQ(sink->seen.size(), expected.size());
        EXPECT_EQ(sink->seen[sink->seen.size() - 4].level, spdlog::level::warn);  // a summary
        EXPECT_EQ(sink->seen[sink->seen.size() - 3].level, spdlog::level::err);
    }

    test::LogCapture log;
    ReportSuppressedLangOverrideWarnings();
    EXPECT_EQ(log.Texts("core"),
              std::vector<std::string>{"Suppressed 999 repeated langoverride.txt warnings this session"});
}

TEST_F(KernelLogFilter, ALoggerWithoutSinksGetsNoFilter) {
    InstallLangOverrideFilter();
    EXPECT_TRUE(logger_->sinks().empty());
    // Sinks added later see every probe.
    auto later = std::make_shared<CollectingSink>();
    logger_->sinks().push_back(later);
    for (int i = 0; i < 3; ++i) logger_->warn(kProbe);
    EXPECT_EQ(later->seen.size(), 3u);
}

}  // namespace
