/*
 * Answers questions about a player's situation for other routines and makes small changes to its
 * state. The tests return 0 or 1 and combine the player's own fields with its controller, its team
 * and the phase of the running match. The ball flag is kept in both player and controller, so it
 * is cleared in both together. A foul goes to the player's stats record first, then to the team,
 * and last to the overlay.
 */
#include "generated/default/sim/player_tests.h"

#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/assert.h"
#include "generated/default/sim/attack_tests.h"
#include "generated/default/sim/controller_state.h"
#include "generated/default/sim/position_geometry.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team.h"
#include "generated/default/sim/team_step.h"
#include "generated/default/snapshots/play_state.h"

namespace title {

namespace {

namespace rd = record_data;

// The phase of the running match's play state; -1 without a match.
int32_t RunningPlayStatePhase() {
    const GuestPtr<Match> match(RunningMatch());
    // The -1 equals no phase the tests ask for, so they answer 0 when no match or play state
    // exists.
    if (!match || match->play_state == 0) return -1;
    return GuestPtr<PlayState>(match->play_state)->phase;
}

inline constexpr int32_t kLivePlayPhase = 3;
inline constexpr int32_t kFoulOutCount = 6;

}  // namespace

uint32_t TestPlayerZone(Guest& g, GuestPtr<Player> player) {
    return IsPointInLaneArea(g, player.address(), GuestPtr<be<float>>(player->position)) != 0 ? 1 : 0;
}
TITLE_FUNCTION(0x82097ec0, TestPlayerZone);

uint32_t GetMarkedOpponent(Guest& g, GuestPtr<Player> player) {
    const int32_t index = player->word164;
    // A negative index means that nobody is marked. Otherwise the index counts within the opposing
    // team, not the player's own.
    if (index < 0) return 0;
    const GuestPtr<Team> team(player->team);
    return GetTeamPlayer(g, GuestPtr<Team>(team->opponent), index);
}
TITLE_FUNCTION(0x82097ef0, GetMarkedOpponent);

uint32_t IsPlayStatePhase3(Guest& g, GuestPtr<Player> player) {
    // Phase 3 alone is not enough: the player's controller must also be in state 3 with the ball.
    if (RunningPlayStatePhase() != kLivePlayPhase) return 0;
    return IsControllerState3WithBall(g, GuestPtr<PlayerController>(player->controller)) != 0 ? 1 : 0;
}
TITLE_FUNCTION(0x82097f38, IsPlayStatePhase3);

// UpdatePlayerTimers adds one step time to this value while the controller is in state 3 with the
// ball, and resets it on any other step.
float GetPlayerHoldTime(Guest&, GuestPtr<Player> player) { return player->float172[1]; }
TITLE_FUNCTION(0x82097f98, GetPlayerHoldTime);

uint32_t TestHolderPhase3Action(Guest& g, GuestPtr<Player> player) {
    if (player->holds_ball == 0) return 0;
    // A controller whose value at +180 is still positive rules the test out before the phase or
    // the way to the basket is looked at.
    if (IsControllerFloat180Positive(g, GuestPtr<PlayerController>(player->controller)) != 0) return 0;
    if (RunningPlayStatePhase() != kLivePlayPhase) return 0;
    if (IsOpenDriveToBasket(g, player) != 0) return 1;
    return IsClearPathToBasket(g, player) != 0 ? 1 : 0;
}
TITLE_FUNCTION(0x82097fa0, TestHolderPhase3Action);

uint32_t IsActionCode8(Guest&, GuestPtr<Player> player) { return int32_t(player->action_code) == 8 ? 1 : 0; }
TITLE_FUNCTION(0x82098040, IsActionCode8);

uint32_t DestroyActionStateBase(Guest& g, GuestPtr<PlayerActionState> state, uint32_t flags) {
    // The table must be set before the free, since the state may not be written afterwards. When
    // bit 0 was set, the returned address no longer points to a live object.
    state->table = rd::kActionBaseTable;
    if (flags & 1) sim_calls::FreeTracked(g, state.address());
    return state.address();
}
TITLE_FUNCTION(0x82098058, DestroyActionStateBase);

void ReleasePlayerObjects(Guest& g, GuestPtr<Player> player) {
    if (const uint32_t state = player->action) {
        // The first word of the state is the address of its function table, so the destroy entry
        // of its actual class runs; the argument 1 asks it to free the state as well. The player's
        // fields keep their old addresses, so nothing may use them after this.
        CallGuest(g, Load32(Load32(state) + 4 * rd::kDestroyAction), state, 1u);
    }
    // The controller has no clean-up of its own.
    if (const uint32_t controller = player->controller) sim_calls::FreeTracked(g, controller);
}
TITLE_FUNCTION(0x820980a0, ReleasePlayerObjects);

void ClearPlayerBallFlag(Guest&, GuestPtr<Player> player) {
    // With the flag already clear, byte30 and the controller's copy are left as they are.
    if (player->holds_ball == 0) return;
    player->holds_ball = 0;
    // Taking the ball away (a stop, a restart, a steal) ends a restart hold
    // too. Left set, the byte would arm the player's next pass to end a
    // restart, however long after, and block his pad's call for the ball.
    player->byte30 = 0;
    if (const uint32_t controller = player->controller)
        GuestPtr<PlayerController>(controller)->holds_ball = 0;
}
TITLE_FUNCTION(0x82098118, ClearPlayerBallFlag);

void NoOpPlayerMethod(Guest&) {}
TITLE_FUNCTION(0x8209813c, NoOpPlayerMethod);

void AddPlayerFoul(Guest& g, GuestPtr<Player> player) {
    const GuestPtr<Team> team(player->team);
    const GuestPtr<SharedRecord28> stats(player->foul_record);
    // Between a roster change and the team step that attaches the new records
    // the player has no stats record: the team foul still counts.
    if (!stats) AssertMsgValue(g, 0, rd::kNoStatsRecordMessage, int32_t(player->slot_index));
    if (stats) stats->fouls = int32_t(stats->fouls) + 1;
    AddTeamFoul(g, team);
    if (!stats) return;
    const int32_t fouls = stats->fouls;
    // The test is "at least", not "equal": a count going from 5 to 6 asks for the stop, and a
    // seventh foul would ask again and raise the team counter again.
    if (fouls >= kFoulOutCount) {
        sim_calls::RequestSideStop(g, RunningMatch(), player.address());
        IncrementTeamCounter236(g, team);
    }
    if (Load8(rd::kHideFoulEvents) != 0) return;
    const uint32_t ui = sim_calls::GetUiManager(g);
    const int32_t number = player->presentation_id;
    // The overlay gets the side as 0 or 1 and only the last digit of the presentation id, so 23 is
    // passed as 3.
    sim_calls::HudOnSimulationEvent(g, ui, int32_t(team->side) != 0 ? 1 : 0, number % 10, fouls,
                                    team->period_fouls);
}
TITLE_FUNCTION(0x82098808, AddPlayerFoul);

}  // namespace title
