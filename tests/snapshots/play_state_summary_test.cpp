/*
 * Checks how UpdatePlayStateSummary fills the summary block inside a play state record. The
 * fixture swaps eight of the functions the summary calls for fakes that answer from
 * g_summary_world or with fixed values, and places match, team and roster records in guest memory.
 * A test sets the world and some marker values in the summary, runs the update once, then compares
 * what was overwritten with what was left alone. The world is a global, so the constructor clears
 * it before each test.
 */
#include "generated/default/snapshots/play_state_summary.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "generated/default/app/shared_record_block.h"
#include "generated/default/match/match_record.h"
#include "generated/default/match/stop_event_names.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/summary_calls.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/lookup_slot_fake.h"

namespace {

using namespace title;
namespace calls = title::summary_calls;

// What the match, its event sink and the teams answer the summary.
struct SummaryWorld {
    uint32_t stopped = 0;
    uint32_t event_text = 0;
    int32_t counts[2] = {0, 0};
    // Indexed by side, then by place in the list. The values are roster indices within one side,
    // not roster words; for side 1 the update reads ten records further on.
    int32_t entering[2][5] = {};
    int32_t leaving[2][5] = {};
};
SummaryWorld g_summary_world;

uint32_t SummaryFakeStopped(Guest&, uint32_t) { return g_summary_world.stopped; }
uint32_t SummaryFakeEventText(Guest&) { return g_summary_world.event_text; }
int32_t SummaryFakeCount(Guest&, uint32_t, int32_t side) { return g_summary_world.counts[side]; }
// side and k index the array directly, so a call must keep side in 0..1 and k in 0..4.
int32_t SummaryFakeEntering(Guest&, uint32_t, int32_t side, int32_t k) {
    return g_summary_world.entering[side][k];
}
int32_t SummaryFakeLeaving(Guest&, uint32_t, int32_t side, int32_t k) {
    return g_summary_world.leaving[side][k];
}
// The two levels differ so that swapped sides would show in side_levels.
float SummaryFakeFirstLevel(Guest&, uint32_t) { return 0.25f; }
float SummaryFakeSecondLevel(Guest&, uint32_t) { return 0.75f; }
uint32_t SummaryFakeTeamByte(Guest&, uint32_t) { return 1; }

class PlayStateSummaryTest : public test::GuestFixture {
  protected:
    GuestPtr<Match> match = New<Match>();
    GuestPtr<PlayState> play_state = New<PlayState>();
    // Declared after play_state because members are initialised in declaration order and this
    // reference is taken through it.
    PlayStateSummary& summary = play_state->summary;
    std::vector<std::unique_ptr<test::LookupSlotFake>> fakes_;

    PlayStateSummaryTest() {
        g_summary_world = {};
        Fake(calls::kIsPlayStopped, &TranslatedEntry<&SummaryFakeStopped>);
        Fake(calls::kQueryMatchEventSink, &TranslatedEntry<&SummaryFakeEventText>);
        Fake(calls::kGetSideListCount, &TranslatedEntry<&SummaryFakeCount>);
        Fake(calls::kGetTeamEntryWord, &TranslatedEntry<&SummaryFakeEntering>);
        Fake(calls::kGetTeamPlayerWord, &TranslatedEntry<&SummaryFakeLeaving>);
        Fake(calls::kGetFirstSideLevel, &TranslatedEntry<&SummaryFakeFirstLevel>);
        Fake(calls::kGetSecondSideLevel, &TranslatedEntry<&SummaryFakeSecondLevel>);
        Fake(calls::kGetTeamPlayStateField, &TranslatedEntry<&SummaryFakeTeamByte>);
        match->team0 = Alloc(sizeof(Team));
        match->team1 = Alloc(sizeof(Team));
        match->play_state = play_state.address();
        // These give a step lead of 12 - 9 = 3, which the last test expects beside the allowance
        // of 4 as its bound.
        match->step_index = 12;
        match->first_unconfirmed_step = 9;
        match->prediction_allowance = 4;
        // The update is handed only the play state, so the match is published in the title's
        // global slot.
        Store32(kTitleAppMatch, match.address());
        CreateSharedRecordBlock(guest());
        // Roster record i says 100 + i in its first word.
        for (int32_t i = 0; i < kSharedRecordCount; ++i)
            Store32(GetSharedRecord64(guest(), i), uint32_t(100 + i));
        play_state->clock = 42.5f;
        play_state->lead_in_timer = 3.0f;
        play_state->points[0] = 10;
        play_state->points[1] = 12;
        play_state->phase = 4;
    }
    // Zeroes the global slot so that it does not go on pointing at this test's match. The fakes
    // are still alive here, since members are destroyed after this body.
    ~PlayStateSummaryTest() override {
        DestroySharedRecordBlock(guest());
        Store32(kTitleAppMatch, 0);
    }
    void Fake(uint32_t address, PPCFunc* fake) {
        fakes_.push_back(std::make_unique<test::LookupSlotFake>(base(), address, fake));
    }
    // Writes one value to all 20 list entries. The tests pass -7, which no roster record holds, so
    // an entry that still reads -7 was not written.
    void FillRuns(int32_t value) {
        for (int r = 0; r < 2; ++r) {
            for (int i = 0; i < 5; ++i) {
                summary.side0_lists[r][i] = value;
                summary.side1_lists[r][i] = value;
            }
        }
    }
    void StopWith(uint32_t text) {
        g_summary_world.stopped = 1;
        g_summary_world.event_text = text;
    }
};

TEST_F(PlayStateSummaryTest, RunningPlayKeepsTheLastStopAndClearsTheSideOneCount) {
    summary.stop_event = 0x1234;
    summary.side1_list_count = 3;
    // The event sink has a text to offer, but with stopped at 0 the update must not store it, so
    // stop_event keeps 0x1234.
    g_summary_world.event_text = GuestText("other");
    UpdatePlayStateSummary(guest(), play_state);
    EXPECT_EQ(summary.stop_event, 0x1234u);
    EXPECT_EQ(summary.side1_list_count, 0);
    EXPECT_EQ(summary.play_stopped, 0);
    EXPECT_EQ(float(summary.lead_in_timer), 3.0f);
    EXPECT_EQ(float(summary.clock), 42.5f);
    EXPECT_EQ(summary.points[1], 12);
    EXPECT_EQ(summary.phase, 4);
    EXPECT_EQ(float(summary.side_levels[1]), 0.75f);
    EXPECT_EQ(summary.team_bytes[0], 1);
}

TEST_F(PlayStateSummaryTest, NamedStopFillsOnlyTheListedEntries) {
    FillRuns(-7);
    // The text is compared as a string, not by address.
    StopWith(GuestText(tern::memory::ReadGuestString(kLineupEventNameForward)));
    // The fakes can answer for five entries on either side, so the counts alone limit what is
    // copied.
    g_summary_world.counts[0] = 3;
    g_summary_world.counts[1] = 2;
    for (int i = 0; i < 5; ++i) {
        g_summary_world.entering[0][i] = i;
        g_summary_world.leaving[0][i] = 5 + i;
        g_summary_world.entering[1][i] = i;
        g_summary_world.leaving[1][i] = 5 + i;
    }
    UpdatePlayStateSummary(guest(), play_state);
    EXPECT_EQ(summary.play_stopped, 1);
    EXPECT_EQ(summary.side1_list_count, 2);
    for (int i = 0; i < 5; ++i) {
        // On side 0, entering index i reads roster record i, which holds 100 + i, and leaving
        // index 5 + i gives 105 + i. On side 1 entering index 1 reads record 11 and gives 111.
        // From the count onwards the -7 stays.
        EXPECT_EQ(summary.side0_lists[0][i], i < 3 ? 100 + i : -7) << i;
        EXPECT_EQ(summary.side0_lists[1][i], i < 3 ? 105 + i : -7) << i;
        EXPECT_EQ(summary.side1_lists[0][i], i < 2 ? 110 + i : -7) << i;
        EXPECT_EQ(summary.side1_lists[1][i], i < 2 ? 115 + i : -7) << i;
    }
}

TEST_F(PlayStateSummaryTest, OtherStopLeavesTheRunsAndZeroesTheSideOneCount) {
    FillRuns(-7);
    summary.side1_list_count = 4;
    StopWith(GuestText("foulCalled"));
    // The counts are not zero, so it is the event text that keeps the lists from being filled.
    g_summary_world.counts[0] = 3;
    g_summary_world.counts[1] = 2;
    UpdatePlayStateSummary(guest(), play_state);
    EXPECT_EQ(summary.side1_list_count, 0);
    // The summary holds the guest address of the text, not its characters.
    EXPECT_EQ(summary.stop_event, g_summary_world.event_text);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(summary.side0_lists[0][i], -7);
        EXPECT_EQ(summary.side1_lists[1][i], -7);
    }
}

TEST_F(PlayStateSummaryTest, LeadInTimerReadsZeroWhileStopped) {
    play_state->phase = 0;
    StopWith(GuestText("foulCalled"));
    UpdatePlayStateSummary(guest(), play_state);
    // The record itself still holds the 3.0 from the constructor; the stop makes the summary show
    // 0 instead of copying it.
    EXPECT_EQ(float(summary.lead_in_timer), 0.0f);
}

// Fakes that watch the summary's step-lead fields when the last callee runs.
int32_t g_summary_lead_seen = -1;
uint32_t g_summary_lead_address = 0;
// Reads step_lead as it stands at the moment of the call. A plain function cannot reach the
// fixture, so the address comes in through a global.
float SummaryFakeSecondLevelWatching(Guest&, uint32_t) {
    g_summary_lead_seen = int32_t(Load32(g_summary_lead_address));
    return 0.0f;
}

TEST_F(PlayStateSummaryTest, StepLeadAndItsBoundAreWrittenLast) {
    // The last callee the summary makes sees the old step lead still in place.
    summary.step_lead = -99;
    g_summary_lead_address = play_state.address() + uint32_t(offsetof(PlayState, summary)) + 4;
    // Installed over the fixture's fake for the same address. Being local, it lasts through the
    // update and is destroyed before the ones in fakes_.
    auto watch = test::LookupSlotFake(base(), calls::kGetSecondSideLevel,
                                      &TranslatedEntry<&SummaryFakeSecondLevelWatching>);
    UpdatePlayStateSummary(guest(), play_state);
    // A -1 here would mean that the watching fake did not run, and a 3 that the lead was written
    // too early.
    EXPECT_EQ(g_summary_lead_seen, -99);
    EXPECT_EQ(summary.step_lead, 3);
    EXPECT_EQ(summary.step_lead_bound, 4);
}

}  // namespace
