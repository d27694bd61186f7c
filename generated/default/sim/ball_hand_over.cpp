// Hand-overs from the holder to a teammate, and the stick's direction test.

#include "generated/default/sim/ball_hand_over.h"

#include <string>

#include "generated/default/core/float_ops.h"
#include "generated/default/match/match_log.h"
#include "generated/default/sim/ball_launches.h"
#include "generated/default/sim/controller_entries.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/snapshots/play_state_transitions.h"

namespace title {

namespace pd = play_data;

namespace {

bool IsAirborne(GuestPtr<Player> player) {
    return GuestPtr<PlayerSlotState>(player->position)->position[2] > LoadF32(pd::kFloatOrigin);
}

// The passer lets go: no ball flags, no pending pass.
void LetGoOfBall(Guest& g, GuestPtr<Player> passer) {
    passer->byte29 = 0;
    if (passer->holds_ball != 0) passer->holds_ball = 0;
    SetControllerBallFlag(g, GuestPtr<PlayerController>(passer->controller), 0);
}

// The passer goes back to its plain action after the ball has left.
void FinishHandOver(Guest& g, GuestPtr<Player> passer) {
    EnterControllerState3(g, GuestPtr<PlayerController>(passer->controller));
    passer->byte30 = 0;
    SetPlayerAction(g, passer, 1, 1);
}

// The log names the passer's side, slot and pad, so a person's pass (or the
// throw-in of a restart the passer's side caught) can be told from the
// computer's.
void LogHandOver(GuestPtr<Player> passer, GuestPtr<Player> receiver) {
    const GuestPtr<Match> match = PlayStateMatch();
    if (!match) return;
    const GuestPtr<PlayState> ps(match->play_state);
    const bool throw_in = ps && int32_t(ps->phase) == kRestartTakenPhase;
    LogMatchMoment(match, "side " + std::to_string(int32_t(passer->side)) +
                              (throw_in ? " throws in" : " passes") + ", slot " +
                              std::to_string(int32_t(passer->slot_index)) + " to slot " +
                              std::to_string(receiver ? int32_t(receiver->slot_index) : -1) + ", pad " +
                              std::to_string(int32_t(passer->pad)));
}

}  // namespace

void HandBallToReceiver(Guest& g, GuestPtr<Player> passer, GuestPtr<Player> receiver) {
    if (IsAirborne(passer)) return;
    LogHandOver(passer, receiver);
    LetGoOfBall(g, passer);
    ChoosePassLaunch(g, GuestPtr<Ball>(SessionBall()), receiver, passer->byte30);
    FinishHandOver(g, passer);
}
TITLE_FUNCTION(0x82096700, HandBallToReceiver);

uint32_t HandBallToTimedReceiver(Guest& g, GuestPtr<Player> passer, GuestPtr<Player> receiver) {
    if (IsAirborne(passer)) return 0;
    const uint32_t launched = LaunchLeadPass(g, GuestPtr<Ball>(SessionBall()), receiver, passer->byte30);
    if (launched == 0) return 0;
    LetGoOfBall(g, passer);
    FinishHandOver(g, passer);
    return launched;
}
TITLE_FUNCTION(0x820967e8, HandBallToTimedReceiver);

void HandBallToAirborneReceiver(Guest& g, GuestPtr<Player> passer, GuestPtr<Player> receiver) {
    LaunchBallAtRim(g, GuestPtr<Ball>(SessionBall()), receiver.address(), passer->byte30);
}
TITLE_FUNCTION(0x820967a0, HandBallToAirborneReceiver);

float ProjectStickOnAngle(Guest&, uint32_t, float a, float b, float angle) {
    const float t = angle - LoadF32(pd::kConst15A4);
    return float(crt::Cos(double(t)) * double(b) + crt::Sin(double(t)) * double(a));
}
TITLE_FUNCTION(0x820972e8, ProjectStickOnAngle);

uint32_t ClassifyStickProjection(Guest&, GuestPtr<Player> player, float projection) {
    const float origin = LoadF32(pd::kFloatOrigin);
    if (projection > origin) return 0;
    if (projection < origin) return 1;
    // Exactly on the line (or not a number): the side of the court, seen along the attack.
    const GuestPtr<Match> match(RunningMatch());
    const float y = GuestPtr<PlayerSlotState>(player->position)->position[1];
    return y * float(match->attack_direction) > origin ? 1 : 0;
}
TITLE_FUNCTION(0x82097348, ClassifyStickProjection);

void SetPlayerVector104(Guest&, GuestPtr<Player> player, GuestPtr<be<uint32_t>> words) {
    for (uint32_t i = 0; i < 3; ++i) Store32(player.address() + 104 + 4 * i, words[i]);
}
TITLE_FUNCTION(0x820973c0, SetPlayerVector104);

}  // namespace title
