#include "generated/default/sim/player_action.h"

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"

namespace title {

namespace {

namespace rd = record_data;

// The entry in `slot` of the table of the player's state, 0 without a state.
uint32_t ActionSlotEntry(GuestPtr<Player> player, uint32_t slot, uint32_t* state_out) {
    const uint32_t state = player->action;
    *state_out = state;
    if (state == 0) return 0;
    return Load32(GuestPtr<PlayerActionState>(state)->table + 4 * slot);
}

// A byte answer of a query slot; 0 for a player without a state.
uint32_t AskActionSlot(Guest& g, GuestPtr<Player> player, uint32_t slot) {
    uint32_t state = 0;
    const uint32_t entry = ActionSlotEntry(player, slot, &state);
    if (state == 0) return 0;
    return CallGuest<uint32_t>(g, entry, state) & 0xFF;
}

uint32_t AskRosterSlot(Guest& g, GuestPtr<Player> player) {
    return AskActionSlot(g, player, rd::kQueryActionForRoster) != 0 ? 1 : 0;
}

bool IsActionTable(uint32_t table) {
    if (table == rd::kActionBaseTable) return true;
    const uint32_t first = rd::ActionTable(rd::kFirstActionCode);
    return table >= first && table <= rd::ActionTable(rd::kLastActionCode) &&
           (table - first) % rd::kActionTableSize == 0;
}

// Destroying a state whose class frees it with the base destroy, then making
// one for `code`, leaves a zero-filled block holding only the new table and the
// player. A live block that already holds this player's state has those bytes
// but the table, so a rebuild rewrites the table in place: a rollback rebuilds
// every player's state, and would otherwise free and allocate ten blocks each time.
bool RetableActionState(GuestPtr<Player> player, int32_t code) {
    if (uint32_t(code - rd::kFirstActionCode) > uint32_t(rd::kLastActionCode - rd::kFirstActionCode))
        return false;
    const uint32_t address = player->action;
    // A restored pointer may name a block the live run has freed since.
    if (address == 0 || crt::BlockSize(address) < rd::kPlayerActionStateSize) return false;
    const GuestPtr<PlayerActionState> state(address);
    if (state->player != player.address() || !IsActionTable(state->table)) return false;
    if (Load32(state->table + 4 * rd::kDestroyAction) != GuestAddressOf<&DestroyActionStateBase>())
        return false;
    state->table = rd::ActionTable(code);
    return true;
}

}  // namespace

void SetPlayerAction(Guest& g, GuestPtr<Player> player, int32_t code, uint32_t enter) {
    const int32_t old = player->action_code;
    const bool entering = uint8_t(enter) != 0;
    if (old == code && entering) return;
    if (old != 0) {
        uint32_t state = 0;
        const uint32_t destroy = ActionSlotEntry(player, rd::kDestroyAction, &state);
        if (state != 0) CallGuest(g, destroy, state, 1u);
    }
    player->action_code = code;
    if (uint32_t(code - rd::kFirstActionCode) > uint32_t(rd::kLastActionCode - rd::kFirstActionCode)) {
        player->action = 0;
        return;
    }
    const GuestPtr<PlayerActionState> state(sim_calls::AllocTracked(g, rd::kPlayerActionStateSize));
    if (state) {
        state->table = rd::ActionTable(code);
        state->player = player.address();
    }
    player->action = state.address();
    if (entering && state) CallGuest(g, Load32(state->table + 4 * rd::kEnterAction), state.address());
}
TITLE_FUNCTION(0x82096408, SetPlayerAction);

void RebuildPlayerAction(Guest& g, GuestPtr<Player> player) {
    if (RetableActionState(player, player->action_code)) return;
    SetPlayerAction(g, player, player->action_code, 0);
}
TITLE_FUNCTION(0x82098108, RebuildPlayerAction);

uint32_t IsActionCode15(Guest&, GuestPtr<Player> player) {
    return int32_t(player->action_code) == 15 ? 1 : 0;
}
TITLE_FUNCTION(0x820979f0, IsActionCode15);

uint32_t IsActionCode17(Guest&, GuestPtr<Player> player) {
    return int32_t(player->action_code) == 17 ? 1 : 0;
}
TITLE_FUNCTION(0x82097a78, IsActionCode17);

uint32_t IsActionCode14Or15(Guest&, GuestPtr<Player> player) {
    const int32_t code = player->action_code;
    return code == 14 || code == 15 ? 1 : 0;
}
TITLE_FUNCTION(0x82097b38, IsActionCode14Or15);

uint32_t TestActionCodes6To17(Guest& g, GuestPtr<Player> player) {
    switch (int32_t(player->action_code)) {
        case 6:
        case 14:
        case 15:
        case 17:
            return 1;
        case 16:
            return AskRosterSlot(g, player);
        default:
            return 0;
    }
}
TITLE_FUNCTION(0x82097a08, TestActionCodes6To17);

uint32_t QueryActionCodes17To20(Guest& g, GuestPtr<Player> player) {
    const int32_t code = player->action_code;
    if (code >= 17 && code <= 20) return AskRosterSlot(g, player);
    return 1;
}
TITLE_FUNCTION(0x82097ad0, QueryActionCodes17To20);

uint32_t QueryActionOfPlayer(Guest& g, GuestPtr<Player> player) { return AskRosterSlot(g, player); }
TITLE_FUNCTION(0x82097a90, QueryActionOfPlayer);

uint32_t QueryActionUnlessBallTarget(Guest& g, GuestPtr<Player> player) {
    const uint32_t ball = SessionBall();
    if (ball != 0 && GetPlayerAt32(g, GuestPtr<Ball>(ball)) == player.address()) return 1;
    return AskActionSlot(g, player, rd::kQueryActionForController);
}
TITLE_FUNCTION(0x82096ea0, QueryActionUnlessBallTarget);

uint32_t DispatchRecordCallback(Guest& g, GuestPtr<Player> player) {
    return AskActionSlot(g, player, rd::kQueryActionForHolder);
}
TITLE_FUNCTION(0x82096d60, DispatchRecordCallback);

void StepPlayerAction(Guest& g, GuestPtr<Player> player) {
    uint32_t state = 0;
    const uint32_t entry = ActionSlotEntry(player, rd::kStepAction, &state);
    if (state != 0) CallGuest(g, entry, state);
}

void StepPlayerActionWithPad(Guest& g, GuestPtr<Player> player, uint32_t pad_input) {
    uint32_t state = 0;
    const uint32_t entry = ActionSlotEntry(player, rd::kStepActionWithPad, &state);
    if (state != 0) CallGuest(g, entry, state, pad_input);
}

}  // namespace title
