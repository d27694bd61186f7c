/*
 * Prepares the players of a match and forwards per-player requests to their controllers or team. A
 * slot's state record is registered with the snapshot store, and the player and its controller
 * both point at that same record instead of holding copies. ConstructPlayer has to run before
 * InitPlayer, which hands the stored controller to the controller calls. A pad number is kept in
 * the player and in the controller, with a negative number meaning no pad.
 */
#include "generated/default/match/player.h"

#include <cmath>

#include "generated/default/core/assert.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/sdk/crt/crt_format.h"

namespace title {
namespace {

using namespace match_data;

float Zero() { return LoadF32(kFloatZero); }

}  // namespace

void RegisterPlayerSlot(Guest& g, GuestPtr<PlayerSlot> slot, GuestPtr<MatchSnapshotStore> store) {
    RegisterSlotState(g, GuestPtr<PlayerSlotState>(slot->state), slot->slot_index, store);
}
TITLE_FUNCTION(0x820c7bd8, RegisterPlayerSlot);

void RegisterSlotState(Guest& g, GuestPtr<PlayerSlotState> state, int32_t slot_index,
                       GuestPtr<MatchSnapshotStore> store) {
    // The label carries the slot index and is built in a temporary buffer, with the buffer size as
    // the limit of the formatted text.
    StackBuffer label(g, kSlotLabelBufferSize);
    crt::Snprintf(g, label.address(), kSlotLabelBufferSize, kSlotLabelFormat, slot_index);
    match_calls::RegisterRecordFields(g, store.address(), state.address(), label.address(),
                                      kSlotStateFieldTable, kSlotStateFieldCount, kPlayerSlotStateSize);
}
TITLE_FUNCTION(0x820c0e50, RegisterSlotState);

GuestPtr<Player> ConstructPlayer(Guest& g, GuestPtr<Player> player, GuestPtr<PlayerSlot> slot) {
    // This stores the address of the slot's state, so reading through position sees the live
    // record.
    player->position = slot->state;
    const uint32_t controller = match_calls::Allocate(g, kPlayerControllerSize);
    if (controller) ConstructPlayerController(g, GuestPtr<PlayerController>(controller), slot);
    player->controller = controller;
    return player;
}
TITLE_FUNCTION(0x82095d78, ConstructPlayer);

void ConstructPlayerController(Guest&, GuestPtr<PlayerController> controller, GuestPtr<PlayerSlot> slot) {
    // Both record pointers start on the same state record.
    controller->state_record = slot->state;
    controller->next_record = slot->state;
}
TITLE_FUNCTION(0x820c0ef0, ConstructPlayerController);

void InitPlayer(Guest& g, GuestPtr<Player> player, GuestPtr<PlayerSlot> slot, int32_t, GuestPtr<Team> team) {
    const int32_t slot_index = slot->slot_index;
    player->slot_index = slot_index;
    // Five slots make a team, so slots 0 to 4 and 5 to 9 both map to positions 0 to 4. Slot 7
    // gives position 2, which PositionRestartKind turns into restart kind 5.
    player->team_position = slot_index % 5;

    player->byte0 = 0;
    player->byte29 = 0;
    player->wait_steps = 0;
    player->action = 0;
    player->action_code = 0;
    player->word48 = 0;
    player->byte57 = 0;
    player->word100 = 0;
    player->shot_countdown = 0;
    player->byte130 = 0;
    player->reaction_style = 0;

    // Uses the controller that ConstructPlayer stored, and comes before the position is set on it
    // below.
    match_calls::InitController(g, player->controller, slot.address());

    player->team = team.address();
    // Any nonzero team side is stored as 1.
    player->side = team->side != 0 ? 1 : 0;

    const float z = Zero();
    {
        // The inner scope ends the temporary buffer's life as soon as the controller call returns.
        StackBuffer origin(g, 12);
        GuestPtr<be<float>> xyz = origin.As<be<float>>();
        xyz[0] = z;
        xyz[1] = z;
        xyz[2] = z;
        match_calls::SetControllerPosition(g, player->controller, origin.address());
    }

    // Points the player at the state of the slot passed in, which matters if that is not the slot
    // it was constructed with.
    player->position = slot->state;
    // With -1 here IsPadControlled gives 0 and GetPadIndex gives -1 until a pad is set.
    player->pad = -1;
    player->word144 = -1;
    player->word164 = -1;
    player->byte128 = 1;
    for (int i = 0; i < 3; ++i) {
        player->float64[i] = z;
        player->float104[i] = z;
        player->float172[i] = z;
    }
    player->pass_timer = z;
    player->routine_timer = z;
    player->hold_timer = z;
    player->float152[0] = z;
    player->float152[1] = z;
    player->holds_ball = 0;
    player->byte30 = 0;
    player->byte84 = 0;
    player->word116 = 0;
    player->byte120 = 0;
    player->byte129 = 0;
    player->byte140 = 0;
    player->byte160 = 0;
    player->byte168 = 0;
    player->byte169 = 0;
    player->byte188 = 0;
    player->reaction_count = 0;
}
TITLE_FUNCTION(0x82095de0, InitPlayer);

void SetPlayerPad(Guest&, GuestPtr<Player> player, int32_t pad) {
    player->pad = pad;
    // The controller keeps its own copy of the pad, so both are written together to stay equal. A
    // player whose controller allocation failed gets only the first.
    if (uint32_t controller = player->controller) GuestPtr<PlayerController>(controller)->pad = pad;
}
TITLE_FUNCTION(0x82095f50, SetPlayerPad);

int32_t GetPadIndex(Guest&, GuestPtr<Player> player) {
    const int32_t pad = player->pad;
    // Folds every negative value into -1, so callers can compare with a single number.
    return pad < 0 ? -1 : pad;
}
TITLE_FUNCTION(0x82095f60, GetPadIndex);

// Pad 0 is a real pad; only negative numbers mean none.
uint32_t IsPadControlled(Guest&, GuestPtr<Player> player) { return int32_t(player->pad) >= 0 ? 1 : 0; }
TITLE_FUNCTION(0x82095f78, IsPadControlled);

void ControllerResetFromPlayer(Guest& g, GuestPtr<Player> player) {
    match_calls::ResetController(g, player->controller);
}
TITLE_FUNCTION(0x82095f28, ControllerResetFromPlayer);

void ThinkPlayer(Guest& g, GuestPtr<Player> player) {
    match_calls::UpdatePlayerController(g, player->controller);
}
TITLE_FUNCTION(0x82095f30, ThinkPlayer);

void AssignPadToPlayer(Guest& g, GuestPtr<Player> player, int32_t pad) {
    // Goes through the team, since a team mate may have to give the pad up; player->team must
    // therefore be set, as InitPlayer does.
    match_calls::HandPadToTeamPlayer(g, player->team, player.address(), pad);
}
TITLE_FUNCTION(0x82095f38, AssignPadToPlayer);

void NormalizeFlatVector(Guest& g, GuestPtr<be<float>> v) {
    const float x = v[0];
    const float y = v[1];
    const float xx = x * x;
    const float yy = y * y;
    const float length = std::sqrt(xx + yy);
    const float z = Zero();
    // The test is exact, yet components so small that their squares underflow to zero end here
    // too. It also keeps the division below from dividing by zero.
    if (length == z) {
        AssertMsgValue(g, 0, kZeroVectorMessage);
        v[0] = z;
        v[1] = z;
        v[2] = z;
        return;
    }
    // For (3, 4, 7) the length is 5 and the scale 0.2, giving (0.6, 0.8, 0): the height neither
    // counts towards the length nor survives.
    const float scale = LoadF32(kFloatOne) / length;
    v[0] = x * scale;
    v[1] = y * scale;
    v[2] = z;
}
TITLE_FUNCTION(0x82095ce0, NormalizeFlatVector);

uint32_t AlwaysTrue(Guest&) { return 1; }
TITLE_FUNCTION(0x82095d70, AlwaysTrue);

}  // namespace title
