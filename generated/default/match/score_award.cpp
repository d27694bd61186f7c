/*
 * Turns a finished score delay into points, a restart and a presentation. CompleteScoreDelay
 * settles a pending score through AwardScoreToSide, or fires a cue when none is pending, then
 * places the ball and resets the delay's fields. AwardScoreToSide changes possession first,
 * because the restart spot is worked out from the directions that hold afterwards, then adds the
 * points, sets up the restart and advances the play state. The ball's value and the scorer's
 * movement choose the cues and the momentum code.
 */
#include "generated/default/match/score_award.h"

#include <cstddef>

#include "generated/default/core/assert.h"
#include "generated/default/match/court_geometry.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/momentum.h"
#include "generated/default/match/play_stops.h"
#include "generated/default/match/possession.h"
#include "generated/default/match/possession_calls.h"
#include "generated/default/match/possession_data.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

using namespace possession_data;

constexpr int32_t kScoreRestartKind = 1;
constexpr int32_t kLeadChangePeriod = 3;

// How a score is shown and how it moves momentum.
struct ScorePresentation {
    // Address of the image float, not the float itself; it is loaded when the score is shown.
    uint32_t value;
    int32_t level_change;
    int32_t chance;
    int32_t momentum_code;
};
// Read as 5.0 shown, level change 2, a 70 percent cue chance and momentum code 2.
constexpr ScorePresentation kTwoMoving{kScoreValueMoving, 2, 70, 2};
constexpr ScorePresentation kTwoStill{kScoreValueStill, 1, 20, 0};
constexpr ScorePresentation kOtherValue{kScoreValueOther, 2, 50, 1};

// A two-point basket is shown by how its last player was moving; no last
// player counts as still.
bool ScorerMoving(Guest& g, GuestPtr<Ball> ball) {
    const uint32_t player = match_event_calls::GetPlayerAt12(g, ball.address());
    return player != 0 && possession_calls::IsControllerMoving(g, player);
}

}  // namespace

void CompleteScoreDelay(Guest& g, GuestPtr<Match> match) {
    const GuestPtr<Ball> ball = RunningMatchBall();
    if (match->score_pending != 0) {
        const int32_t side = LastPlayerSide(g, match);
        const uint32_t play_state = match->play_state;
        // Both records must be read before the award, since the lead test compares the score on
        // either side of it. With the other side at 51, going from 50 to 52 takes the lead, and so
        // does going from 51 to 53; going from 52 to 54 does not.
        const int32_t other = possession_calls::GetSideRecord(g, play_state, side == 0 ? 1 : 0);
        const int32_t before = possession_calls::GetSideRecord(g, play_state, side);
        possession_calls::FireShotCue(g, ball.address());
        AwardScoreToSide(g, match, side);
        const int32_t after = possession_calls::GetSideRecord(g, play_state, side);
        if (int32_t(GuestPtr<PlayState>(play_state)->period) >= kLeadChangePeriod && after > other &&
            before <= other)
            possession_calls::QueueSideAchievement(g, side, kLeadTakenAchievement);
    } else {
        possession_calls::FireMatchCueDelegated(g);
    }
    // Cleared on both paths, so the same score cannot be awarded again by the next call.
    match->score_pending = 0;
    const uint32_t spot = match.address() + uint32_t(offsetof(Match, ball_spot_after_score));
    possession_calls::PlaceBallAt(g, ball.address(), spot);
    const float rest = LoadF32(match_data::kTimerRest);
    // PlaceBallAt is given the address of this spot, so the coordinates are reset only after that
    // call.
    for (auto& coordinate : match->ball_spot_after_score) coordinate = rest;
    possession_calls::SetPresentationTeamStat(g, rest);
}
TITLE_FUNCTION(0x82094408, CompleteScoreDelay);

void AwardScoreToSide(Guest& g, GuestPtr<Match> match, int32_t side) {
    const uint32_t play_state = match->play_state;
    bool attempt = false;
    if (!possession_calls::GetByte69(g, play_state)) {
        // A score with attempts left in the restart sequence keeps possession where it is and sets
        // up no new restart. When byte 69 is set, possession also stays, but the restart below is
        // still set up.
        if (int32_t(GuestPtr<PlayState>(play_state)->phase) == kRestartSequencePhase &&
            int32_t(match->attempts_left) > 0) {
            attempt = true;
        } else {
            ChangePossession(g, match, 0, 1);
        }
    }
    const GuestPtr<Ball> ball = RunningMatchBall();
    const int32_t value = ball->value;
    possession_calls::AddSideScore(g, play_state, side, value);
    const GuestPtr<Team> team(side == 0 ? match->team0 : match->team1);
    possession_calls::DrawTeamPlayerRandoms(g, team.address());

    // After the change of possession the defending direction is the scoring
    // side's: the restart is on the end line under the basket just scored on.
    const float rest = LoadF32(match_data::kTimerRest);
    match->restart_spot_candidate[0] = LoadF32(match_data::kEndLinePositive) * float(match->defend_direction);
    match->restart_spot_candidate[1] = rest;
    match->restart_spot_candidate[2] = rest;
    if (!attempt) {
        // The restart goes to the side that did not score: side 0 scoring gives side 1, and any
        // other value gives side 0.
        const SpotPtr candidate(match.address() + uint32_t(offsetof(Match, restart_spot_candidate)));
        SetRestartSetup(g, match, kScoreRestartKind, side == 0 ? 1 : 0, candidate);
    }
    possession_calls::AdvancePlayState(g, play_state, 0);

    // Movement is looked up only for a value of 2. Values such as 1 and 3 share the last entry:
    // 1.5 shown, a 50 percent chance and code 1.
    const ScorePresentation& shown =
        value == 2 ? (ScorerMoving(g, ball) ? kTwoMoving : kTwoStill) : kOtherValue;
    possession_calls::UpdatePresentationFromPlayer(g, LoadF32(shown.value));
    match_event_calls::FireLevelChangeCue(g, shown.level_change, 100, 0);
    possession_calls::FireCueByChance(g, shown.chance, LoadF32(match_data::kFlipFactor));
    // Codes 0 and 1 follow the same rule as the shared momentum update.
    UpdateSideFloats(g, match, team, shown.momentum_code);
}
TITLE_FUNCTION(0x82093978, AwardScoreToSide);

}  // namespace title
