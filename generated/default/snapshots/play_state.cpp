/*
 * Describes the PlayState record to the snapshot store as a table of fields and answers small
 * queries on it. The rows cover the record's 236 bytes end to end, padding included, each with an
 * offset, a size and a flag that says whether a re-run step puts the field back. Registration
 * hands over the record's address with those of the label, table and row count. The queries read
 * the live record without writing to it, and load the limits they compare with from title data at
 * each call.
 */
#include "generated/default/snapshots/play_state.h"

#include "generated/default/core/assert.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/snapshots/field_table_data.h"

namespace title {
namespace {

using data_origin::C;

// The play state's label, constants and field table: the snapshots' part of
// the title-data region, after the store's texts.
constexpr uint32_t kPlayStateLabel = 0x846C1000;
constexpr uint32_t kPlayStateRowCount = 0x846C1080;
// Like its neighbours this is an address, not a value: the 1.0 behind it is read with LoadF32
// where it is needed.
constexpr uint32_t kLeadInThreshold = 0x846C1084;
constexpr uint32_t kLastRegularPeriod = 0x846C1088;
constexpr uint32_t kSideAssertText = 0x846C1100;
constexpr uint32_t kPlayStateTable = 0x846C1400;
constexpr uint32_t kPlayStateRowNames = 0x846C2000;

// Must equal the offset of PlayState::summary. Each summary row adds its place inside the block,
// so summaryPhase lies at 72 + 44 = 116.
constexpr uint32_t kSummaryAt = 72;
// Every field, so a re-run step puts back all the record holds, except the
// summary's step lead and its bound: they report the step driver's live state.
constexpr FieldTableRow kPlayStateRows[] = {
    {"phase", 0, 4, true},
    {"clockRunning", 4, 4, true},
    {"clock", 8, 4, true},
    {"leadInTimer", 12, 4, true},
    {"period", 16, 4, true},
    {"points", 20, 8, true},
    {"stoppageAllowance", 28, 8, true},
    {"stoppageActive", 36, 4, true},
    {"stoppageQueue", 40, 12, true},
    {"lastCode", 52, 4, true},
    {"pendingStoppage", 56, 4, true},
    {"nextPhase", 60, 4, true},
    {"transitionTimer", 64, 4, true},
    {"resumeFlag", 68, 1, true},
    {"holdFlag", 69, 3, true},
    {"summaryClock", kSummaryAt + 0, 4, true},
    {"summaryStepLead", kSummaryAt + 4, 4, false},
    {"summaryPoints", kSummaryAt + 8, 8, true},
    {"summaryPlayStopped", kSummaryAt + 16, 4, true},
    {"summaryStopEvent", kSummaryAt + 20, 4, true},
    {"summaryAllowance", kSummaryAt + 24, 8, true},
    {"summaryTeamWords", kSummaryAt + 32, 8, true},
    {"summaryTeamBytes", kSummaryAt + 40, 4, true},
    {"summaryPhase", kSummaryAt + 44, 4, true},
    {"summarySideChange", kSummaryAt + 48, 4, true},
    {"summaryScoringZone", kSummaryAt + 52, 4, true},
    {"summarySideLevels", kSummaryAt + 56, 8, true},
    {"summaryStepLeadBound", kSummaryAt + 64, 4, false},
    {"summarySide0Lists", kSummaryAt + 68, 40, true},
    {"summarySide1Count", kSummaryAt + 108, 4, true},
    {"summarySide1Lists", kSummaryAt + 112, 40, true},
    {"summaryLeadInTimer", kSummaryAt + 152, 4, true},
    {"refreshPending", 228, 1, true},
    {"leadInCuePending", 229, 3, true},
    {"sequenceTimer", 232, 4, true},
};
// The rows have to follow the layout in play_state.h. clockRunning takes 4 bytes for a one-byte
// flag and its padding, so that the next row starts where it ends.
constexpr auto kPlayStateFieldTable =
    FieldTableData(kPlayStateTable, kPlayStateRowNames, 0x20, kPlayStateRowCount, kPlayStateRows);
constexpr TitleDatum kPlayStateData[] = {
    DatumText("snapshots: play state label", kPlayStateLabel, "playState", C),
    DatumF32("play state: lead-in timer threshold", kLeadInThreshold, 1.0f, C),
    DatumU32("play state: last regular period", kLastRegularPeriod, 3, C),
    DatumText("play state: side assertion", kSideAssertText, "side must be 0 or 1 (got %d)", C),
};
TITLE_DATA_TABLE(kPlayStateFieldTable);
TITLE_DATA_TABLE(kPlayStateData);

}  // namespace

void RegisterPlayStateFields(Guest& g, GuestPtr<PlayState> play_state, GuestPtr<MatchSnapshotStore> store) {
    match_calls::RegisterRecordFields(g, store.address(), play_state.address(), kPlayStateLabel,
                                      kPlayStateTable, kPlayStateRowCount, sizeof(PlayState));
}
TITLE_FUNCTION(0x8209efb0, RegisterPlayStateFields);

// Callers must pass 0 or 1: side 1 reads offset 20 + 4 = 24, which is points[1].
int32_t GetSideRecord(Guest& g, GuestPtr<PlayState> play_state, int32_t side) {
    AssertMsg(g, side == 0 || side == 1 ? 1u : 0u, kSideAssertText, side);
    return int32_t(Load32(play_state.address() + uint32_t(offsetof(PlayState, points)) + 4 * uint32_t(side)));
}
TITLE_FUNCTION(0x8209f6d0, GetSideRecord);

uint32_t GetPlayStateResumeFlag(Guest&, GuestPtr<PlayState> play_state) { return play_state->resume_flag; }
TITLE_FUNCTION(0x8209f680, GetPlayStateResumeFlag);

uint32_t GetPlayStateHoldFlag(Guest&, GuestPtr<PlayState> play_state) { return play_state->hold_flag; }
TITLE_FUNCTION(0x8209f688, GetPlayStateHoldFlag);

// Hands out an address inside the record, not a copy, so a reader sees what later updates write
// there.
uint32_t GetPlayStateSummary(Guest&, GuestPtr<PlayState> play_state) {
    return play_state.address() + uint32_t(offsetof(PlayState, summary));
}

// The exact test against zero works because RunClock sets a clock that fell below zero to 0.0. In
// period 3 at zero, 80-78 gives 1 and 80-80 gives 0, since a level match goes on to an extra
// period.
uint32_t IsMatchOver(Guest&, GuestPtr<PlayState> play_state) {
    return int32_t(play_state->period) >= int32_t(Load32(kLastRegularPeriod)) &&
                   float(play_state->clock) == 0.0f &&
                   int32_t(play_state->points[0]) != int32_t(play_state->points[1])
               ? 1
               : 0;
}

// The comparison is strict, so a timer of exactly 1.0 already gives 0.
uint32_t IsLeadInTimerAbove(Guest&, GuestPtr<PlayState> play_state) {
    return int32_t(play_state->phase) == 0 && float(play_state->lead_in_timer) > LoadF32(kLeadInThreshold)
               ? 1
               : 0;
}

}  // namespace title
