/*
 * Answers questions about a Player, partly from its own fields and partly by following its
 * controller address and passing the request on. Most functions keep no state and only read, while
 * ExpirePlayerTimer64 resets a timer and a few forwarders make the controller change state, turn
 * or move. Answers come back as words for callers that test for nonzero; some are folded to 0 or 1
 * here, others are handed on as the controller gave them. The lead pass relies on three of these
 * forwarders to decide whether it may launch and which steps to search.
 */
#include "generated/default/sim/player_accessors.h"

#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_entries.h"
#include "generated/default/sim/controller_moves.h"
#include "generated/default/sim/controller_state.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team_record.h"

namespace title {
namespace {

using namespace controller_data;

// The address is taken as it stands, with no test for 0, so the player must have a controller
// wherever the callee needs one.
GuestPtr<PlayerController> ControllerOf(GuestPtr<Player> player) {
    return GuestPtr<PlayerController>(player->controller);
}

// Folds any nonzero answer to 1, so a caller may compare with 1 as well as with 0.
uint32_t AsFlag(uint32_t answer) { return answer != 0 ? 1 : 0; }

}  // namespace

// Takes a bare address because it reads by offset alone; the record's type does not matter.
uint32_t GetWord4(Guest&, uint32_t record) { return Load32(record + 4); }
TITLE_FUNCTION(0x82096008, GetWord4);

uint32_t GetByte28(Guest&, uint32_t record) { return Load8(record + 28); }
TITLE_FUNCTION(0x82096150, GetByte28);

uint32_t GetPlayerTeam(Guest&, GuestPtr<Player> player) { return player->team; }
TITLE_FUNCTION(0x82096d88, GetPlayerTeam);

uint32_t GetWord88(Guest&, uint32_t record) { return Load32(record + 88); }
TITLE_FUNCTION(0x82097030, GetWord88);

float GetPlayerControllerFloat380(Guest&, GuestPtr<Player> player) {
    return ControllerOf(player)->move_first_phase_time;
}
TITLE_FUNCTION(0x820972d8, GetPlayerControllerFloat380);

uint32_t ExpirePlayerTimer64(Guest&, GuestPtr<Player> player) {
    // A timer exactly at the limit has not expired. Written as a negated comparison, the test also
    // answers 0 for a NaN and leaves the timer alone.
    if (!(float(player->float64[0]) > LoadF32(kPlayerTimerLimit))) return 0;
    player->float64[0] = LoadF32(kFloatOrigin);
    return 1;
}
TITLE_FUNCTION(0x82096d90, ExpirePlayerTimer64);

uint32_t IsPlayerTimer68Over(Guest&, GuestPtr<Player> player) {
    // Reads the second element of the pair whose first element ExpirePlayerTimer64 handles.
    // Nothing is reset, so the answer stays 1 for as long as the value is above its limit.
    return float(player->float64[1]) > LoadF32(kPassLineX) ? 1 : 0;
}
TITLE_FUNCTION(0x82096dc8, IsPlayerTimer68Over);

uint32_t IsFloat76Above(Guest&, GuestPtr<Player> player) {
    return float(player->float76) > LoadF32(kPlayerTimerLimit) ? 1 : 0;
}
TITLE_FUNCTION(0x82096e28, IsFloat76Above);

uint32_t IsHolderControllerByte53Set(Guest& g, GuestPtr<Player> player) {
    // The controller is asked only about a player who holds the ball; for the others the answer is
    // 0 whatever its byte says.
    if (player->holds_ball == 0) return 0;
    return GetControllerByte53(g, ControllerOf(player)) != 0 ? 1 : 0;
}
TITLE_FUNCTION(0x82096de8, IsHolderControllerByte53Set);

uint32_t IsPlayerSideMatchWord76(Guest& g, GuestPtr<Player> player) {
    const GuestPtr<Team> team(player->team);
    // The side comes from the player's team record and is compared with the opening side of the
    // running match.
    return int32_t(team->side) == sim_calls::GetOpeningSide(g, RunningMatch()) ? 1 : 0;
}
TITLE_FUNCTION(0x820968e0, IsPlayerSideMatchWord76);

uint32_t IsPlayerStateTimerPositive(Guest& g, GuestPtr<Player> player) {
    // The controller's answer is passed on without AsFlag, so test it for nonzero and do not
    // compare it with 1.
    return IsControllerStateTimerPositive(g, ControllerOf(player));
}
TITLE_FUNCTION(0x82096400, IsPlayerStateTimerPositive);

void SetControllerCatchState(Guest& g, GuestPtr<Player> player) {
    EnterControllerState4(g, ControllerOf(player));
}
TITLE_FUNCTION(0x820961c0, SetControllerCatchState);

void RunControllerUnlessState2(Guest& g, GuestPtr<Player> player) {
    const GuestPtr<PlayerController> c = ControllerOf(player);
    // A controller already in state 2 is left as it is, so repeated calls do not enter the state
    // again.
    if (IsControllerStateWord2(g, c) == 0) EnterControllerState2(g, c);
}
TITLE_FUNCTION(0x820968a0, RunControllerUnlessState2);

void ReevaluateController(Guest& g, GuestPtr<Player> player) {
    RestartControllerState8(g, ControllerOf(player));
}
TITLE_FUNCTION(0x82096938, ReevaluateController);

void SetPlayerControllerPosition(Guest& g, GuestPtr<Player> player, GuestPtr<be<float>> position) {
    SetControllerPosition(g, ControllerOf(player), position);
}
TITLE_FUNCTION(0x82096d78, SetPlayerControllerPosition);

void StartPlayerTurn(Guest& g, GuestPtr<Player> player, int32_t sector, uint32_t flag) {
    StartControllerTurn(g, ControllerOf(player), sector, flag);
}
TITLE_FUNCTION(0x82096d80, StartPlayerTurn);

int32_t GetPlayerFacingSector(Guest& g, GuestPtr<Player> player) {
    return GetControllerFacingSector(g, ControllerOf(player));
}
TITLE_FUNCTION(0x82097268, GetPlayerFacingSector);

uint32_t IsControllerMovingKind123(Guest& g, GuestPtr<Player> player) {
    return IsControllerMoveKind1To3(g, ControllerOf(player));
}
TITLE_FUNCTION(0x82097270, IsControllerMovingKind123);

uint32_t IsPlayerMoveInLastPart(Guest& g, GuestPtr<Player> player) {
    return AsFlag(IsControllerMoveInLastPart(g, ControllerOf(player)));
}
TITLE_FUNCTION(0x82097278, IsPlayerMoveInLastPart);

uint32_t IsControllerMoving(Guest& g, GuestPtr<Player> player) {
    // Moving here means that the controller's float 180 is positive; the position is not compared
    // with an earlier one.
    return AsFlag(IsControllerFloat180Positive(g, ControllerOf(player)));
}
TITLE_FUNCTION(0x820972a8, IsControllerMoving);

uint32_t IsControllerState11(Guest& g, GuestPtr<Player> player) {
    return AsFlag(IsControllerStateWord11(g, ControllerOf(player)));
}
TITLE_FUNCTION(0x820973e0, IsControllerState11);

int32_t GetPlayerMoveStepsLeft37(Guest& g, GuestPtr<Player> player) {
    // LaunchLeadPass takes this as the first step of its search, raised to 1 when it is lower.
    return GetControllerMoveStepsLeft37(g, ControllerOf(player));
}
TITLE_FUNCTION(0x82097410, GetPlayerMoveStepsLeft37);

int32_t GetPlayerMoveStepsLeft17(Guest& g, GuestPtr<Player> player) {
    // This is the exclusive end of the same search. With 4 from the function above and 9 from this
    // one, steps 4 to 8 are tried; if it is not above the first, none is.
    return GetControllerMoveStepsLeft17(g, ControllerOf(player));
}
TITLE_FUNCTION(0x82097418, GetPlayerMoveStepsLeft17);

uint32_t IsControllerFlag301Moving(Guest& g, GuestPtr<Player> player) {
    // Gate of the lead pass: on 0, LaunchLeadPass returns before it writes anything to the ball.
    return IsControllerActionTimed(g, ControllerOf(player));
}
TITLE_FUNCTION(0x82097458, IsControllerFlag301Moving);

uint32_t IsPlayerControllerState3Expired(Guest& g, GuestPtr<Player> player) {
    return AsFlag(IsControllerState3Expired(g, ControllerOf(player)));
}
TITLE_FUNCTION(0x820962d0, IsPlayerControllerState3Expired);

}  // namespace title
