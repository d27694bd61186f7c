// The plugin's count of the title's frames it painted: one line a minute,
// only while frames went unpainted.

#include "plugins/terngpu-xenos/painted_frame_tally.h"

#include <gtest/gtest.h>

namespace {

using tern::gpu::PaintedFrameTally;
using namespace std::chrono_literals;

TEST(PaintedFrameTally, SaysOnceAMinuteHowManyOfTheTitlesFramesWerePainted) {
    struct Case {
        const char* what;
        uint64_t title_frames_a_paint;  // handed over between two paints
        const char* line;               // after a minute of paints 50 ms apart; empty for none
    };
    const Case cases[] = {
        {"every frame painted", 1, ""},
        {"every third painted", 3, "GPU: painted 1,200 of 3,600 frames in the last minute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaintedFrameTally tally;
        const auto start = PaintedFrameTally::Clock::time_point{} + 1h;
        std::string said;
        int lines = 0;
        // 1,200 paints over the first minute, then one more as the minute ends.
        for (uint64_t paint = 0; paint <= 1200; ++paint) {
            const auto line = tally.Note(start + paint * 50ms, paint * c.title_frames_a_paint, paint < 1200);
            if (line) said = *line, ++lines;
        }
        EXPECT_EQ(said, c.line);
        EXPECT_LE(lines, 1);
    }
}

TEST(PaintedFrameTally, AStillWindowRepaintingOneFrameIsNotBehind) {
    PaintedFrameTally tally;
    const auto start = PaintedFrameTally::Clock::time_point{} + 1h;
    // The title hands over nothing new; the window keeps showing its frame.
    for (int paint = 0; paint <= 130; ++paint) EXPECT_FALSE(tally.Note(start + paint * 1s, 10, paint == 0));
}

TEST(PaintedFrameTally, CountsAreGroupedByThousands) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"}, {720, "720"}, {3340, "3,340"}, {1234567, "1,234,567"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(tern::gpu::GroupedCount(count), text);
}

}  // namespace
