// The computer player's timed actions: a wait before a jump, a flight with
// its pending match call, a hold, a carry, a landing recovery, the jump, the
// ball holder's wait and the plain waits. The first one running is the only
// one that advances in a step.

#include <bit>
#include <cstddef>

#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/sim/ball_hand_over.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_entries.h"
#include "generated/default/sim/controller_step.h"
#include "generated/default/sim/controller_step_data.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/table_read.h"

namespace title {
namespace {

using namespace controller_data;
using controller_step::CountDown;
using controller_step::EnterStateOnce;

float TimedOrigin() { return LoadF32(kFloatOrigin); }
// Strictly above the origin, so a countdown that lands exactly on it has finished.
bool Runs(const be<float>& countdown) { return float(countdown) > TimedOrigin(); }

void SetWanted(GuestPtr<be<float>> d, float x, float y, float height) {
    d[0] = x;
    d[1] = y;
    d[2] = height;
}

// A field of the current move's entry; an index outside the table is
// reported and reads as zero (a code no match call knows, no duration).
uint32_t MoveEntryWord(Guest& g, GuestPtr<PlayerController> c, uint32_t field) {
    return BoundedTableWord(g, kMoveTable, kMoveEntrySize, c->move_index, kMoveTableCount, kMoveTableName,
                            field);
}
float MoveEntryFloat(Guest& g, GuestPtr<PlayerController> c, uint32_t field) {
    // The word's bits are taken as a float, not converted, so the zero read for a bad index
    // becomes 0.0.
    return std::bit_cast<float>(MoveEntryWord(g, c, field));
}
// The flight countdown lengthened by the end phase's duration in `field`.
void AddMoveDuration(Guest& g, GuestPtr<PlayerController> c, uint32_t field) {
    // Adding to the countdown instead of replacing it carries the overshoot into the next phase:
    // -0.01 left over plus a scaled duration of 0.5 gives 0.49.
    c->move_countdown = MulAdd(MoveEntryFloat(g, c, field), LoadF32(kMoveTableTimeScale), c->move_countdown);
}

// Byte offsets into a move table entry, passed as the field to MoveEntryWord and MoveEntryFloat.
constexpr uint32_t kMoveCodeField = 0;
constexpr uint32_t kMoveSecondField = 8;
constexpr uint32_t kMoveThirdField = 12;
constexpr uint32_t kMoveCallValueField = 20;

// Keeps the player on the spot until the countdown ends, then either starts the jump or enters
// state 3. The choice is used up: wait_enters_hold is cleared, so a later wait leads to a jump
// unless it is set again.
void RunJumpWait(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> p, GuestPtr<be<float>> d) {
    const bool expired = CountDown(c->jump_wait_countdown);
    SetWanted(d, p[0], p[1], TimedOrigin());
    if (!expired) return;
    if (c->wait_enters_hold == 0) {
        StartControllerJump(g, c);
    } else {
        c->wait_enters_hold = 0;
        c->action_flag = 1;
        EnterStateOnce(c, 3);
    }
}

// Moves the player along flight_velocity and steps through the phases 0, 1 and 2 each time the
// move countdown runs out. Phase 1 keeps the velocity, phase 2 stands still, and the end of phase
// 2 returns the player to state 1. A pending match call has its own countdown and can fall due in
// whichever phase is running.
void RunFlight(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> p, GuestPtr<be<float>> d) {
    const float dt = LoadF32(kStepTime);
    CountDown(c->move_countdown);
    SetWanted(d, MulAdd(dt, c->flight_velocity[0], p[0]), MulAdd(dt, c->flight_velocity[1], p[1]),
              TimedOrigin());

    // The call's countdown moves only while a call is pending, and clearing the flag first makes
    // it go out once.
    if (c->match_call_pending != 0 && CountDown(c->match_call_countdown)) {
        c->match_call_pending = 0;
        // The call's point is where the flight would be when its countdown ends.
        const float t = c->move_countdown;
        // Projected from this step's point over the time left: x 2.0 with velocity 4.0 and 0.5
        // left gives 4.0. The height below has no base added, only velocity times time.
        const float x = MulAdd(c->flight_velocity[0], t, d[0]);
        const float y = MulAdd(c->flight_velocity[1], t, d[1]);
        const float height = float(c->flight_velocity[2]) * t;
        const int32_t code = int32_t(MoveEntryWord(g, c, kMoveCodeField));
        const float value = MoveEntryFloat(g, c, kMoveCallValueField) * LoadF32(kMoveTableTimeScale);
        if (sim_calls::PostMatchCall(g, RunningMatch(), code, value, x, y, height) != 0)
            ResetController(g, c);
    }

    // The call may have reset the controller: the countdown is read again.
    if (Runs(c->move_countdown)) return;
    c->move_first_phase_time = TimedOrigin();
    switch (int32_t(c->move_phase)) {
        case 0:
            DebugPrintf(g, controller_step_data::kFlightFirstEndFormat, float(d[0]), float(d[1]));
            c->move_phase = 1;
            AddMoveDuration(g, c, kMoveSecondField);
            // A second duration too short to lift the countdown above the origin ends that phase
            // in the same step, hence the fall through to case 1.
            if (Runs(c->move_countdown)) return;
            [[fallthrough]];
        case 1:
            c->move_phase = 2;
            // The wanted point of this step was already set with the old velocity, so the
            // standstill begins with the next step.
            c->flight_velocity[0] = TimedOrigin();
            c->flight_velocity[1] = TimedOrigin();
            AddMoveDuration(g, c, kMoveThirdField);
            DebugPrintf(g, controller_step_data::kFlightSecondEndFormat, float(d[0]), float(d[1]));
            c->random_move = 0;
            return;
        case 2:
            // No case handles -1, so a finished flight does not restart its phases.
            c->move_phase = -1;
            c->random_move = 0;
            c->action_flag = 0;
            EnterStateOnce(c, 1);
            return;
        default:
            return;
    }
}

void RunCarry(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> p, GuestPtr<be<float>> d) {
    const float k = LoadF32(kStepTime) * LoadF32(kCarryRateScale);
    for (int i = 0; i < 3; ++i) {
        d[i] = MulAdd(k, c->carry_velocity[i], p[i]);
        // The start point is shifted by the same amount the other way. If the rate times the
        // velocity is 0.1, a position of 2.0 becomes 2.1 and a start of 1.0 becomes 0.9.
        c->carry_start[i] = MulAdd(-k, c->carry_velocity[i], c->carry_start[i]);
    }
    const GuestPtr<Player> owner(c->player);
    // The owner is 0 when the slot has no player; the carry still advances, but there is no player
    // vector to set.
    if (owner)
        SetPlayerVector104(
            g, owner,
            GuestPtr<be<uint32_t>>(c.address() + uint32_t(offsetof(PlayerController, carry_start))));
    if (CountDown(c->carry_countdown)) {
        EnterStateOnce(c, 1);
        c->action_flag = 0;
    }
}

// Only starts the recovery. The state word stays as it is until the recovery countdown ends in a
// later step, which sets state 1 and clears the action flag.
void StartLandingRecovery(GuestPtr<PlayerController> c) {
    c->action_flag = 1;
    c->landing_recovery = LoadF32(kLandingRecoveryTime);
}

void RunJump(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> p, GuestPtr<be<float>> d,
             uint8_t holds_ball) {
    const int32_t s = c->state_word;
    const float dt = LoadF32(kStepTime);
    // State 2 keeps its vertical speed while it drifts.
    if (s != 2) c->vertical_speed = MulAdd(-dt, LoadF32(kConstB544), c->vertical_speed);
    // The air countdown alone decides the landing; the height is not tested. The wanted height
    // stays that of the working position, and only vertical_speed changes here.
    const bool landed = CountDown(c->air_countdown);
    SetWanted(d, MulAdd(dt, c->drift[0], p[0]), MulAdd(dt, c->drift[1], p[1]), p[2]);
    if (!landed) return;

    // Must come before the branches below, because StartLandingRecovery raises the flag again.
    c->action_flag = 0;
    if (s == 2 && c->first_landing == 0) c->first_landing = 1;
    // State 6 with the ball recovers and sets landing_flag, which the step clears before each
    // action. Without the ball, states 5, 6, 10, 14 and 15 recover without that flag. Everything
    // else goes straight to state 1, for example state 10 with the ball.
    if (s == 6 && holds_ball != 0) {
        c->landing_flag = 1;
        StartLandingRecovery(c);
    } else if (holds_ball == 0 && (s == 10 || s == 5 || s == 6 || s == 14 || s == 15)) {
        StartLandingRecovery(c);
    } else if (s != 1) {
        c->state_word = 1;
    }
    sim_calls::FireMatchCue04(g);
}

void RunHolderWait(GuestPtr<PlayerController> c, GuestPtr<be<float>> p, GuestPtr<be<float>> d,
                   uint8_t holds_ball) {
    const bool expired = CountDown(c->state8_countdown);
    SetWanted(d, p[0], p[1], p[2]);
    if (!expired) return;
    c->action_flag = 0;
    // Uses the ball byte read before the actions ran. A holder goes on to state 8 with the action
    // flag set, the pair SetControllerState8 writes; without the ball the player is released to
    // state 1.
    if (holds_ball == 0) {
        EnterStateOnce(c, 1);
    } else {
        c->action_flag = 1;
        EnterStateOnce(c, 8);
    }
}

// A wait that only holds the player where it stands.
void RunStandWait(GuestPtr<PlayerController> c, be<float>& countdown, GuestPtr<be<float>> p,
                  GuestPtr<be<float>> d, bool release_state) {
    const bool expired = CountDown(countdown);
    SetWanted(d, p[0], p[1], p[2]);
    if (!expired) return;
    c->action_flag = 0;
    // The facing hold passes false and so keeps its state word; the other waits return to state 1.
    if (release_state) EnterStateOnce(c, 1);
}

}  // namespace

bool RunControllerTimedAction(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> p,
                              GuestPtr<be<float>> d, uint8_t holds_ball) {
    // The order of these tests is the priority. A later countdown stays frozen while an earlier
    // one runs: with 0.3 of flight and 1.0 of hold left, the hold is still 1.0 when the flight
    // ends.
    if (Runs(c->jump_wait_countdown)) {
        RunJumpWait(g, c, p, d);
    } else if (Runs(c->move_countdown)) {
        RunFlight(g, c, p, d);
    } else if (Runs(c->facing_hold_countdown)) {
        RunStandWait(c, c->facing_hold_countdown, p, d, false);
    } else if (Runs(c->carry_countdown)) {
        RunCarry(g, c, p, d);
    } else if (Runs(c->landing_recovery)) {
        RunStandWait(c, c->landing_recovery, p, d, true);
    } else if (Runs(c->air_countdown)) {
        RunJump(g, c, p, d, holds_ball);
    } else if (Runs(c->state8_countdown)) {
        RunHolderWait(c, p, d, holds_ball);
    } else if (Runs(c->hold_countdown)) {
        RunStandWait(c, c->hold_countdown, p, d, true);
    } else if (Runs(c->turn_countdown)) {
        RunStandWait(c, c->turn_countdown, p, d, true);
    } else if (Runs(c->stand_countdown)) {
        // Already counted down by the step: the player only stands.
        SetWanted(d, p[0], p[1], TimedOrigin());
    } else {
        // Nothing was written to the wanted point, and UpdatePlayerController then calls
        // MoveControllerTowardTarget to fill it.
        return false;
    }
    return true;
}

}  // namespace title
