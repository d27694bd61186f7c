/*
 * Moves possession between the teams and keeps what hangs on it in step: the attack directions,
 * the possession clock and whether that clock is shown. ChangePossession is the centre of this,
 * and it must run before code that reads the attack direction or the restart side. CallFoul builds
 * on it, choosing attempts or a sideline restart and handing over to the play stop functions,
 * which themselves call back into ChangePossession. The late-game tests read the flag and timer
 * that a change of possession leaves on the match.
 */
#include "generated/default/match/possession.h"

#include <string>

#include "generated/default/core/assert.h"
#include "generated/default/match/court_geometry.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/match_log.h"
#include "generated/default/match/play_stops.h"
#include "generated/default/match/possession_calls.h"
#include "generated/default/match/possession_data.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

using namespace possession_data;

constexpr int32_t kPossessionLivePhase = 3;
// Periods count from 0, so 3 is the fourth period.
constexpr int32_t kPossessionLatePeriod = 3;
// Compared with the match's restart_kind, so it has to stay equal to the end line kind used by the
// play stops.
constexpr int32_t kPossessionEndLineRestart = 1;

// 1 when the clock value fits in the period time left; a value that is not a
// number shows the clock.
uint32_t PossessionClockShown(float clock, float time_left) { return clock > time_left ? 0 : 1; }

// The play state the late-game tests read: the running match's, or the given
// match's while none is entered in the application.
uint32_t LateTestPlayState(uint32_t given_match) {
    const uint32_t current = Load32(kTitleAppMatch);
    return GuestPtr<Match>(current != 0 ? current : given_match)->play_state;
}

// What a call leads to, for the match's log.
std::string FoulOutcome(int32_t kind, int32_t attempts) {
    // CallFoul does not write attempts_left for kinds 1 and 2, so the count may belong to an
    // earlier call and is worded only for the other kinds.
    if (kind == 1) return "attempts follow the shot in flight";
    if (kind == 2) return "the ball in from the sideline";
    return std::to_string(attempts) + " attempts";
}

}  // namespace

GuestPtr<Ball> RunningMatchBall() {
    // The session is looked up afresh on each call and its ball is read straight away, so a
    // session must be entered in the application.
    const GuestPtr<MatchSession> session(Load32(kTitleAppMatchSession));
    return GuestPtr<Ball>(session->ball);
}

int32_t RestartSideInPossession(Guest& g, GuestPtr<Match> match) {
    // When neither team holds possession this still names side 1, whereas GetPossessionSide gives
    // -1.
    return possession_calls::HasPossession(g, match->team0) ? 0 : 1;
}

bool IsLateInGame(Guest& g, uint32_t play_state) {
    const int32_t period = GuestPtr<PlayState>(play_state)->period;
    // Periods after the fourth count as late however much time is left. In the fourth, time left
    // exactly at the threshold is not yet late.
    if (period > kPossessionLatePeriod) return true;
    return period == kPossessionLatePeriod &&
           possession_calls::GetTimedValue(g, play_state) < LoadF32(kLateClock);
}

void ChangePossession(Guest& g, GuestPtr<Match> match, uint32_t cue, uint32_t reset) {
    // Only the low byte counts, so a value of 0x100 is the same as 0.
    const bool cued = uint8_t(cue) != 0;
    if (cued) possession_calls::FireLiveCue4(g);
    // This flag and the timer below let the late-game tests recognise a recent change. A change
    // without a cue clears the flag and so hides itself from them.
    match->possession_change_cued = cued ? 1 : 0;
    match->since_possession_change = LoadF32(match_data::kTimerRest);
    // Finds the holder before the hand-over. If team 0 does not hold possession, team 1 is taken
    // as the holder without a test.
    const uint32_t team =
        possession_calls::HasPossession(g, match->team0) ? uint32_t(match->team0) : uint32_t(match->team1);
    possession_calls::GivePossessionToOpponent(g, team);
    // team is the side that just lost the ball, so the log names the other one.
    LogMatchMoment(match, std::string("possession changes: side ") + (team == match->team0 ? "1" : "0") +
                              " has the ball");
    match->possession_clock_running = 0;
    const float flip = LoadF32(match_data::kFlipFactor);
    match->attack_direction = float(match->attack_direction) * flip;
    match->defend_direction = float(match->defend_direction) * flip;
    const float full = LoadF32(kClockFull);
    if (uint8_t(reset) != 0) match->possession_clock = full;
    const float time_left = possession_calls::GetTimedValue(g, match->play_state);
    match->possession_clock_shown = uint8_t(PossessionClockShown(full, time_left));
    possession_calls::UpdatePresentationFromMatch(g, match->possession_clock_shown, match->possession_clock);
}
TITLE_FUNCTION(0x82090f08, ChangePossession);

// Passes possession with no cue and without putting the possession clock back to full.
void ChangePossessionQuiet(Guest& g, GuestPtr<Match> match) { ChangePossession(g, match, 0, 0); }
TITLE_FUNCTION(0x82092f38, ChangePossessionQuiet);

void UpdatePlayerTarget(Guest& g, GuestPtr<Match> match, GuestPtr<Player> player, uint32_t cue) {
    // Possession is settled before the ball is handed over at the end. The steps in between,
    // including clearing front_court_reached, also run when the team already had possession.
    if (!possession_calls::HasPossession(g, player->team)) ChangePossession(g, match, cue, 1);
    possession_calls::SetTeamWord16To8(g, match->team0);
    possession_calls::SetTeamWord16To8(g, match->team1);
    match->front_court_reached = 0;
    possession_calls::GiveBallToPlayer(g, RunningMatchBall().address(), player.address());
}
TITLE_FUNCTION(0x820910e0, UpdatePlayerTarget);

// Starts the possession clock again in full, leaving possession and both directions alone.
void OnCourtSideChanged(Guest& g, GuestPtr<Match> match) {
    const float full = LoadF32(kClockFull);
    match->possession_clock = full;
    const float time_left = possession_calls::GetTimedValue(g, match->play_state);
    match->possession_clock_shown = uint8_t(PossessionClockShown(full, time_left));
    possession_calls::UpdatePresentationFromMatch(g, match->possession_clock_shown, full);
}
TITLE_FUNCTION(0x820911c0, OnCourtSideChanged);

void CallFoul(Guest& g, GuestPtr<Match> match, GuestPtr<Player> fouler, GuestPtr<Player> fouled,
              uint32_t flag) {
    possession_calls::FireMatchCue07(g);
    possession_calls::FireFoulCue(g);
    possession_calls::AddPlayerFoul(g, fouler.address());

    // Reads the player's state anew at each call: the first use comes before the shot is released
    // and the teams are reset, the second after.
    const auto is_shooting = [&] {
        return possession_calls::IsPlayerStateTimerPositive(g, fouled.address()) ||
               possession_calls::IsControllerState11(g, fouled.address());
    };
    // Has to come before ReleaseBall below, while the fouled player still has the ball to shoot.
    if (fouled->holds_ball != 0 && is_shooting())
        possession_calls::ReleaseShotFixedTiming(g, fouled.address());

    // RestartByTeamPosition finds the restart kind through this slot, so it is set before any of
    // the branches below.
    match->attempt_slot = int32_t(fouled->slot_index);
    const int32_t side = GuestPtr<Team>(fouled->team)->side;

    const GuestPtr<Ball> ball = RunningMatchBall();
    match_event_calls::ReleaseBall(g, ball.address());
    match_event_calls::ResetTeamPlayers(g, match->team0);
    match_event_calls::ResetTeamPlayers(g, match->team1);

    // The foul is offensive when the fouler's team holds possession. The change flips
    // attack_direction and refills the clock, so the court test and the restart side below work
    // for the new attackers. The flag keeps the answer from before the change.
    const bool offensive = possession_calls::HasPossession(g, fouler->team);
    if (offensive) ChangePossession(g, match, 0, 1);

    // In the front court the clock keeps what it has, but never less than the
    // minimum; anywhere else it starts again in full.
    const float ball_x = LoadF32(ball->position_record);
    // Positive when the ball is on the half being attacked: an x of -5 with direction -1 gives 5.
    const float toward_basket = ball_x * float(match->attack_direction);
    bool clock_changed = true;
    float clock = 0.0f;
    if (toward_basket > LoadF32(match_data::kTimerRest)) {
        const float minimum = LoadF32(kClockFrontCourtMinimum);
        // A clock exactly at the minimum is left as it is.
        if (float(match->possession_clock) < minimum) {
            clock = minimum;
        } else {
            clock_changed = false;
        }
    } else {
        clock = LoadF32(kClockFull);
    }
    // When the clock keeps its value, the shown flag and the presentation are left alone too.
    if (clock_changed) {
        const float time_left = possession_calls::GetTimedValue(g, match->play_state);
        match->possession_clock_shown = uint8_t(PossessionClockShown(clock, time_left));
        match->possession_clock = clock;
        possession_calls::UpdatePresentationFromMatch(g, match->possession_clock_shown, clock);
    }

    // The order of these tests decides the call. A shot in flight comes first and only marks the
    // kind: no restart is set up here and attempts_left stays untouched.
    if (ball->in_flight != 0 && !offensive) {
        match->attempt_kind = 1;
    } else if (is_shooting()) {
        // The player's position points at its slot state, which is read here as a court point. A
        // nonzero class gives two attempts with kind 4, zero gives three with kind 5.
        const SpotPtr position(fouled->position);
        const bool inside = ClassifyCourtPoint(g, position) != 0;
        match->attempt_kind = inside ? 4 : 5;
        match->attempts_left = inside ? 2 : 3;
        RestartByTeamPosition(g, match, side);
    } else if (offensive) {
        // Possession has already passed to the fouled side, so the sideline restart goes to that
        // side.
        match->attempt_kind = 2;
        RestartFromSideline(g, match);
    } else if (possession_calls::IsTeamInFoulPenalty(g, fouler->team) != 0) {
        // The fouled player was not shooting, but the fouler's team is in the penalty, so two
        // attempts follow instead of a sideline restart.
        match->attempt_kind = 4;
        match->attempts_left = 2;
        RestartByTeamPosition(g, match, side);
    } else {
        match->attempt_kind = 2;
        RestartFromSideline(g, match);
    }

    // Logged after the branches, because they set the kind and the count it reports.
    LogMatchMoment(match, "foul on side " + std::to_string(side) + " (slot " +
                              std::to_string(int32_t(fouled->slot_index)) +
                              "): " + FoulOutcome(match->attempt_kind, match->attempts_left));
    possession_calls::AdvancePlayState(g, match->play_state, uint8_t(flag) != 0 ? 2 : 1);
    // The direction comes from the fouler, while the turn is started on the fouled player.
    const int32_t sector = possession_calls::GetPlayerFacingSector(g, fouler.address());
    possession_calls::StartPlayerTurn(g, fouled.address(), sector, uint8_t(flag));
}
TITLE_FUNCTION(0x82095520, CallFoul);

void ConsumeAttempt(Guest& g, GuestPtr<Match> match) {
    const int32_t left = match->attempts_left;
    // The count itself is the condition, so a call with 0 left is reported. Otherwise 2 becomes 1,
    // and ChooseResumeRestart sees attempts pending as long as the count is above 0.
    AssertMsgValue(g, uint32_t(left), kNoAttemptMessage);
    match->attempts_left = left - 1;
    LogMatchMoment(match, "attempt taken, " + std::to_string(left - 1) + " left");
}
TITLE_FUNCTION(0x82090538, ConsumeAttempt);

uint32_t GetPossessingTeam(Guest& g, GuestPtr<Match> match) {
    if (possession_calls::HasPossession(g, match->team0)) return match->team0;
    if (possession_calls::HasPossession(g, match->team1)) return match->team1;
    return 0;
}
TITLE_FUNCTION(0x82090228, GetPossessingTeam);

int32_t GetPossessionSide(Guest& g, GuestPtr<Match> match) {
    if (possession_calls::HasPossession(g, match->team0)) return 0;
    if (possession_calls::HasPossession(g, match->team1)) return 1;
    return -1;
}
TITLE_FUNCTION(0x82090288, GetPossessionSide);

uint32_t IsLateGamePossession(Guest& g, GuestPtr<Match> match, GuestPtr<Team> team) {
    if (!possession_calls::HasPossession(g, team.address())) return 0;
    const uint32_t play_state = LateTestPlayState(match.address());
    // First case: the team with the ball is restarting from the end line late in the game.
    if (int32_t(GuestPtr<PlayState>(play_state)->phase) == kPossessionLivePhase &&
        int32_t(match->restart_kind) == kPossessionEndLineRestart && IsLateInGame(g, play_state))
        return 1;
    const float since = match->since_possession_change;
    // Second case: a cued change of possession whose age lies strictly between the two limits.
    if (match->possession_change_cued != 0 && LoadF32(kRecentChangeFloor) < since &&
        since < LoadF32(match_data::kFloatOne) && IsLateInGame(g, play_state))
        return 1;
    return 0;
}
TITLE_FUNCTION(0x82092e28, IsLateGamePossession);

uint32_t IsTrailingLateInGame(Guest& g, uint32_t, GuestPtr<Team> team) {
    const uint32_t play_state = LateTestPlayState(team->match);
    const int32_t side = team->side;
    const int32_t other = GuestPtr<Team>(team->opponent)->side;
    // The opponent's value must be strictly greater, so a tie is not trailing.
    if (!(possession_calls::GetSideRecord(g, play_state, other) >
          possession_calls::GetSideRecord(g, play_state, side)))
        return 0;
    // Unlike IsLateInGame, periods after the fourth must also be below the time threshold: period
    // 4 with plenty of time left gives 0 here but counts as late there.
    if (int32_t(GuestPtr<PlayState>(play_state)->period) < kPossessionLatePeriod) return 0;
    return possession_calls::GetTimedValue(g, play_state) < LoadF32(kLateClock) ? 1 : 0;
}
TITLE_FUNCTION(0x82092520, IsTrailingLateInGame);

}  // namespace title
