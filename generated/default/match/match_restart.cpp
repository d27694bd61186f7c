#include "generated/default/match/match_restart.h"

#include <cstddef>

#include "generated/default/core/assert.h"
#include "generated/default/match/court_geometry.h"
#include "generated/default/match/lineups.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/match_events.h"
#include "generated/default/match/match_setup.h"
#include "generated/default/match/possession.h"
#include "generated/default/match/possession_calls.h"
#include "generated/default/match/rule_calls.h"
#include "generated/default/match/rule_check_data.h"

namespace title {
namespace {

constexpr int32_t kCentreRestartKind = 0;
constexpr int32_t kEndLineRestartKind = 1;
// The opening events' first value, by opening side.
constexpr int32_t kSide0OpeningValue = 2;
constexpr int32_t kSide1OpeningValue = 12;
// From this period on the sides attack the other baskets.
constexpr int32_t kSwappedEndsPeriod = 2;

uint32_t TeamOfSide(GuestPtr<Match> match, int32_t side) { return side == 0 ? match->team0 : match->team1; }

// Posts the restart event and arms the HUD timer from the event sink's delay.
void PostRestartEvent(Guest& g, GuestPtr<Match> match) {
    PostMatchEvent(g, match, rule_check_data::kRestartEvent, 0, -1, -1);
    match->hud_timer_armed = 1;
    const uint32_t sink = Load32(kMatchEventSinkPointer);
    Assert(g, sink != 0 ? 1 : 0);
    // Without a sink there is no event to link a delay to: the default the
    // sink gives without a current event, rather than a read of low memory.
    const float delay =
        sink != 0 ? rule_calls::GetLinkedFloatOrDefault(g, sink) : LoadF32(match_data::kFloatZero);
    match->hud_timer = delay - LoadF32(rule_check_data::kHudLead);
}

// Both teams take their places around the centre; no side restarts.
void PlaceTeamsAtCentre(Guest& g, GuestPtr<Match> match) {
    const float rest = LoadF32(match_data::kTimerRest);
    StackBuffer spot_buffer(g, 16);
    const SpotPtr spot = spot_buffer.As<be<float>>();
    for (uint32_t i = 0; i < 3; ++i) spot[i] = rest;
    match_calls::ComputeTeamPositions(g, match->team0, kCentreRestartKind, 0, spot.address());
    match_calls::ComputeTeamPositions(g, match->team1, kCentreRestartKind, 0, spot.address());
    match->restart_kind = kCentreRestartKind;
    match->restart_side = -1;
    for (uint32_t i = 0; i < 3; ++i) match->restart_spot[i] = rest;
}

// Side 0 attacks toward one before the ends swap, side 1 the other way.
float SideDirection(int32_t side, int32_t period) {
    const bool toward_one = (side == 0) == (period < kSwappedEndsPeriod);
    return LoadF32(toward_one ? match_data::kFloatOne : match_data::kFlipFactor);
}

}  // namespace

void RestartMatch(Guest& g, GuestPtr<Match> match) {
    const float rest = LoadF32(match_data::kTimerRest);
    match->next_self_check_step = 99;
    match->byte24 = 0;
    match->resimulating = 0;
    match->first_checkpoint = 1;
    match->step_balance = rest;
    match->elapsed_time = rest;
    match->clock_reset_pending = 1;
    match->predicting = 0;
    match->step_index = 0;
    match->first_unconfirmed_step = 0;
    match->play_stopped = 0;

    ClearPendingScoreState(match, rest);

    for (uint32_t i = 0; i < 5; ++i) {
        match->incoming0[i] = 0;
        match->incoming1[i] = 0;
        match->outgoing0[i] = 0;
        match->outgoing1[i] = 0;
    }
    match->lineup_change_count0 = 0;
    match->lineup_change_count1 = 0;

    PostRestartEvent(g, match);

    match->selected_slot = -1;
    match->selected_pad = -1;
    match->stop_side = -1;
    match->stop_value = -1;
    match->possession_clock = LoadF32(possession_data::kClockFull);
    match->momentum = rest;
    match->momentum_hold_timer = rest;
    match->since_possession_change = rest;
    match->stop_reason = 0;
    match->front_court_reached = 0;
    match->possession_clock_running = 0;
    match->selection_active = 0;
    match->possession_change_cued = 0;
    PlaceTeamsAtCentre(g, match);

    rule_calls::ResetPresentationOnRestart(g);

    match->overlay_timer = rest;
    match->allowance_lower_timer = rest;
    match->back_half_timer = rest;
    match->last_event_code = 0;
    match->step_gate = 0;
    match->overlay_timer_armed = 0;
    match->attempts_left = 0;

    match->live_step = 1;
    match->allowance_raise_timer = LoadF32(match_data::kAllowanceRaiseStart);
    match->waiting_for_peer = 0;
    match->prediction_allowance = 1;
    match->pad_button_flags[0] = 0;
    match->pad_button_flags[1] = 0;
}
TITLE_FUNCTION(0x82093568, RestartMatch);

void ResetPlayersForRestart(Guest& g, GuestPtr<Match> match) {
    PostRestartEvent(g, match);
    PlaceTeamsAtCentre(g, match);
    const uint32_t ball = RunningMatchBall().address();
    match_calls::ResetBall(g, ball);
    match_event_calls::ReleaseBall(g, ball);
    match_event_calls::ResetTeamPlayers(g, match->team0);
    match_event_calls::ResetTeamPlayers(g, match->team1);
    possession_calls::SetTeamWord16To8(g, match->team0);
    possession_calls::SetTeamWord16To8(g, match->team1);
}
TITLE_FUNCTION(0x82093448, ResetPlayersForRestart);

void StartOpeningPossession(Guest& g, GuestPtr<Match> match) {
    // Any nonzero opening side is side 1, for the event and the team alike:
    // an index past 1 would take the play state for a team.
    const int32_t side = int32_t(match->opening_side) != 0 ? 1 : 0;
    if (side == 1) {
        PostMatchEvent(g, match, rule_check_data::kSide1OpensEvent, 0, kSide1OpeningValue, -1);
    } else {
        PostMatchEvent(g, match, rule_check_data::kSide0OpensEvent, 0, kSide0OpeningValue, -1);
    }
    match->attack_direction = SideDirection(side, 0);
    match->defend_direction = SideDirection(1 - side, 0);
    rule_calls::FireMatchCue01(g);
    match_calls::GiveTeamPossession(g, TeamOfSide(match, side));
}
TITLE_FUNCTION(0x82093768, StartOpeningPossession);

void StartPeriod(Guest& g, GuestPtr<Match> match, int32_t period) {
    match_event_calls::ReleaseBall(g, RunningMatchBall().address());
    match_event_calls::ResetTeamPlayers(g, match->team0);
    match_event_calls::ResetTeamPlayers(g, match->team1);

    // The second and third periods go to the side that did not open.
    const int32_t opener = int32_t(match->opening_side) != 0 ? 1 : 0;
    const int32_t receiver = period == 1 || period == 2 ? 1 - opener : opener;
    match->attack_direction = SideDirection(receiver, period);
    match->defend_direction = SideDirection(1 - receiver, period);

    match_calls::GiveTeamPossession(g, TeamOfSide(match, receiver));
    rule_calls::ResetTeamPeriodCounters(g, match->team0);
    rule_calls::ResetTeamPeriodCounters(g, match->team1);
    ResetRosterRecordFloats(g, match);

    // The end line behind the receiving side.
    const SpotPtr candidate(match.address() + uint32_t(offsetof(Match, restart_spot_candidate)));
    candidate[0] = float(match->defend_direction) * LoadF32(match_data::kEndLinePositive);
    candidate[1] = LoadF32(match_data::kTimerRest);
    candidate[2] = LoadF32(match_data::kTimerRest);
    SetRestartSetup(g, match, kEndLineRestartKind, receiver, candidate);

    match->possession_clock_shown = 1;
    match->overlay_timer_armed = 1;
    match->overlay_timer = LoadF32(rule_check_data::kPeriodOverlayTimer);
}
TITLE_FUNCTION(0x82093c28, StartPeriod);

}  // namespace title
