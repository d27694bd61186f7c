/*
 * Carries one player through one simulation step. Outside phase 0 it first matches the
 * controller's ball flag to the ball's holder, then runs the countdown, the timers, the loose-ball
 * pickup, the contest and the foul roll in that order. The player's action is stepped last, in
 * every phase, from pad input or by the computer. Contest and foul roll draw from the same match
 * generator, so adding, dropping or moving a draw shifts the later rolls.
 */
#include "generated/default/sim/player_step.h"

#include "generated/default/core/float_ops.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/ball_throws.h"
#include "generated/default/sim/basket_credit.h"
#include "generated/default/sim/controller_state.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/player_step_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/sim/team_step.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

namespace psd = player_step_data;

constexpr int32_t kStepLivePhase = 3;
constexpr int32_t kComputerPad = -1;
// Pad p's four input bytes lie at frame + 6 + 4p.
constexpr uint32_t kPadInputOffset = 6;
constexpr uint32_t kPadInputSize = 4;

// Cue selectors of a holder's expired countdown.
constexpr int32_t kTimedActionCue = 5;
constexpr int32_t kMoveKind0Cue = 4;
constexpr int32_t kMoveKind1To3Cue = 2;
constexpr int32_t kOtherMoveCue = 3;

// Outcome rolls of the contest, out of 100.
constexpr uint32_t kTakeBelow = 25;
constexpr uint32_t kKnockAwayBelow = 75;
constexpr uint32_t kLeadChancePerPoint = 5;
constexpr int32_t kContestSideFloatsCode = 4;
constexpr uint32_t kFoulChance = 60;

// Needs a running match that already has a play state; neither pointer is tested here.
GuestPtr<PlayState> CurrentPlayState() {
    return GuestPtr<PlayState>(GuestPtr<Match>(RunningMatch())->play_state);
}
int32_t CurrentPhase() { return CurrentPlayState()->phase; }
GuestPtr<PlayerController> ControllerOfPlayer(GuestPtr<Player> player) {
    return GuestPtr<PlayerController>(player->controller);
}

}  // namespace

void UpdatePlayerStep(Guest& g, GuestPtr<Player> player, uint32_t frame) {
    if (CurrentPhase() != 0) {
        const GuestPtr<PlayerController> controller = ControllerOfPlayer(player);
        const uint32_t holder = GetBallHolder(g, GuestPtr<Ball>(SessionBall()));
        // The flag comes from the ball's own holder record, not from the player's holds_ball, so
        // the controller follows the ball even if the two differ.
        SetControllerBallFlag(g, controller, holder == player.address() ? 1 : 0);
        UpdatePlayerCountdown(g, player);
        UpdatePlayerTimers(g, player);
        // The phase is read again here and below rather than kept from the top, so that a change
        // made by an earlier pass counts at once.
        if (CurrentPhase() == kStepLivePhase) TryPickUpLooseBall(g, player);
        if (IsControllerStateWord5(g, controller) != 0) ContestBallInFlight(g, player);
        // AddPlayerFoul raises the team's counter 236 for foul-outs; from five on, no foul is
        // rolled against this team's players.
        if (CurrentPhase() == kStepLivePhase && GetControllerByte302(g, controller) != 0 &&
            IsTeamWord236Below5(g, GuestPtr<Team>(player->team)) == 1) {
            const GuestPtr<Player> other(GetControllerSlotPlayer(g, controller));
            if (RollFoulChance(g, 0, player, other) == 1)
                sim_calls::UpdatePlayStateRecord(g, RunningMatch(), player.address(),
                                                 GetControllerSlotPlayer(g, controller), 1);
        }
    }
    // The computer's -1 must be sorted out before the address is formed. Pad 1, for example, reads
    // its four bytes from frame + 6 + 4 = frame + 10.
    const int32_t pad = player->pad;
    if (pad == kComputerPad)
        StepPlayerAction(g, player);
    else
        StepPlayerActionWithPad(g, player, frame + kPadInputOffset + kPadInputSize * uint32_t(pad));
}
TITLE_FUNCTION(0x82099308, UpdatePlayerStep);

void UpdatePlayerCountdown(Guest& g, GuestPtr<Player> player) {
    // Acts only on the step that takes the count from 1 to 0. A count of 3 expires on the third
    // step, and a count already at 0 does nothing, so one expiry is handled once.
    const int32_t count = player->word100;
    if (count <= 0) return;
    player->word100 = count - 1;
    if (count - 1 != 0) return;
    const GuestPtr<Ball> ball(SessionBall());
    // The player's flag and the ball's holder must agree. If the ball has gone in the meantime,
    // the countdown ends without cue or release.
    if (player->holds_ball == 0 || GetBallHolder(g, ball) != player.address()) return;
    const GuestPtr<PlayerController> controller = ControllerOfPlayer(player);
    int32_t code = kOtherMoveCue;
    // The order decides the cue: a kind 0 move that is also timed gets cue 4 alone, while another
    // timed action fires 5 and then 4. These tests come before the release so that they see the
    // controller as it was with the ball in hand.
    if (IsControllerMoveKind0(g, controller) != 0) {
        code = kMoveKind0Cue;
    } else if (IsControllerActionTimed(g, controller) != 0) {
        sim_calls::ChooseAndFireMatchCue(g, kTimedActionCue);
        code = kMoveKind0Cue;
    } else if (IsControllerMoveKind1To3(g, controller) != 0) {
        code = kMoveKind1To3Cue;
    }
    sim_calls::ChooseAndFireMatchCue(g, code);
    ReleaseBallOnCountdown(g, ball, 1);
}
TITLE_FUNCTION(0x82096f60, UpdatePlayerCountdown);

void ContestBallInFlight(Guest& g, GuestPtr<Player> player) {
    const GuestPtr<Ball> ball(SessionBall());
    // The tests of flight, distance and height come before any draw, so a player out of reach
    // leaves the match generator untouched.
    if (ball->in_flight == 0) return;
    const GuestPtr<BallState> b(ball->position_record);
    if (float(b->velocity[2]) < LoadF32(psd::kFloatOrigin)) return;

    const GuestPtr<be<float>> p(player->position);
    const float reach = float(p[2]) + LoadF32(psd::kBallContestHeightOffset);
    const float dx = float(p[0]) - float(b->position[0]);
    const float dy = float(p[1]) - float(b->position[1]);
    if (SumOfProducts(dx, dx, dy, dy) > LoadF32(psd::kBallContestReachSq)) return;
    // Clearance is how far the player's reach lies above the ball, and both limits still count as
    // reachable. With the values of player_step_data.cpp, feet at 0.5 reach 3.0, so ball heights
    // from 2.0 to 3.5 pass.
    const float clearance = reach - float(b->position[2]);
    if (clearance < LoadF32(psd::kBallContestMinClearance) ||
        clearance > LoadF32(psd::kBallContestMaxClearance))
        return;

    const GuestPtr<Team> team(player->team);
    const uint32_t play_state = GuestPtr<Match>(RunningMatch())->play_state;
    const int32_t own = sim_calls::GetSideRecord(g, play_state, team->side);
    const int32_t other = sim_calls::GetSideRecord(g, play_state, GuestPtr<Team>(team->opponent)->side);
    if (own > other) {
        // Every point of lead takes away five chances in a hundred.
        const uint32_t n = sim_calls::NextMatchRandom(g);
        // A lead of 4 gives 20, so rolls 0 to 19 end the contest; from a lead of 20 on, every roll
        // does. The 64-bit arithmetic keeps the difference and the product from overflowing.
        if (int64_t(n % 100) < int64_t(kLeadChancePerPoint) * (int64_t(own) - other)) return;
    }
    const uint32_t r = sim_calls::NextMatchRandom(g) % 100;
    const uint32_t match = RunningMatch();
    const GuestPtr<PlayerController> controller = ControllerOfPlayer(player);
    // Rolls 0 to 24 take the ball, 25 to 74 knock it away, and 75 to 99 leave it in flight. While
    // byte 69 is set the low rolls fall through to the second branch, so 0 to 74 all knock it
    // away.
    if (r < kTakeBelow && sim_calls::GetByte69(g, play_state) == 0) {
        sim_calls::UpdatePlayerTarget(g, match, player.address(), 1);
        if (player->holds_ball != 1) player->holds_ball = 1;
        SetControllerBallFlag(g, controller, player->holds_ball);
        sim_calls::UpdateSideFloats(g, match, team.address(), kContestSideFloatsCode);
        sim_calls::FireMatchCueOfTwo(g);
        ApplyMatchPlayStateChange(g);
    } else if (r < kKnockAwayBelow) {
        SendBallToRandomPlayer(g, ball);
        sim_calls::ChangePossessionQuiet(g, match);
        sim_calls::UpdateSideFloats(g, match, team.address(), kContestSideFloatsCode);
        sim_calls::FireMatchCueOfTwo(g);
        SetControllerState15(g, controller);
    }
}
TITLE_FUNCTION(0x82097038, ContestBallInFlight);

uint32_t RollFoulChance(Guest& g, uint32_t, GuestPtr<Player>, GuestPtr<Player>) {
    if (sim_calls::GetOptionByte(g) == 0) return 0;
    // Rolls 0 to 59 call the foul and 60 to 99 do not. The two players passed in have no influence
    // on the chance.
    return sim_calls::NextMatchRandom(g) % 100 < kFoulChance ? 1 : 0;
}
TITLE_FUNCTION(0x82097460, RollFoulChance);

}  // namespace title
