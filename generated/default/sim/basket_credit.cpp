/*
 * Closes a scoring action: turns the ball's slots into roster indices, fires the cues that name
 * shooter, passer and points, and updates the match's side state. ReleaseBallOnCountdown sets the
 * ball's value, releases the ball, runs ScoreBasket quietly and then writes a resting state at the
 * rim. The ball record carries the inputs, so its value and slots must be right before ScoreBasket
 * reads them.
 */
#include "generated/default/sim/basket_credit.h"

#include <cstring>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_accessors.h"
#include "generated/default/sim/player_step_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

namespace psd = player_step_data;

constexpr int32_t kNoPlayer = -1;
constexpr int32_t kThreePoints = 3;
constexpr int32_t kThreePointBasketCue = 6;
constexpr int32_t kBasketCue = 1;
constexpr int32_t kCountdownReleasePhase = 3;
constexpr int32_t kCountdownPoints = 2;
constexpr int32_t kDeadBallSteps = 10;

// The roster index of the player of a slot; -1 for an index outside 0..9 or
// an empty slot, so a stale index never reads past the slot table.
int32_t RosterIndexOfSlot(int32_t slot_index) {
    const GuestPtr<Player> player(PlayerOfSlot(slot_index));
    return player ? int32_t(player->presentation_id) : kNoPlayer;
}

}  // namespace

void ScoreBasket(Guest& g, GuestPtr<Ball> ball, uint32_t quiet) {
    const float hold = float(ball->since_catch) - float(ball->flight_time);
    ball->in_flight = 0;
    const float origin = LoadF32(psd::kFloatOrigin);
    ball->velocity[0] = origin;
    ball->velocity[1] = origin;

    // The passer counts only if since_catch minus flight_time is below kFloatUnit and the slot is
    // not negative; otherwise the cue gets -1.
    int32_t passer = kNoPlayer;
    if (hold < LoadF32(psd::kFloatUnit) && int32_t(ball->passer_slot) >= 0)
        passer = RosterIndexOfSlot(ball->passer_slot);
    const int32_t shooter = RosterIndexOfSlot(ball->last_slot);
    const int32_t points = ball->value;
    sim_calls::FirePlayerMatchCue3(g, shooter, passer, points);
    // Only the low byte of `quiet` is tested. A basket worth 3 picks cue 6, any other value cue 1.
    if (uint8_t(quiet) == 0)
        sim_calls::ChooseAndFireMatchCue(g, points == kThreePoints ? kThreePointBasketCue : kBasketCue);

    const uint32_t match = RunningMatch();
    const GuestPtr<Team> side1(sim_calls::GetMatchTeam(g, match, 1));
    sim_calls::UpdatePlayerSideState(g, match, side1->has_possession != 0 ? 1 : 0);
}
TITLE_FUNCTION(0x8209c488, ScoreBasket);

void ReleaseBallOnCountdown(Guest& g, GuestPtr<Ball> ball, uint32_t check) {
    // Without a running match there is no live play to credit.
    const uint32_t match = RunningMatch();
    if (match == 0) return;
    const GuestPtr<PlayState> play_state(GuestPtr<Match>(match)->play_state);
    if (!play_state || play_state->clock_running == 0 || int32_t(play_state->phase) != kCountdownReleasePhase)
        return;

    // A missing holder starts the dead ball too, not just a holder outside those moves.
    if (uint8_t(check) != 0) {
        const GuestPtr<Player> holder(GetBallHolder(g, ball));
        if (!holder || IsControllerMovingKind123(g, holder) == 0) ball->dead_ball_countdown = kDeadBallSteps;
    }
    // Must come before ScoreBasket, which takes the points from this field.
    ball->value = kCountdownPoints;
    ReleaseBall(g, ball);
    ScoreBasket(g, ball, 1);

    const uint32_t target = ball->motion_record;
    if (target == 0) return;  // a ball without its state record has nothing to show
    // The edits go into a copy of the current state, so fields not set below keep their values
    // when the whole record is copied back.
    StackBuffer image(g, sizeof(BallState));
    CopyCurrentBallState(ball, image.address());
    const GuestPtr<BallState> state = image.As<BallState>();
    const float origin = LoadF32(psd::kFloatOrigin);
    // With the court centred at 0, a negative factor mirrors the point to the other end.
    state->position[0] = LoadF32(psd::kRimX) * sim_calls::GetFloat56(g, match);
    state->position[1] = origin;
    state->position[2] = LoadF32(psd::kRimHeight);
    for (auto& v : state->velocity) v = origin;
    state->free_in_play = 1;
    state->has_receiver = 0;
    std::memcpy(GuestToHost(target), GuestToHost(image.address()), sizeof(BallState));
}
TITLE_FUNCTION(0x8209c6b0, ReleaseBallOnCountdown);

// Unlike ScoreBasket, this names the passer however long the ball was held.
void FireShotCue(Guest& g, GuestPtr<Ball> ball) {
    const int32_t shooter = RosterIndexOfSlot(ball->last_slot);
    const int32_t passer = RosterIndexOfSlot(ball->passer_slot);
    sim_calls::FirePlayerMatchCue3(g, shooter, passer, ball->value);
}
TITLE_FUNCTION(0x8209c7b8, FireShotCue);

void ScoreBasketWithCues(Guest& g, GuestPtr<Ball> ball) { ScoreBasket(g, ball, 0); }
TITLE_FUNCTION(0x8209e278, ScoreBasketWithCues);

}  // namespace title
