/*
 * Moves a controller into a new state by writing its fields directly: state_word, the countdown
 * that state runs on, and the stand target, drift, vertical speed or facing it needs. Most entries
 * call ResetController first and then fill in fields, so the values written here outlast the
 * reset. ComputeControllerFacing later reads the countdowns, facing_angle and air_facing_chosen to
 * decide where the player looks, so an entry must leave them consistent with each other. Jumps
 * toward a point share JumpToward and differ in their state number.
 */
#include "generated/default/sim/controller_entries.h"

#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_facing.h"
#include "generated/default/sim/controller_moves.h"
#include "generated/default/sim/controller_state.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"

namespace title {
namespace {

using namespace controller_data;

float EntryOrigin() { return LoadF32(kFloatOrigin); }

// Changes state_word alone. The countdowns and flags that go with the state are the caller's job.
void EnterState(GuestPtr<PlayerController> c, int32_t state) {
    if (c->state_word != state) c->state_word = state;
}

// The target becomes the body's own position, at the origin height.
void Stand(GuestPtr<PlayerController> c) {
    const GuestPtr<PlayerSlotState> body(c->state_record);
    c->target[0] = body->position[0];
    c->target[1] = body->position[1];
    c->target[2] = EntryOrigin();
}

void ClearDrift(GuestPtr<PlayerController> c) {
    c->drift[0] = EntryOrigin();
    c->drift[1] = EntryOrigin();
}

// The reset has to come first, or it could undo the fields set below. Drift is the floor offset
// times a factor, not a normalised direction, so a farther point gives a faster drift: from (1, 2)
// to (4, 6) the offset is (3, 4) and the drift (3s, 4s) for factor s.
void JumpToward(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> point, int32_t state) {
    ResetController(g, c);
    Stand(c);
    c->air_countdown = LoadF32(kConstB528);
    c->vertical_speed = LoadF32(kJumpStartSpeed);
    const GuestPtr<PlayerSlotState> body(c->state_record);
    const float speed = LoadF32(kDefaultMoveSpeed);
    c->drift[0] = speed * (float(point[0]) - float(body->position[0]));
    c->drift[1] = speed * (float(point[1]) - float(body->position[1]));
    c->action_flag = 1;
    EnterState(c, state);
    // Makes ComputeControllerFacing pick a new heading for this jump. With the flag left at 1 it
    // would go on returning the air_facing of an earlier one.
    c->air_facing_chosen = 0;
}

}  // namespace

void EnterControllerState2(Guest& g, GuestPtr<PlayerController> c) {
    ResetController(g, c);
    c->air_countdown = LoadF32(kState2Time);
    c->action_flag = 1;
    c->vertical_speed = EntryOrigin();
    Stand(c);
    // Tests state_word as ResetController leaves it. If it is still 2, countdown56 is not reloaded
    // here, while air_countdown has already been restarted above.
    if (c->state_word != 2) {
        c->countdown56 = LoadF32(kConstB528);
        c->state_word = 2;
    }
    ClearDrift(c);
}
TITLE_FUNCTION(0x820c35a8, EnterControllerState2);

// Runs no reset, so a move or target in progress carries on beneath the new state.
void EnterControllerState3(Guest& g, GuestPtr<PlayerController> c) {
    const GuestPtr<Player> owner(ControllerOwner(c));
    const uint32_t record = owner ? uint32_t(owner->position) : uint32_t(c->state_record);
    // Multiplying x by the match's direction factor lets one threshold serve both ends of the
    // floor: with a factor of -1, an x of -10 becomes 10. A result below the threshold gets the
    // recovery time, one at or above it the long time.
    const float along = LoadF32(record) * sim_calls::GetFloat52(g, RunningMatch());
    c->hold_countdown =
        LoadF32(kConstB544) > along ? LoadF32(kLandingRecoveryTime) : LoadF32(kState3LongTime);
    c->action_flag = 1;
    EnterState(c, 3);
}
TITLE_FUNCTION(0x820c3a78, EnterControllerState3);

void StartControllerJumpToward(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> point) {
    JumpToward(g, c, point, 5);
}
TITLE_FUNCTION(0x820c38b0, StartControllerJumpToward);

// A jump on the spot: the stand target is the body's own position and the drift is cleared. Unlike
// JumpToward it does not call ResetController.
void StartControllerJump(Guest&, GuestPtr<PlayerController> c) {
    Stand(c);
    c->air_countdown = LoadF32(kConstB528);
    c->action_flag = 1;
    c->vertical_speed = LoadF32(kJumpStartSpeed);
    EnterState(c, 6);
    ClearDrift(c);
    // The jump ends up one step time longer than one started by JumpToward.
    c->air_countdown = LoadF32(kConstB528) + LoadF32(kStepTime);
}
TITLE_FUNCTION(0x820c36d0, StartControllerJump);

void EnterControllerState8(Guest& g, GuestPtr<PlayerController> c) {
    if (c->state_word == 8) {
        c->action_flag = 0;
        return;
    }
    ResetController(g, c);
    c->action_flag = 0;
    EnterState(c, 8);
    Stand(c);
    c->state8_countdown = EntryOrigin();
    c->vertical_speed = EntryOrigin();
    // Fixed once at entry. In state 8 ComputeControllerFacing returns this stored angle when no
    // move is under way, so it does not follow later movement.
    c->facing_angle = GetControllerBasketAngle(g, c);
}
TITLE_FUNCTION(0x820c3750, EnterControllerState8);

// Differs from EnterControllerState8 in that it resets even when already in state 8, raises
// action_flag, and starts state8_countdown at the unit value instead of the origin.
void RestartControllerState8(Guest& g, GuestPtr<PlayerController> c) {
    ResetController(g, c);
    c->action_flag = 1;
    EnterState(c, 8);
    Stand(c);
    c->state8_countdown = LoadF32(kFloatUnit);
    c->vertical_speed = EntryOrigin();
    c->facing_angle = GetControllerBasketAngle(g, c);
}
TITLE_FUNCTION(0x820c37f8, RestartControllerState8);

void ResetControllerToPosition(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> point,
                               uint32_t flag) {
    // The cast drops the higher bytes: a flag of 256 selects state 10, a flag of 1 state 14.
    JumpToward(g, c, point, uint8_t(flag) != 0 ? 14 : 10);
}
TITLE_FUNCTION(0x820c3978, ResetControllerToPosition);

void EnterControllerState11(Guest& g, GuestPtr<PlayerController> c, int32_t mode) {
    ResetController(g, c);
    // While this countdown runs and air_countdown does not, ComputeControllerFacing recomputes the
    // basket angle on each call that gets that far.
    c->jump_wait_countdown = LoadF32(kState11Time);
    c->action_flag = 1;
    Stand(c);
    EnterState(c, 11);
    ClearDrift(c);
    c->wait_enters_hold = 0;
    sim_calls::FireCue(g, sim_calls::kFireMatchCue03);
    c->state11_mode = mode;
    c->air_facing_chosen = 0;
}
TITLE_FUNCTION(0x820c3638, EnterControllerState11);

void StartControllerTurn(Guest& g, GuestPtr<PlayerController> c, int32_t spot, uint32_t flag) {
    ResetController(g, c);
    const int32_t current = GetControllerFacingSector(g, c);
    int32_t distance = spot > current ? spot - current : current - spot;
    // Sectors wrap at 8, so the shorter way round is taken: spot 7 from sector 1 is 6 apart, which
    // becomes 2. A distance of 4 is its own mirror and needs no change.
    if (distance >= 5) distance = 8 - distance;
    const uint32_t far = distance >= 3 ? 1 : 0;
    // Takes one draw from the match generator unless the low byte of `flag` is set, so moving or
    // repeating this call shifts later draws.
    c->turn_variant = ChooseControllerTurnVariant(g, c, far, flag);
    // The same constant is the drift factor in JumpToward and the squared radius in
    // CloseGroundedOpponent, so changing its value affects all three.
    c->turn_countdown = LoadF32(kDefaultMoveSpeed);
    EnterState(c, 12);
    int32_t facing = spot;
    // The opposite sector, kept within 0 to 7: spot 6 gives 2 and spot 1 gives 5.
    if (far != 0 || uint8_t(flag) != 0) facing = spot - 4 >= 0 ? spot - 4 : spot + 4;
    StackBuffer sector(g, 4);
    sector.As<be<int32_t>>()[0] = facing;
    c->facing_angle = GetSectorAngle(g, sector.As<be<int32_t>>());
    c->action_flag = 1;
    sim_calls::FireCue(g, sim_calls::kFireLiveCue1);
}
TITLE_FUNCTION(0x820c4488, StartControllerTurn);

}  // namespace title
