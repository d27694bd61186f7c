// The computer player's step: owner, arrival count, state repairs, the
// countdowns, one timed action or the movement, then the step's output.

#include "generated/default/sim/controller_step.h"

#include <cstring>

#include "generated/default/core/float_ops.h"
#include "generated/default/sim/attack_tests.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_output.h"
#include "generated/default/sim/controller_step_data.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/slot_player.h"

namespace title {

namespace controller_step {

bool CountDown(be<float>& countdown) {
    countdown = float(countdown) - LoadF32(controller_data::kStepTime);
    return !(float(countdown) > LoadF32(controller_data::kFloatOrigin));
}

}  // namespace controller_step

namespace {

using controller_step::CountDown;
using controller_step::EnterStateOnce;

// A countdown that sends the player back to state 1 when it runs out.
void RunReleaseCountdown(GuestPtr<PlayerController> c, be<float>& countdown) {
    if (!(float(countdown) > LoadF32(controller_data::kFloatOrigin))) return;
    if (CountDown(countdown)) {
        c->action_flag = 0;
        EnterStateOnce(c, 1);
    }
}

}  // namespace

void UpdatePlayerController(Guest& g, GuestPtr<PlayerController> c) {
    const float z = LoadF32(controller_data::kFloatOrigin);
    const float step = LoadF32(controller_data::kStepTime);

    // A slot outside the table or without a player leaves the owner unknown
    // (0) for this step; the next step looks again.
    if (c->player == 0) c->player = PlayerOfSlot(c->slot_index);
    const GuestPtr<Player> owner(c->player);

    StackBuffer points(g, 36);
    const GuestPtr<be<float>> p = points.As<be<float>>();
    const GuestPtr<be<float>> p0(points.address() + 12);
    const GuestPtr<be<float>> d(points.address() + 24);
    const GuestPtr<PlayerSlotState> current(c->state_record);
    for (int i = 0; i < 3; ++i) {
        p[i] = float(current->position[i]);
        p0[i] = float(current->position[i]);
        d[i] = z;
    }

    const float dx = float(p[0]) - float(c->target[0]);
    const float dy = float(p[1]) - float(c->target[1]);
    if (SumOfProducts(dx, dx, dy, dy) < LoadF32(controller_step_data::kArrivalRadiusSq))
        c->arrival_count = int32_t(c->arrival_count) + 1;
    else
        c->arrival_count = 0;

    // A hold or a wait for the target that lost its reason ends before any countdown runs.
    if (c->state_word == 3 && c->holds_ball == 0 && !(float(c->hold_countdown) > z)) {
        c->hold_countdown = z;
        c->state_word = 1;
        c->action_flag = 0;
    }
    if (c->state_word == 13 && c->holds_ball == 0) {
        c->target_countdown = z;
        c->state_word = 1;
        c->action_flag = 0;
    }

    float after_carry = float(c->after_carry_countdown) - step;
    if (after_carry < z) after_carry = z;
    c->after_carry_countdown = after_carry;

    const uint32_t phase3 = owner ? TestHolderPhase3Action(g, owner) : 0;
    const uint32_t boosted = owner ? IsPlayerBoosted(g, owner) : 0;
    const int32_t roster_class = c->roster_class;
    const uint32_t roster_word = c->roster_word;
    const uint8_t holds_ball = c->holds_ball;
    c->landing_flag = 0;

    RunReleaseCountdown(c, c->stand_countdown);
    RunReleaseCountdown(c, c->state4_countdown);

    if (!RunControllerTimedAction(g, c, p, d, holds_ball)) MoveControllerTowardTarget(g, c, p, p0, d);

    FinishControllerStep(g, c, d, p, p0);

    // The words the step read before its actions ran; the output step builds
    // the rest of the record and leaves these to the step.
    const GuestPtr<PlayerSlotState> next(c->next_record);
    next->word48 = roster_class;
    next->roster_word = roster_word;
    next->holds_ball = holds_ball;
    next->byte57 = uint8_t(boosted);
    next->byte58 = uint8_t(phase3);
}
TITLE_FUNCTION(0x820c4578, UpdatePlayerController);

}  // namespace title
