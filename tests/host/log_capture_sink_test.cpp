/*
 * Checks the in-memory log sink through a real spdlog logger: the ring's limit and order, the
 * trimming of line ends, and the empty state. Each test logs through the fixture's logger and
 * reads the records back with Snapshot, oldest first.
 */
#include "ternglue/share/ternglue/log_capture_sink.h"

#include <gtest/gtest.h>
#include <spdlog/logger.h>

#include <memory>
#include <string>

namespace {

class LogCaptureSinkTest : public ::testing::Test {
  protected:
    LogCaptureSinkTest() : sink_(std::make_shared<tern::LogCaptureSink>()), logger_("capture", sink_) {
        // The pattern holds the message text alone, without a time or level prefix.
        sink_->set_pattern("%v");
        logger_.set_level(spdlog::level::trace);
    }
    std::shared_ptr<tern::LogCaptureSink> sink_;
    spdlog::logger logger_;
};

TEST_F(LogCaptureSinkTest, KeepsTheLast2048Messages) {
    // One message more than the ring holds: "message 0" is overwritten, the next write index wraps
    // to 2049 - 2048 = 1, and total still counts all 2049.
    for (int i = 0; i < 2049; ++i) logger_.info("message {}", i);
    EXPECT_EQ(sink_->next_index(), 1u);
    EXPECT_EQ(sink_->count(), 2048u);
    EXPECT_EQ(sink_->total(), 2049u);
    auto records = sink_->Snapshot();
    ASSERT_EQ(records.size(), 2048u);
    EXPECT_EQ(records.front().message, "message 1");
    EXPECT_EQ(records.back().message, "message 2048");
    EXPECT_EQ(records.back().logger, "capture");
    EXPECT_EQ(records.back().level, spdlog::level::info);
}

TEST_F(LogCaptureSinkTest, StripsTrailingLineEnds) {
    struct Case {
        std::string text, stored;
    } cases[] = {{"x\r\n\r\n", "x"}, {"\r\n\n", ""}, {"a\r\nb\n", "a\r\nb"}, {"plain", "plain"}};
    // Only line ends at the very end are removed; the one inside "a\r\nb\n" stays, and a text of
    // nothing else is still recorded, as an empty message.
    for (const Case& c : cases) logger_.warn("{}", c.text);
    auto records = sink_->Snapshot();
    ASSERT_EQ(records.size(), std::size(cases));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].message, cases[i].stored);
        EXPECT_EQ(records[i].level, spdlog::level::warn);
    }
}

TEST_F(LogCaptureSinkTest, EmptyRingHoldsNothing) {
    EXPECT_EQ(sink_->count(), 0u);
    EXPECT_TRUE(sink_->Snapshot().empty());
}

}  // namespace
