/*
 * Feeds FrameTimesCsv made-up nanosecond timestamps and reads back the file it leaves, so no test
 * waits for real time. The first AddFrame only sets the starting point; a later one adds a line
 * with the time since the call before. Lines gather in a buffer that reaches the disk once 100 ms
 * have passed or it exceeds 2047 bytes, and the tests see that flush in the file's size or text. A
 * failed open or write is checked through the captured log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "src/frame_times.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Lines end in CRLF on disk, so the header takes 44 bytes there.
constexpr const char* kCsvHeaderOnDisk = "frame_time_us,ring_wait_us,ring_wait_spins\r\n";
constexpr int64_t kCsvStart = 5'000'000'000;

TEST(FrameTimesCsvTest, FirstFrameWritesTheHeaderAndTheNextTheWorkedLine) {
    test::TempDir dir;
    const std::string path = (dir / "frames.csv").string();
    FrameTimesCsv csv;
    csv.AddFrame(path, kCsvStart, {});
    csv.AddFrame(path, kCsvStart + 16'683'400, {1'250'999, 2});
    EXPECT_EQ(test::TempDir::Read(path), "") << "nothing written before 100 ms";
    csv.AddFrame(path, kCsvStart + 16'683'400 + 100'000'000, {});
    // Nanoseconds are cut to microseconds, not rounded: 1'250'999 gives 1250.
    EXPECT_EQ(test::TempDir::Read(path), std::string(kCsvHeaderOnDisk) + "16683,1250,2\r\n100000,0,0\r\n");
}

TEST(FrameTimesCsvTest, UnopenableFileIsReportedOnceAndNothingMore) {
    test::TempDir dir;
    const std::string path = (dir / "missing" / "frames.csv").string();
    test::LogCapture log;
    FrameTimesCsv csv;
    for (int i = 0; i < 5; ++i) csv.AddFrame(path, kCsvStart + i * 200'000'000LL, {});
    EXPECT_EQ(log.Texts("core"),
              std::vector<std::string>{"Could not open guest Present timing file: " + path});
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(FrameTimesCsvTest, FailedWriteTurnsTheCsvOffWithOneLine) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    test::LogCapture log;
    FrameTimesCsv csv;
    // /dev/full opens normally but refuses data, so the failure comes with a flush, first due at
    // the second frame, 200 ms in.
    for (int i = 0; i < 5; ++i) csv.AddFrame("/dev/full", kCsvStart + i * 200'000'000LL, {});
    EXPECT_EQ(log.Texts("core"),
              std::vector<std::string>{"Could not open guest Present timing file: /dev/full"});
}

// At 60 frames a second the file is written about every 100 ms: every sixth
// frame when they come a little over 1/60 s apart, every seventh a little under.
TEST(FrameTimesCsvTest, SixtyFramesASecondFlushEverySixthOrSeventhFrame) {
    // Six gaps of 16'666'667 ns make 100'000'002, just past 100 ms; six of 16'666'666 make
    // 99'999'996, so the seventh is needed.
    for (auto [spacing, every] : {std::pair{int64_t{16'666'667}, 6}, std::pair{int64_t{16'666'666}, 7}}) {
        SCOPED_TRACE(spacing);
        test::TempDir dir;
        const std::string path = (dir / "frames.csv").string();
        FrameTimesCsv csv;
        std::vector<int> flushed_at;
        uintmax_t size = 0;
        for (int frame = 0; frame <= 60; ++frame) {
            csv.AddFrame(path, kCsvStart + frame * spacing, {});
            uintmax_t now = std::filesystem::file_size(path);
            if (now != size) flushed_at.push_back(frame);
            size = now;
        }
        ASSERT_FALSE(flushed_at.empty());
        EXPECT_EQ(flushed_at.front(), every);
        for (size_t i = 1; i < flushed_at.size(); ++i) EXPECT_EQ(flushed_at[i] - flushed_at[i - 1], every);
    }
}

TEST(FrameTimesCsvTest, MoreThan2047BytesAreWrittenAtOnce) {
    test::TempDir dir;
    const std::string path = (dir / "frames.csv").string();
    FrameTimesCsv csv;
    // The header (43 bytes), then "0,0,0" lines of 6 bytes: the 335th line takes
    // the buffer past 2047 bytes.
    csv.AddFrame(path, kCsvStart, {});
    // The unchanged timestamp keeps the 100 ms rule out of play. After 334 lines the buffer holds
    // 43 + 334 * 6 = 2047 bytes, still within the limit.
    for (int line = 1; line < 335; ++line) csv.AddFrame(path, kCsvStart, {});
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    csv.AddFrame(path, kCsvStart, {});
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 335u * 7u);
}

TEST(FrameTimesCsvTest, PathIsOpenedOnceAndNeverAgain) {
    test::TempDir dir;
    const std::string first = (dir / "first.csv").string();
    const std::string second = (dir / "second.csv").string();
    FrameTimesCsv csv;
    csv.AddFrame(first, kCsvStart, {});
    // The 200 ms gap forces a flush, and the line lands in the first file although this call names
    // the second.
    csv.AddFrame(second, kCsvStart + 200'000'000, {});
    EXPECT_EQ(test::TempDir::Read(first), std::string(kCsvHeaderOnDisk) + "200000,0,0\r\n");
    EXPECT_FALSE(std::filesystem::exists(second));
}

}  // namespace
