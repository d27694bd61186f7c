/*
 * Checks the play state record by itself: the list of fields it registers with a snapshot store,
 * and the small queries that read it. The query tests fill fields by hand and call the functions
 * directly, and a rejected argument is seen through the fixture's report count.
 */
#include "generated/default/snapshots/play_state.h"

#include <gtest/gtest.h>

#include "tests/snapshots/snapshot_fixture.h"

namespace {

using namespace title;

class PlayStateTest : public test::SnapshotFixture {
  protected:
    GuestPtr<PlayState> play_state = New<PlayState>();
};

TEST_F(PlayStateTest, FieldTableCoversTheRecordAndLeavesOutTheDriverWords) {
    auto store = MakeStore(0);
    RegisterPlayStateFields(guest(), play_state, store);
    EXPECT_TRUE(ReportTexts(ReportKind::AssertMsgValue).empty());

    // The summary starts 72 bytes into the record. Its step_lead at 4 and step_lead_bound at 64
    // must lie in no registered range, where a range includes its start but not its end.
    const uint32_t summary_step_lead = play_state.address() + 72 + 4;
    const uint32_t summary_bound = play_state.address() + 72 + 64;
    uint32_t covered = 0;
    GuestPtr<SnapshotBlockEntry> entries(store->entries);
    for (int32_t i = 0; i < store->entry_count; ++i) {
        const uint32_t start = entries[uint32_t(i)].address;
        const uint32_t end = start + entries[uint32_t(i)].size;
        EXPECT_FALSE(start <= summary_step_lead && summary_step_lead < end);
        EXPECT_FALSE(start <= summary_bound && summary_bound < end);
        covered += entries[uint32_t(i)].size;
    }
    // The two words left out take 4 bytes each, hence the 8.
    EXPECT_EQ(covered, sizeof(PlayState) - 8);
}

TEST_F(PlayStateTest, MatchIsOverOnlyWithPointsApartAtZeroClockFromTheLastRegularPeriod) {
    struct Case {
        int32_t period;
        float clock;
        int32_t points0, points1;
        uint32_t over;
    };
    // Period 3, clock 0 and 80-79 give 1. A level score, a clock of 0.5 or a period of 2 each turn
    // the answer to 0.
    const Case cases[] = {
        {3, 0.0f, 80, 80, 0},  // level points
        {3, 0.0f, 80, 79, 1}, {3, 0.0f, 0, 1, 1},
        {5, 0.0f, 90, 91, 1}, {2, 0.0f, 80, 70, 0},  // a regular period remains
        {3, 0.5f, 80, 70, 0},                        // clock still running
        {-1, 0.0f, 1, 0, 0},
    };
    for (const auto& c : cases) {
        play_state->period = c.period;
        play_state->clock = c.clock;
        play_state->points[0] = c.points0;
        play_state->points[1] = c.points1;
        EXPECT_EQ(IsMatchOver(guest(), play_state), c.over)
            << "period " << c.period << " clock " << c.clock << " " << c.points0 << "-" << c.points1;
    }
}

TEST_F(PlayStateTest, LeadInTimerCountsOnlyInPhaseZero) {
    play_state->lead_in_timer = 1000.0f;
    // The timer stays at 1000, so each 0 in this loop comes from the phase.
    for (int32_t phase : {1, 2, 3, 4, 5, 6, 7, 9}) {
        play_state->phase = phase;
        EXPECT_EQ(IsLeadInTimerAbove(guest(), play_state), 0u) << "phase " << phase;
    }
    play_state->phase = 0;
    EXPECT_EQ(IsLeadInTimerAbove(guest(), play_state), 1u);
    play_state->lead_in_timer = 0.0f;
    EXPECT_EQ(IsLeadInTimerAbove(guest(), play_state), 0u);
}

TEST_F(PlayStateTest, AccessorsReadTheirFields) {
    play_state->points[0] = 12;
    play_state->points[1] = 34;
    play_state->resume_flag = 1;
    play_state->hold_flag = 0;
    EXPECT_EQ(GetSideRecord(guest(), play_state, 0), 12);
    EXPECT_EQ(GetSideRecord(guest(), play_state, 1), 34);
    EXPECT_EQ(GetPlayStateResumeFlag(guest(), play_state), 1u);
    EXPECT_EQ(GetPlayStateHoldFlag(guest(), play_state), 0u);
    // The summary is embedded in the record, so the accessor gives an address inside it.
    EXPECT_EQ(GetPlayStateSummary(guest(), play_state), play_state.address() + 72);
    EXPECT_EQ(ReportCount(), 0u);

    // Sides are 0 and 1; asking for side 2 must raise exactly one report.
    GetSideRecord(guest(), play_state, 2);
    EXPECT_EQ(ReportCount(), 1u);
}

}  // namespace
