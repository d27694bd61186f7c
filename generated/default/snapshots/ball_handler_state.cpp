/*
 * Decides step by step what a computer player does with the ball, using timers and countdowns kept
 * in the Player record. EnterBallHandlerState fills them and has to run first;
 * StepBallHandlerState then tries hold, planned shot, pass, hurried shot, reposition and new shot
 * in that order, and a choice that returns early keeps the later ones from running. A planned shot
 * is only a countdown, which later steps run down before the shot is carried out. Receivers and
 * the player's own shot are rated by the same chance function, so passing and shooting weigh a
 * spot alike.
 */
#include "generated/default/snapshots/ball_handler_state.h"

#include <cmath>

#include "generated/default/match/match_record.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/ball_handler_calls.h"
#include "generated/default/snapshots/ball_handler_data.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/snapshots/reposition_routines.h"
#include "generated/default/snapshots/shot_evaluation.h"
#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace ball_handler_data;
using data_origin::C;
namespace hc = handler_calls;

// Pairs each address with its value; the code reads them through LoadF32 at the point of use. Some
// entries depend on each other: the clock scale is the inverse of the 24.0 full clock, and the
// cover radius is stored squared, 2.25 standing for 1.5 units.
constexpr TitleDatum kBallHandlerData[] = {
    DatumF32("ball handler: slow hold step", kSlowStep, 1.0f / 120.0f, C),
    DatumF32("ball handler: hold limit base", kHoldBase, 2.0f, C),
    DatumF32("ball handler: hold band low y", kHoldBandLow, -3.0f, C),
    DatumF32("ball handler: hold band high y", kHoldBandHigh, 3.0f, C),
    DatumF32("ball handler: pass timer reset", kPassReset, 1.0f, C),
    DatumF32("ball handler: beyond-arc factor", kBeyondFactor, 0.9f, C),
    DatumF32("ball handler: percent scale", kPercent, 0.01f, C),
    DatumF32("ball handler: jitter weight", kJitter, 0.1f, C),
    DatumF32("ball handler: lane penalty", kLanePenalty, 0.3f, C),
    DatumF32("ball handler: full possession clock", kClockFull, 24.0f, C),
    DatumF32("ball handler: possession clock scale", kClockScale, 1.0f / 24.0f, C),
    DatumF32("ball handler: shot threshold a", kThresholdA, 0.5f, C),
    DatumF32("ball handler: shot threshold b", kThresholdB, 0.1f, C),
    DatumF32("ball handler: shot threshold c", kThresholdC, 0.2f, C),
    DatumF32("ball handler: hold timer start", kHoldStart, 3.0f, C),
    DatumF32("ball handler: cover radius squared", kCoverRadius2, 2.25f, C),
    DatumF32("ball handler: pass basket distance", kPassBasket, 12.6f, C),
};
TITLE_DATA_TABLE(kBallHandlerData);

constexpr int32_t kActionAfterHandler = 1;
constexpr uint32_t kPassGate = 75;
constexpr int32_t kShotDelayBase = 4;
constexpr uint32_t kShotDelaySpread = 6;

GuestPtr<Match> HandlerMatch() { return GuestPtr<Match>(Load32(kTitleAppMatch)); }

// Gives 0 while there is no session.
uint32_t HandlerBall() {
    const GuestPtr<MatchSession> session(Load32(kTitleAppMatchSession));
    return session ? uint32_t(session->ball) : 0;
}

GuestPtr<be<float>> CourtPositionOf(Guest& g, uint32_t player) {
    return GuestPtr<be<float>>(hc::GetCourtPosition(g, player));
}

GuestPtr<Team> OpposingTeam(Guest& g, GuestPtr<Player> player) {
    const GuestPtr<Team> team(hc::GetPlayerTeam(g, player.address()));
    return GuestPtr<Team>(team->opponent);
}

// 1 when the player's side has at least the points of the other side.
bool SideNotBehind(Guest& g, GuestPtr<Player> player) {
    const GuestPtr<Team> team(hc::GetPlayerTeam(g, player.address()));
    const GuestPtr<Team> opponent(team->opponent);
    const GuestPtr<PlayState> play_state(HandlerMatch()->play_state);
    const int32_t others = GetSideRecord(g, play_state, opponent->side);
    return GetSideRecord(g, play_state, team->side) >= others;
}

// The shot chance from the player's own spot, cut beyond the arc.
float RatedChance(Guest& g, GuestPtr<Player> player) {
    // The record lives in guest memory because the evaluation receives its address and fills it
    // there; only the chance is read back.
    StackBuffer record(g, sizeof(ShotRecord));
    const uint32_t position = hc::GetCourtPosition(g, player.address());
    const uint32_t rating = hc::GetRatingRecord(g, player.address());
    const uint32_t boost = hc::GetShotBoostFlag(g, player.address());
    hc::EvaluatePlayerRecord(g, record.address(), position, rating, boost, 0);
    float chance = record.As<ShotRecord>()->chance;
    // Class 0 is the only one that is cut. The score test sits inside this branch, so a leading or
    // level side gets the second factor only for these spots.
    if (hc::ClassifyCourtPoint(g, position) == 0) {
        chance = chance * LoadF32(kBeyondFactor);
        if (SideNotBehind(g, player)) chance = chance * LoadF32(kNotBehind);
    }
    return chance;
}

void LeaveHandlerState(Guest& g, GuestPtr<Player> player) {
    hc::SetPlayerAction(g, player.address(), kActionAfterHandler, 1);
}

// The pass search's score of one teammate (the handler included).
float ReceiverScore(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> handler,
                    GuestPtr<Player> receiver) {
    const float d = HandlerMatch()->attack_direction;
    float chance = RatedChance(g, receiver);
    // Adds 0 to 0.099: a draw of 37 gives 37 * 0.01 * 0.1 = 0.037, enough to reorder near-equal
    // receivers. The draw comes before the overrides below, so a covered or too deep receiver
    // still consumes one and the random sequence stays in step.
    const float q = float(hc::NextMatchRandom(g) % 100);
    chance = std::fma(q * LoadF32(kPercent), LoadF32(kJitter), chance);

    // Probe ahead of the receiver along the line from the handler to the basket.
    const GuestPtr<be<float>> p = CourtPositionOf(g, handler.address());
    const GuestPtr<be<float>> t = CourtPositionOf(g, receiver.address());
    // Holds two vectors of three floats: the direction in the first 12 bytes, the probe's end
    // point in the rest.
    StackBuffer buffer(g, 24);
    const GuestPtr<be<float>> u = buffer.As<be<float>>();
    const GuestPtr<be<float>> end(buffer.address() + 12);
    u[0] = d * LoadF32(kPassBasket) - float(p[0]);
    u[1] = -float(p[1]);
    u[2] = -float(p[2]);
    // A handler exactly at the basket's x and y has no planar direction, so the vector is left as
    // it is instead of being normalised.
    if (float(u[0]) != 0.0f || float(u[1]) != 0.0f) hc::NormalizeVector3(g, u.address());
    const float probe = LoadF32(kBack);
    for (int i = 0; i < 3; ++i) end[i] = float(t[i]) + probe * float(u[i]);
    if (hc::CountTeamPlayersNearSegment(g, OpposingTeam(g, handler).address(), 0, t.address(), end.address(),
                                        1.0f) > 0) {
        chance = chance - LoadF32(kLanePenalty);
    }
    // Replaces the score, lane penalty included, with 0.01. A covered teammate can therefore still
    // win, but only when nobody else scores higher.
    if (IsPlayerDoubleCovered(g, state, receiver) == 1) chance = LoadF32(kPercent);
    // Comes last so that it overrides everything above. A score of 0 can't win, because the search
    // starts from 0 and asks for strictly more; a score pushed below zero by the lane penalty
    // loses the same way.
    if (d * float(t[0]) >= LoadF32(kDeep)) chance = 0.0f;
    return chance;
}

// The best-scored teammate to pass to, or 0; draws once per teammate.
uint32_t ChooseReceiver(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> handler) {
    const uint32_t team = hc::GetPlayerTeam(g, handler.address());
    uint32_t best = 0;
    float best_score = 0.0f;
    // The handler is scored along with his teammates, which also costs his draw. On equal scores
    // the lower index stays.
    for (int32_t i = 0; i < 5; ++i) {
        const GuestPtr<Player> candidate(hc::GetTeamPlayer(g, team, i));
        const float score = ReceiverScore(g, state, handler, candidate);
        if (score > best_score) {
            best = candidate.address();
            best_score = score;
        }
    }
    // The handler winning means that keeping the ball beats every pass, which is reported as no
    // receiver.
    if (best == handler.address()) best = 0;
    const float d = HandlerMatch()->attack_direction;
    // Only the winner is tested. When he is refused, the runner-up is not tried and the search
    // ends without a pass.
    if (best != 0 && d * float(CourtPositionOf(g, handler.address())[0]) > 0.0f &&
        d * float(CourtPositionOf(g, best)[0]) < 0.0f) {
        best = 0;  // no pass back behind the centre line
    }
    return best;
}

// The timer and the limit inside the hold band; true when the step ends here.
bool RunHoldTimer(Guest& g, GuestPtr<Player> player) {
    const uint32_t p = player.address();
    float dec = LoadF32(kStep);
    // The target adjustment is called only when there is no open drive, and the slow rate of 1/120
    // applies only when it returns 0 as well.
    if (hc::HasOpenDriveToBasket(g, p) == 0 && hc::AdjustPlayerTarget(g, p) == 0) dec = LoadF32(kSlowStep);
    player->hold_timer = float(player->hold_timer) - dec;

    const GuestPtr<be<float>> pos = CourtPositionOf(g, p);
    const float x = pos[0];
    const float y = pos[1];
    const float xa = x * float(HandlerMatch()->attack_direction);
    if (xa > LoadF32(kInnerLine) && y < LoadF32(kHoldBandHigh) && y > LoadF32(kHoldBandLow)) {
        const float option = hc::GetOptionFloat(g);
        // The limit is 2 + (1 - option) / 120, about 2.004 for an option of 0.5. Inside the band
        // it cuts a fresh 3.0 timer down to that value, so the follow-up comes sooner; a timer
        // already below it is untouched.
        const float limit = std::fma(1.0f - option, LoadF32(kSlowStep), LoadF32(kHoldBase));
        if (float(player->hold_timer) > limit) player->hold_timer = limit;
    }
    // Not re-armed: while it stays negative the follow-up is tried every step.
    return float(player->hold_timer) < 0.0f && hc::UpdatePlayerFollowUp(g, p) != 0;
}

void Hurry(Guest& g, GuestPtr<Player> player) {
    hc::UpdatePlayerMovement(g, player.address());
    // Gives 4 to 9 steps. StepBallHandlerState counts them down and resolves the shot when it
    // reaches zero.
    player->shot_countdown = kShotDelayBase + int32_t(hc::NextMatchRandom(g) % kShotDelaySpread);
}

void Reposition(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> player) {
    // A timer of exactly 0 still spends this call on the countdown; the move is drawn on the next
    // call, once the value is negative.
    if (float(player->routine_timer) >= 0.0f) {
        player->routine_timer = float(player->routine_timer) - LoadF32(kStep);
        return;
    }
    const float r = float(hc::NextMatchRandom(g) % 100);
    // The wait is drawn before the routine, and swapping the two draws would change both results.
    // A draw of 50 waits half of the loaded factor, a draw of 0 almost nothing.
    player->routine_timer = (r * LoadF32(kPercent)) * LoadF32(kNotBehind);
    const uint32_t choice = hc::NextMatchRandom(g) % 100;
    if (choice < 25) {
        RepositionToShotSpot(g, state);
    } else if (choice < 50) {
        RepositionToSpotB(g, state);
    } else if (choice < 75) {
        RepositionToSpotA(g, state);
    } else {
        RepositionToSpotC(g, state);
    }
}

// The shot threshold falls as the possession clock runs down.
float ShotThreshold(Guest& g, float possession_clock) {
    // k runs from 0 at 24 on the clock to 1 at 0, and the result is base - (late + base) * k. With
    // an option of 0, base is 0.5 and late is -0.2, so the threshold is 0.5 at 24, 0.35 at 12 and
    // 0.2 at 0. With an option of 1 it goes from 0.4 down to 0.
    const float k = LoadF32(kClockScale) * (LoadF32(kClockFull) - possession_clock);
    const float option = hc::GetOptionFloat(g);
    const float base = std::fma(-option, LoadF32(kThresholdB), LoadF32(kThresholdA));
    const float tc = LoadF32(kThresholdC);
    const float late = std::fma(hc::GetOptionFloat(g), tc, -tc);
    return std::fma(-(late + base), k, base);
}

}  // namespace

void EnterBallHandlerState(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> player(state->player);
    player->wait_steps = 0;
    player->shot_countdown = 0;
    player->hold_timer = LoadF32(kHoldStart);
    const int32_t lineup = player->team_position;
    // These two lineup places start moving to a shot spot at once. The others begin with an
    // expired routine timer, so their first move is drawn in the second Reposition call.
    if (lineup == 0 || lineup == 1) {
        player->pass_timer = LoadF32(kBack);
        player->routine_timer = LoadF32(kSecondWeight);
        RepositionToShotSpot(g, state);
    } else {
        player->pass_timer = 1.0f;
        player->routine_timer = 0.0f;
    }
}
TITLE_FUNCTION_SYNTHETIC(EnterBallHandlerState);

void StepBallHandlerState(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> player(state->player);
    const uint32_t p = player.address();
    const uint32_t controller = player->controller;
    // Returning here freezes every timer and countdown below until the controller is free.
    if (hc::IsControllerBusy(g, controller) != 0) return;
    if (player->holds_ball == 0) return LeaveHandlerState(g, player);
    const uint32_t ball = HandlerBall();
    if (hc::GetBallHolder(g, ball) == 0) return LeaveHandlerState(g, player);

    // Runs ahead of the shot countdown, so a follow-up taken here can end the step while a shot is
    // still pending.
    if (hc::GetControllerBlockFlag(g, controller) == 0 && RunHoldTimer(g, player)) return;

    if (int32_t(player->shot_countdown) > 0) {
        player->shot_countdown = int32_t(player->shot_countdown) - 1;
        if (int32_t(player->shot_countdown) != 0) return;
        // The ball may have changed hands during the countdown. The planned shot is then dropped
        // without leaving the state here.
        if (hc::GetBallHolder(g, ball) != p) return;
        hc::ResolvePlayerStateChange(g, p);
        return LeaveHandlerState(g, player);
    }

    // +176: how long the player has held the ball in the controller's hold state.
    if (float(player->float172[1]) > LoadF32(kStallLimit)) player->pass_timer = 0.0f;
    // Zeroing the timer forces the gate draw below in this same step, provided the controller
    // isn't blocked. While the cover or the long hold lasts, this repeats each step despite the
    // reset to 1.0.
    if (IsPlayerDoubleCovered(g, state, player) == 1) player->pass_timer = 0.0f;

    // A timer that is already negative switches the pass search off until something sets it to
    // zero or above again.
    if (!(float(player->pass_timer) < 0.0f) && hc::GetControllerBlockFlag(g, controller) == 0) {
        player->pass_timer = float(player->pass_timer) - LoadF32(kStep);
        if (!(float(player->pass_timer) > 0.0f)) {
            // Draws 0 to 74 go on, three in four. The receiver draws happen only after this gate,
            // so a failed gate consumes a single number.
            if (hc::NextMatchRandom(g) % 100 < kPassGate) {
                const uint32_t receiver = ChooseReceiver(g, state, player);
                if (receiver != 0) {
                    player->shot_countdown = 0;
                    hc::PassBallWhenGrounded(g, p, receiver);
                    return;
                }
            }
            player->pass_timer = LoadF32(kPassReset);
        }
    }

    const GuestPtr<Match> match = HandlerMatch();
    const float possession_clock = match->possession_clock;
    // With less than 1 left on either clock, the shot is planned without looking at its chance or
    // at the player's position.
    if (possession_clock < 1.0f || hc::GetTimedValue(g, match->play_state) < 1.0f) return Hurry(g, player);
    const float d = match->attack_direction;
    // In his own half the player only moves; no shot is rated there.
    if (d * float(CourtPositionOf(g, p)[0]) < 0.0f) return Reposition(g, state, player);
    const float chance = RatedChance(g, player);
    if (chance <= ShotThreshold(g, possession_clock)) return Reposition(g, state, player);

    const GuestPtr<be<float>> pos = CourtPositionOf(g, p);
    const float dx = float(pos[0]) - d * LoadF32(kPassBasket);
    const float y = pos[1];
    const float dist2 = std::fma(dx, dx, y * y);
    // Within one unit of the basket point an open drive is preferred. At (12.0, 0.5) with d = 1
    // the squared distance is 0.36 + 0.25 = 0.61, which qualifies. If the follow-up is refused,
    // the ordinary shot is planned instead.
    if (dist2 < 1.0f && hc::HasOpenDriveToBasket(g, p) != 0 && hc::UpdatePlayerFollowUp(g, p) != 0) return;
    Hurry(g, player);
}
TITLE_FUNCTION_SYNTHETIC(StepBallHandlerState);

void ClearRoutineTimer(Guest&, GuestPtr<PlayerActionState> state) {
    // With the timer at zero, Reposition needs one more call to take it below zero before it draws
    // a new move.
    GuestPtr<Player>(state->player)->routine_timer = 0.0f;
}
TITLE_FUNCTION_SYNTHETIC(ClearRoutineTimer);

uint32_t IsPlayerDoubleCovered(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> player) {
    const GuestPtr<Team> opponents = OpposingTeam(g, GuestPtr<Player>(state->player));
    const GuestPtr<be<float>> q = CourtPositionOf(g, player.address());
    const float cover2 = LoadF32(kCoverRadius2);
    int32_t near = 0;
    for (int32_t i = 0; i < 5; ++i) {
        const GuestPtr<be<float>> t = CourtPositionOf(g, hc::GetTeamPlayer(g, opponents.address(), i));
        const float dx = float(t[0]) - float(q[0]);
        const float dy = float(t[1]) - float(q[1]);
        // The test is strict and ignores height: an opponent offset by (1.0, 1.0) gives 2.0 and
        // counts, one at (1.5, 0) gives 2.25 and doesn't.
        if (dx * dx + dy * dy < cover2) ++near;
    }
    return near >= 2 ? 1 : 0;
}
TITLE_FUNCTION_SYNTHETIC(IsPlayerDoubleCovered);

}  // namespace title
