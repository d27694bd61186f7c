/*
 * Turns a stop in play into the restart that follows it. A stop settles who has possession,
 * releases the ball and resets the players where needed, then passes a restart kind, side and spot
 * to SetRestartSetup. Attempt awards first write attempts_left and attempt_kind on the match and
 * go through RestartByTeamPosition, which takes the kind from the player in attempt_slot. The
 * other restarts build their spot in the match's own candidate field. The side is read from
 * possession, so a change of possession has to come before that read.
 */
#include "generated/default/match/play_stops.h"

#include <cstddef>

#include "generated/default/core/assert.h"
#include "generated/default/match/court_geometry.h"
#include "generated/default/match/lineups.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/match_events.h"
#include "generated/default/match/possession.h"
#include "generated/default/match/possession_calls.h"
#include "generated/default/match/possession_data.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

using namespace possession_data;

constexpr int32_t kStopEndLineRestart = 1;
constexpr int32_t kStopSidelineRestart = 2;
constexpr int32_t kStopFirstAttemptRestart = 3;
// Positions run from 0 to 4, so the attempt formations take the restart kinds 3 to 7, directly
// after the end line and sideline kinds.
constexpr int32_t kStopTeamPositions = 5;

// Gives the guest address of the field inside the match, so whatever is written through the
// pointer lands in the match record itself.
SpotPtr StopCandidateSpot(GuestPtr<Match> match) {
    return SpotPtr(match.address() + uint32_t(offsetof(Match, restart_spot_candidate)));
}

GuestPtr<Team> StopTeamOfSide(GuestPtr<Match> match, int32_t side) {
    return GuestPtr<Team>(side == 0 ? match->team0 : match->team1);
}

// The restart kind of the attempt formation: one per team position of the
// player in the attempt slot.
int32_t PositionRestartKind(Guest& g, GuestPtr<Match> match) {
    const int32_t slot_index = match->attempt_slot;
    uint32_t player = 0;
    // The index is checked before it scales into the table of 4-byte guest pointers, where slot 7
    // is read 28 bytes in. An index out of range, an empty table entry and a slot without a player
    // all leave player at 0 and share the one report below.
    if (slot_index >= 0 && slot_index < kPlayerSlotCount) {
        const GuestPtr<PlayerSlot> slot(Load32(kTitleAppSlotPointers + 4 * uint32_t(slot_index)));
        if (slot) player = slot->player;
    }
    if (player == 0) {
        AssertMsgValue(g, 0, kNoAttemptPlayerMessage, slot_index);
        return kStopFirstAttemptRestart;
    }
    const int32_t position = GuestPtr<Player>(player)->team_position;
    // The unsigned comparison rejects both ends at once: a position of -1 becomes a huge value and
    // fails just as 5 does. A rejected position still yields a usable kind, the first attempt
    // formation.
    if (uint32_t(position) >= uint32_t(kStopTeamPositions)) {
        AssertMsgValue(g, 0, kTeamPositionMessage, position);
        return kStopFirstAttemptRestart;
    }
    // Position 0 gives kind 3 and position 4 gives kind 7.
    return kStopFirstAttemptRestart + position;
}

void ReleaseBallAndResetPlayers(Guest& g, GuestPtr<Match> match) {
    match_event_calls::ReleaseBall(g, RunningMatchBall().address());
    match_event_calls::ResetTeamPlayers(g, match->team0);
    match_event_calls::ResetTeamPlayers(g, match->team1);
}

bool AttackingBelowRest(GuestPtr<Match> match) {
    return float(match->attack_direction) < LoadF32(match_data::kTimerRest);
}

// Holds the choice in host floats, so ChooseResumeRestart can replace it several times before
// anything is written to the match.
struct ResumeSpot {
    int32_t kind;
    float spot[3];
};

// Play resumes from the +y sideline level with the attacked end.
ResumeSpot LateGameSpot(GuestPtr<Match> match, float height) {
    // The x follows the sign of the attack direction, so the spot moves to the other end when the
    // direction flips. The height is the caller's.
    return {kStopSidelineRestart,
            {LoadF32(kLateSpotX) * float(match->attack_direction), LoadF32(match_data::kSidelinePositive),
             height}};
}

// Play resumes from the sideline nearer the ball, level with it.
ResumeSpot BallSidelineSpot() {
    const GuestPtr<be<float>> ball(RunningMatchBall()->position_record);
    const float y = ball[1];
    // Negating the >= test, instead of writing <, puts a y that is not a number on the below side.
    const bool below_or_nan = !(y >= LoadF32(match_data::kTimerRest));
    const float sign = LoadF32(below_or_nan ? match_data::kSideSignBelow : match_data::kSideSignNotBelow);
    // Only the sign of the loaded value matters here, and zero picks the positive sideline.
    const float sideline =
        LoadF32(sign >= 0.0f ? match_data::kSidelinePositive : match_data::kSidelineNegative);
    return {kStopSidelineRestart, {float(ball[0]), sideline, float(ball[2])}};
}

}  // namespace

int32_t LastPlayerSide(Guest& g, GuestPtr<Match> match) {
    const uint32_t player = match_event_calls::GetPlayerAt12(g, RunningMatchBall().address());
    // GetPlayerTeam is called only for a real player; a missing player and a player without a team
    // both end in the fallback below.
    const uint32_t team = player != 0 ? possession_calls::GetPlayerTeam(g, player) : 0;
    if (team == 0) {
        // Reading the team of no player would read low guest memory; the side
        // in possession is the one the stop belongs to.
        AssertMsgValue(g, 0, kNoLastPlayerMessage);
        return RestartSideInPossession(g, match);
    }
    return GuestPtr<Team>(team)->side;
}

// attempt_slot must already name the player who takes the attempts, because the restart kind is
// looked up through it. CallFoul sets the slot before it comes here.
void RestartByTeamPosition(Guest& g, GuestPtr<Match> match, int32_t side) {
    match_calls::GiveTeamPossession(g, StopTeamOfSide(match, side).address());
    const int32_t kind = PositionRestartKind(g, match);
    StackBuffer spot_buffer(g, 16);
    const SpotPtr spot = spot_buffer.As<be<float>>();
    for (uint32_t i = 0; i < 3; ++i) spot[i] = LoadF32(match_data::kTimerRest);
    SetRestartSetup(g, match, kind, side, spot);
}
TITLE_FUNCTION(0x820940c8, RestartByTeamPosition);

void AwardSingleAttempt(Guest& g, GuestPtr<Match> match) {
    // The kind and the count are on the match before the restart is set up; attempt_slot is left
    // as it was and must already be right.
    match->attempt_kind = 3;
    match->attempts_left = 1;
    RestartByTeamPosition(g, match, LastPlayerSide(g, match));
}
TITLE_FUNCTION(0x82094190, AwardSingleAttempt);

void AwardAttemptsByShotValue(Guest& g, GuestPtr<Match> match) {
    // Only a value of exactly 2 gives two attempts and kind 4; any other value gives three and
    // kind 5. CallFoul uses the same pairs.
    const bool two_points = int32_t(RunningMatchBall()->value) == 2;
    match->attempts_left = two_points ? 2 : 3;
    match->attempt_kind = two_points ? 4 : 5;
    RestartByTeamPosition(g, match, LastPlayerSide(g, match));
}
TITLE_FUNCTION(0x820941f0, AwardAttemptsByShotValue);

void StopPlayAndAwardSide(Guest& g, GuestPtr<Match> match) {
    ReleaseBallAndResetPlayers(g, match);
    // The event depends on the attack direction, read before RestartByTeamPosition gives
    // possession to a side.
    PostMatchEvent(g, match, AttackingBelowRest(match) ? kAwardEventBelow : kAwardEventOtherwise, 1, -1, -1);
    match->stop_timer_resets_pass = 1;
    match->stop_timer = LoadF32(kAwardStopTimer);
    RestartByTeamPosition(g, match, LastPlayerSide(g, match));
}
TITLE_FUNCTION(0x82094278, StopPlayAndAwardSide);

void StopPlayAndAwardSideThenAdvance(Guest& g, GuestPtr<Match> match) {
    ReleaseBallAndResetPlayers(g, match);
    PostMatchEvent(g, match, AttackingBelowRest(match) ? kAdvanceEventBelow : kAdvanceEventOtherwise, 1, -1,
                   -1);
    RestartByTeamPosition(g, match, LastPlayerSide(g, match));
    // Written after the restart is set up, so these values stand whatever the set-up does to the
    // timer. StopPlayAndAwardSide writes its own pair before that step.
    match->stop_timer_resets_pass = 0;
    match->stop_timer = LoadF32(match_data::kFloatOne);
}
TITLE_FUNCTION(0x82094340, StopPlayAndAwardSideThenAdvance);

void RestartFromSideline(Guest& g, GuestPtr<Match> match) {
    const SpotPtr candidate = StopCandidateSpot(match);
    // SidelineSpot gets the candidate field as its output, and the same field is then handed on as
    // the restart spot. Possession must be settled before the call, since it decides the side.
    SidelineSpot(g, candidate, match, 1);
    SetRestartSetup(g, match, kStopSidelineRestart, RestartSideInPossession(g, match), candidate);
}
TITLE_FUNCTION(0x82094040, RestartFromSideline);

// Codes 0 and 1 advance the play state with 6, and codes 2 to 8 with 7 to 13 in order. An unknown
// code is reported and then still restarts from the sideline at the candidate spot as it stands,
// with 6 and no change of possession.
void StopPlayForViolation(Guest& g, GuestPtr<Match> match, int32_t code) {
    const SpotPtr candidate = StopCandidateSpot(match);
    const float rest = LoadF32(match_data::kTimerRest);
    const float sideline_negative = LoadF32(match_data::kSidelineNegative);
    int32_t kind = kStopSidelineRestart;
    int32_t play_state_code = 6;
    switch (code) {
        case 0:
        case 1:
            // For these two codes possession stays put when the play state's byte is set;
            // otherwise it passes and the possession clock goes back to full.
            if (!possession_calls::GetByte69(g, match->play_state)) ChangePossession(g, match, 0, 1);
            if (code == 0) {
                SidelineSpot(g, candidate, match, 0);
            } else {
                kind = kStopEndLineRestart;
                EndLineSpot(g, candidate, match, 1);
            }
            break;
        case 2: {
            // The kind comes from where the last restart left the spot, not from the ball.
            const float y = candidate[1];
            // A y strictly between the sidelines means the end line; one on or beyond a sideline
            // means the sideline.
            kind = sideline_negative < y && y < LoadF32(match_data::kSidelinePositive) ? kStopEndLineRestart
                                                                                       : kStopSidelineRestart;
            ReleaseBallAndResetPlayers(g, match);
            ChangePossession(g, match, 0, 1);
            play_state_code = 7;
            break;
        }
        case 3:
            ChangePossession(g, match, 0, 1);
            // ChangePossession has already flipped attack_direction, so x is worked out from the
            // new attackers' direction; computing it earlier would give the other end. The
            // candidate's height is left as it was.
            candidate[0] = -(LoadF32(kBackSpotX) * float(match->attack_direction));
            candidate[1] = sideline_negative;
            play_state_code = 8;
            break;
        case 4:
        case 5:
            ChangePossession(g, match, 0, 1);
            candidate[0] = rest;
            candidate[1] = sideline_negative;
            play_state_code = code == 4 ? 9 : 10;
            break;
        case 6:
        case 7:
        case 8:
            // Code 8 passes possession but lets the possession clock keep its value; codes 6 and 7
            // put it back to full.
            ChangePossession(g, match, 0, code == 8 ? 0 : 1);
            SidelineSpot(g, candidate, match, 1);
            // Code 6 gives 11 and code 8 gives 13.
            play_state_code = 5 + code;
            break;
        default:
            AssertMsgValue(g, 0, kViolationCodeMessage, code);
            break;
    }
    possession_calls::FireMatchCue07(g);
    // Read after the switch, so a change of possession made there already counts and the new side
    // restarts.
    const int32_t side = RestartSideInPossession(g, match);
    ReleaseBallAndResetPlayers(g, match);
    SetRestartSetup(g, match, kind, side, candidate);
    possession_calls::AdvancePlayState(g, match->play_state, play_state_code);
}
TITLE_FUNCTION(0x82094508, StopPlayForViolation);

void ChooseResumeRestart(Guest& g, GuestPtr<Match> match, GuestPtr<Team> team) {
    const float rest = LoadF32(match_data::kTimerRest);
    ResumeSpot choice{kStopSidelineRestart, {rest, rest, rest}};
    if (!team)
        choice = {match->restart_kind,
                  {match->restart_spot[0], match->restart_spot[1], match->restart_spot[2]}};
    ResetRosterRecordFloats(g, match);
    possession_calls::FireMatchCue07(g);

    // Pending attempts outrank every other choice. Only the kind is replaced: the spot stays at
    // the rest values, or at the last restart's spot when no team was given.
    if (int32_t(match->attempts_left) > 0) {
        choice.kind = PositionRestartKind(g, match);
    } else if (team) {
        const uint32_t play_state = match->play_state;
        const bool late = IsLateInGame(g, play_state);
        const bool holds = possession_calls::HasPossession(g, team.address());
        if (possession_calls::GetByte68(g, play_state)) {
            // The last restart is repeated unless the team holds the ball late in the game after
            // an end line restart; then it moves to the late-game sideline spot.
            if (holds && int32_t(match->restart_kind) == kStopEndLineRestart && late) {
                choice = LateGameSpot(match, choice.spot[2]);
            } else {
                choice = {match->restart_kind,
                          {match->restart_spot[0], match->restart_spot[1], match->restart_spot[2]}};
            }
        } else if (holds && match->possession_change_cued != 0 &&
                   float(match->since_possession_change) < LoadF32(match_data::kFloatOne) && late) {
            choice = LateGameSpot(match, choice.spot[2]);
        } else {
            choice = BallSidelineSpot();
        }
    }

    const SpotPtr candidate = StopCandidateSpot(match);
    for (uint32_t i = 0; i < 3; ++i) candidate[i] = choice.spot[i];
    ReleaseBallAndResetPlayers(g, match);
    SetRestartSetup(g, match, choice.kind, RestartSideInPossession(g, match), candidate);
}
TITLE_FUNCTION(0x82093d50, ChooseResumeRestart);

}  // namespace title
