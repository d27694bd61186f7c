// The match input log's window: recording, completeness, taking and peeking,
// and the mode switch.

#include "generated/default/app/match_input_log.h"

#include <gtest/gtest.h>

#include "generated/default/app/app_data.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/match/match_record.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
namespace mil = title::match_input_log;

// Sets up a log in guest memory together with the match it looks at, in a mode where a frame is
// complete only when both pads are in. Tests record by frame number, then read frames back with
// Take, which consumes the head of the window, or Peek, which does not. Log fields are read by
// offset through Word.
class MatchInputLogTest : public test::GuestFixture {
  protected:
    // The match address is stored in the title app before the log is built, and the destructor
    // takes both down in the opposite order. The mode is set before the reset, so the log starts
    // empty for two pads.
    MatchInputLogTest() {
        log_ = Alloc(mil::kSize);
        match_ = Alloc(sizeof(Match));
        Store32(kTitleApp + app_data::kTitleAppMatch, match_);
        ConstructMatchInputLog(guest(), log_);
        SetMatchInputMode(guest(), log_, 2);  // two local players: both pads needed
        ResetMatchInputLog(guest(), log_);
        out_ = Alloc(16);
    }
    ~MatchInputLogTest() override {
        DestroyMatchInputLog(guest(), log_);
        Store32(kTitleApp + app_data::kTitleAppMatch, 0);
    }
    int32_t Word(uint32_t offset) { return int32_t(Load32(log_ + offset)); }
    // Removes the frame at the base and moves the base on by one; a frame that is not the base
    // gives kNeutral.
    MatchInputFrame Take(int32_t frame) {
        return LoadMatchInputFrame(TakeMatchInputFrame(guest(), out_, log_, frame));
    }
    MatchInputFrame Peek(int32_t frame) {
        return LoadMatchInputFrame(PeekMatchInputFrame(guest(), out_, log_, frame));
    }
    void RecordBoth(int32_t frame, PadInput a, PadInput b) {
        RecordPadInput(guest(), log_, 0, frame, a);
        RecordPadInput(guest(), log_, 1, frame, b);
    }

    uint32_t log_ = 0, match_ = 0, out_ = 0;
};

// The answer for a frame that cannot be given: number -1, no pad present, all input zero.
constexpr MatchInputFrame kNeutral{-1, {0, 0}, {{0, 0, 0}, {0, 0, 0}}};

TEST_F(MatchInputLogTest, WindowEdges) {
    const int32_t n = InputWindowSize();
    const int32_t base = Word(mil::kBase);
    struct Case {
        const char* what;
        int32_t frame;
        bool stored;
        bool reported;
    };
    // The window runs from base to base + N - 1. An older frame is dropped silently, while one
    // past the end is dropped with a report.
    const Case cases[] = {
        {"base - 1", base - 1, false, false},
        {"base + N - 1", base + n - 1, true, false},
        {"base + N", base + n, false, true},
    };
    for (const Case& c : cases) {
        ClearReports();
        // Read again for each case, because the second case raises it and the third must leave it
        // at that new value.
        const int32_t highest = Word(mil::kHighest);
        RecordBoth(c.frame, {1, 2, 3}, {4, 5, 6});
        EXPECT_EQ(ReportCount() != 0, c.reported) << c.what;
        // Frames below the base count as complete although nothing is stored for them: they are
        // already behind the window.
        EXPECT_EQ(IsMatchInputFrameComplete(guest(), log_, c.frame), c.stored || c.frame < base ? 1u : 0u)
            << c.what;
        EXPECT_EQ(Word(mil::kHighest), c.stored ? c.frame : highest) << c.what;
    }
    // Far beyond the window names no slot.
    EXPECT_EQ(IsMatchInputFrameComplete(guest(), log_, base + 10 * n), 0u);
    EXPECT_EQ(Word(mil::kBase), base);
}

TEST_F(MatchInputLogTest, TakeMovesTheHeadOnlyAndPeekZeroesMissingPads) {
    RecordBoth(1, {1, 1, 0x0001}, {2, 2, 0x0002});
    RecordPadInput(guest(), log_, 0, 2, {3, 3, 0x0003});  // pad 1 missing
    EXPECT_EQ(IsMatchInputFrameComplete(guest(), log_, 2), 0u);
    EXPECT_EQ(Peek(2), (MatchInputFrame{2, {1, 0}, {{3, 3, 0x0003}, {0, 0, 0}}}));

    ClearReports();
    // Frame 2 is inside the window, but the base is 1, so the call is refused and moves nothing.
    EXPECT_EQ(Take(2), kNeutral);  // not the head
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(Word(mil::kBase), 1);

    EXPECT_EQ(Take(1), (MatchInputFrame{1, {1, 1}, {{1, 1, 0x0001}, {2, 2, 0x0002}}}));
    // Frame 2 has moved down from slot 1 to slot 0, which leaves slot 1 free.
    EXPECT_EQ(Word(mil::kBase), 2);
    EXPECT_EQ(Peek(2), (MatchInputFrame{2, {1, 0}, {{3, 3, 0x0003}, {0, 0, 0}}}));
    EXPECT_EQ(IsMatchInputFrameComplete(guest(), log_, 1), 1u);  // already taken
    // The slot freed at the end of the moved run lost its present bytes.
    EXPECT_EQ(Load8(Load32(log_ + mil::kFrames) + 16 + 4), 0);
    EXPECT_EQ(Take(5), kNeutral);
    // Nothing was recorded for frame 5, so Peek gives the neutral frame; frame 2, with one pad in,
    // gave a partly filled one.
    EXPECT_EQ(Peek(5), kNeutral);
}

TEST_F(MatchInputLogTest, PeekForcesTheButtonOverrideOfASide) {
    RecordBoth(1, {5, 6, 0x1234}, {7, 8, 0x4321});
    Store8(match_ + 413, 1);
    // Just the second pad's buttons change, from 0x4321 to 0x0080; its first two values stay 7 and
    // 8.
    EXPECT_EQ(Peek(1), (MatchInputFrame{1, {1, 1}, {{5, 6, 0x1234}, {7, 8, 0x0080}}}));
    // Taking is not affected.
    EXPECT_EQ(Take(1).pad[1], (PadInput{7, 8, 0x4321}));
    Store8(match_ + 413, 0);
}

TEST_F(MatchInputLogTest, TakeAfterABaseMovedBackStaysInsideTheWindow) {
    const int32_t n = InputWindowSize();
    RecordBoth(n, {1, 0, 0}, {1, 0, 0});  // highest = N, base 1
    Store32(log_ + mil::kBase, 1);
    // With base 1 and highest 3N, moving every later frame down would touch 3N - 1 slots in a
    // window of N. Take has to limit the move to the window.
    Store32(log_ + mil::kHighest, uint32_t(3 * n));  // as after a restore far back
    RecordBoth(1, {9, 9, 9}, {9, 9, 9});
    // Set again because recording frame 1 may have changed it.
    Store32(log_ + mil::kHighest, uint32_t(3 * n));
    EXPECT_EQ(Take(1).frame, 1);  // ASan: no move past the window
    EXPECT_EQ(Word(mil::kBase), 2);
}

TEST_F(MatchInputLogTest, ModeOutsideTheTableIsReportedAndKept) {
    const int32_t pads = Word(mil::kPadCount);
    ClearReports();
    // Each index outside the table costs one report and leaves the pad count and the exchange as
    // they were.
    for (int32_t index : {-1, 9, 99}) SetMatchInputMode(guest(), log_, index);
    EXPECT_EQ(ReportCount(), 3u);
    EXPECT_EQ(Word(mil::kPadCount), pads);
    EXPECT_EQ(Load32(log_ + mil::kExchange), 0u);
}

TEST_F(MatchInputLogTest, NetworkedModeReplacesItsExchangeAndRunsOnlyAfterTheStart) {
    EXPECT_EQ(IsMatchInputRunning(guest(), log_), 1u);  // offline
    SetMatchInputMode(guest(), log_, 0);
    const uint32_t first = Load32(log_ + mil::kExchange);
    ASSERT_NE(first, 0u);
    // A networked mode has an exchange from the start but does not run until kRunning is set,
    // which the test does by hand further down.
    EXPECT_EQ(IsMatchInputRunning(guest(), log_), 0u);
    SetMatchInputMode(guest(), log_, 6);  // the first is released, not leaked
    EXPECT_NE(Load32(log_ + mil::kExchange), 0u);
    Store8(log_ + mil::kRunning, 1);
    EXPECT_EQ(IsMatchInputRunning(guest(), log_), 1u);
}

TEST_F(MatchInputLogTest, AMovedBaseTakesItsSlotsWithIt) {
    // The frame number is stored in the first value of one pad and the second value of the other,
    // so a slot that ends up under the wrong frame shows at once.
    for (int32_t f = 1; f <= 8; ++f) RecordBoth(f, {uint8_t(f), 0, 0}, {0, uint8_t(f), 0});
    struct Case {
        int32_t base;
        int32_t first_kept;  // frames from here to 8 stay recorded under their own number
    };
    // Moving to 5 brings frames 5 to 8 into slots 0 to 3. Moving back to 3 must shift them up to
    // slots 2 to 5 and leave 3 and 4 empty, and the last move brings them down again.
    for (const Case c : {Case{5, 5}, Case{3, 5}, Case{5, 5}}) {
        SCOPED_TRACE(c.base);
        MoveMatchInputLogBase(log_, c.base);
        EXPECT_EQ(Word(mil::kBase), c.base);
        for (int32_t f = c.base; f <= 8; ++f) {
            EXPECT_EQ(IsMatchInputFrameComplete(guest(), log_, f), f >= c.first_kept ? 1u : 0u) << f;
            if (f >= c.first_kept)
                EXPECT_EQ(Peek(f), (MatchInputFrame{f, {1, 1}, {{uint8_t(f), 0, 0}, {0, uint8_t(f), 0}}}));
        }
        // Frame 9 was never recorded, so a complete answer would mean a move left old data behind
        // in a slot.
        EXPECT_EQ(IsMatchInputFrameComplete(guest(), log_, 9), 0u);
    }
    // Frames 3 and 4 left the window when the base moved past them: they are gone.
    EXPECT_EQ(Take(5), (MatchInputFrame{5, {1, 1}, {{5, 0, 0}, {0, 5, 0}}}));
}

}  // namespace
