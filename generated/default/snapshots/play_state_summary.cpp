/*
 * Rebuilds the summary block inside the play state from the live match. It copies the clock,
 * points, allowances and phase, then asks the teams, the ball and the court for the rest. The stop
 * flag is read once at the start and steers three things: the lead-in timer shown, the stop event
 * text and the player lists. The lists are gathered only when play is stopped for a lineup event;
 * in other steps their old entries remain and side 1's count drops to zero.
 */
#include "generated/default/snapshots/play_state_summary.h"

#include "generated/default/app/shared_record_block.h"
#include "generated/default/match/court_geometry.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_record.h"
#include "generated/default/match/stop_event_names.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_summary.h"
#include "generated/default/snapshots/summary_calls.h"
#include "generated/default/title_data.h"
#include "runtime/memory/guest_text.h"

namespace title {
namespace {

using data_origin::C;

constexpr uint32_t kScoringZoneValue = 0x846C1090;
constexpr TitleDatum kPlayStateSummaryData[] = {
    DatumF32("play state summary: scoring-zone value", kScoringZoneValue, 1.0f, C),
};
TITLE_DATA_TABLE(kPlayStateSummaryData);

constexpr int32_t kSummaryListLength = 5;
constexpr int32_t kSideOneRecordBase = 10;

// Compares contents, not addresses, against both lineup names, reading with a limit of 64. A zero
// address is turned away before the read.
bool SummaryNamesLineupEvent(uint32_t text) {
    if (text == 0) return false;
    const std::string name = tern::memory::ReadGuestString(text, 64);
    return name == tern::memory::ReadGuestString(kLineupEventName, 64) ||
           name == tern::memory::ReadGuestString(kLineupEventNameForward, 64);
}

// Gives 1.0 only if a session, a ball and a holder exist, the holder's word88 is nonzero and the
// ball's spot classifies as nonzero. A failed check ends the search with 0.0.
float SummaryScoringZoneValue(Guest& g) {
    const uint32_t session = Load32(kTitleAppMatchSession);
    if (session == 0) return 0.0f;
    const GuestPtr<Ball> ball(GuestPtr<MatchSession>(session)->ball);
    if (ball.address() == 0) return 0.0f;
    const GuestPtr<Player> holder(GetBallHolder(g, ball));
    if (holder.address() == 0 || holder->word88 == 0) return 0.0f;
    if (ClassifyCourtPoint(g, SpotPtr(ball->position_record)) == 0) return 0.0f;
    return LoadF32(kScoringZoneValue);
}

// A missing record yields 0 instead of being read.
int32_t SummaryRosterWord(Guest& g, int32_t record_index) {
    const uint32_t record = GetSharedRecord64(g, record_index);
    return record != 0 ? int32_t(Load32(record)) : 0;
}

void FillSummaryLists(Guest& g, uint32_t match, int32_t side, be<int32_t> (&lists)[2][5], int32_t count) {
    // Side 1's records start at 10, so its entry word 3 looks up record 13, while side 0 uses
    // record 3.
    const int32_t base = side == 0 ? 0 : kSideOneRecordBase;
    // Writes at most five entries per list, whatever the count; slots beyond it keep their earlier
    // contents.
    for (int32_t i = 0; i < count && i < kSummaryListLength; ++i) {
        lists[0][i] = SummaryRosterWord(g, summary_calls::GetTeamEntryWord(g, match, side, i) + base);
        lists[1][i] = SummaryRosterWord(g, summary_calls::GetTeamPlayerWord(g, match, side, i) + base);
    }
}

}  // namespace

void UpdatePlayStateSummary(Guest& g, GuestPtr<PlayState> play_state) {
    const GuestPtr<Match> match(Load32(kTitleAppMatch));
    PlayStateSummary& summary = play_state->summary;
    const bool stopped = summary_calls::IsPlayStopped(g, match.address()) != 0;

    // Shows 0.0 while play is stopped, although the play state's own timer is left as it is.
    summary.lead_in_timer = stopped ? 0.0f : float(play_state->lead_in_timer);
    summary.clock = play_state->clock;
    summary.points[0] = play_state->points[0];
    summary.points[1] = play_state->points[1];
    summary.allowance[0] = play_state->stoppage_allowance[0];
    summary.allowance[1] = play_state->stoppage_allowance[1];
    summary.play_stopped = stopped ? 1 : 0;
    // Without a stop the last text stays in place, so play_stopped tells whether it is current.
    if (stopped) summary.stop_event = summary_calls::GetCurrentEventText(g);

    for (int32_t side = 0; side < 2; ++side) {
        const uint32_t team = GetMatchTeam(g, match, side);
        summary.team_words[side] = GetTeamSummaryWord(g, GuestPtr<Team>(team));
        summary.team_bytes[side] = uint8_t(summary_calls::GetTeamPlayStateField(g, team));
    }
    summary.phase = play_state->phase;
    summary.side_change_value = GetFloat168(g, match);
    summary.scoring_zone_value = SummaryScoringZoneValue(g);
    summary.side_levels[0] = summary_calls::GetFirstSideLevel(g, match.address());
    summary.side_levels[1] = summary_calls::GetSecondSideLevel(g, match.address());

    // Relies on stop_event having been refreshed above in this same call.
    if (stopped && SummaryNamesLineupEvent(summary.stop_event)) {
        const int32_t count0 = summary_calls::GetSideListCount(g, match.address(), 0);
        FillSummaryLists(g, match.address(), 0, summary.side0_lists, count0);
        const int32_t count1 = summary_calls::GetSideListCount(g, match.address(), 1);
        summary.side1_list_count = count1;
        FillSummaryLists(g, match.address(), 1, summary.side1_lists, count1);
    } else {
        summary.side1_list_count = 0;
    }

    // The driver's own state, written last.
    summary.step_lead = GetStepDelta(g, match);
    summary.step_lead_bound = GetPredictionAllowance(g, match);
}
TITLE_FUNCTION(0x8209f1d8, UpdatePlayStateSummary);

}  // namespace title
