// The start of a move (at random among the kind-4 moves, or as the move choice
// picks it) and the steps left of its flight.

#include "generated/default/core/assert.h"
#include "generated/default/core/float_convert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/sim/ball_throws.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_facing.h"
#include "generated/default/sim/controller_moves.h"
#include "generated/default/sim/player_links.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"

namespace title {
namespace {

using namespace controller_data;

GuestPtr<ControllerMoveEntry> StartEntryAt(int32_t index) {
    return GuestPtr<ControllerMoveEntry>(kMoveTable + kMoveEntrySize * uint32_t(index));
}

// The flight velocity: the offset `v` over the first phase's time `t1`.
void SetFlightVelocity(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> v, float t1) {
    // DivideVector3 takes its divisor through a guest pointer, hence the stack slot. An offset of
    // (6, 3, 0) over a time of 2 gives (3, 1.5, 0), which covers the offset just as the first
    // phase ends.
    StackBuffer divisor(g, 4);
    divisor.As<be<float>>()[0] = t1;
    DivideVector3(g, GuestPtr<be<float>>(c.address() + uint32_t(offsetof(PlayerController, flight_velocity))),
                  v, divisor.As<be<float>>());
}

// Step counts of the controller's player. A controller without a player has
// nowhere to keep them.
void SetOwnerStepCounts(Guest& g, GuestPtr<PlayerController> c, float steps, float countdown) {
    const GuestPtr<Player> owner(ControllerOwner(c));
    if (owner) SetPlayerStepCounts(g, owner, SaturateToInt32(steps), SaturateToInt32(countdown));
}

// Converts a time into simulation steps: a step time of 0.02 with a unit of 1 would give 50.
float StepsPerTime() { return LoadF32(kFloatUnit) / LoadF32(kStepTime); }

}  // namespace

// Returns 1 when a move was started. Out of range it returns 0 before the draw and before any
// field changes, so the generator is not advanced.
uint32_t StartControllerRandomMove(Guest& g, GuestPtr<PlayerController> c) {
    StackBuffer offset(g, 12);
    const GuestPtr<be<float>> v = offset.As<be<float>>();
    GetControllerBasketOffset(g, c, v);
    const float vx = v[0];
    const float vy = v[1];
    if (MulAdd(vx, vx, vy * vy) > LoadF32(kRandomMoveRangeSq)) return 0;

    int32_t random_moves[kMoveTableCount];
    int32_t count = 0;
    for (int32_t i = 0; i < kMoveTableCount; ++i) {
        if (int32_t(StartEntryAt(i)->kind) == 4) random_moves[count++] = i;
    }
    const uint32_t draw = sim_calls::NextMatchRandom(g);
    // A table without a kind-4 move starts nothing (the draw is still made).
    if (count == 0) return 0;
    const int32_t index = random_moves[int32_t(draw) % count];
    c->move_index = index;
    const ControllerMoveEntry e = *StartEntryAt(index);

    const float scale = LoadF32(kMoveTableTimeScale);
    const float unit = LoadF32(kFloatUnit);
    const float first = e.first;
    const float second = e.second;
    const float third = e.third;
    // The unit is added once to each total, not once per phase. For phases 10, 20 and 5 with unit
    // u, the first phase lasts scale * (10 + u), the flight scale * (30 + u), and the whole move
    // scale * (35 + u).
    const float t1 = scale * (first + unit);
    c->move_first_phase_time = t1;
    const float flight = scale * ((second + first) + unit);
    c->move_countdown = flight;
    c->move_countdown_start = flight;
    SetFlightVelocity(g, c, v, t1);

    const float q = StepsPerTime();
    // The grouping of the sums matters: float addition is not associative, so reordering the terms
    // can change the last bit and with it a step count.
    SetOwnerStepCounts(g, c, (scale * (((third + second) + first) + unit)) * q,
                       (scale * ((second + first) + unit)) * q);
    c->action_flag = 1;
    c->move_phase = 0;
    // GetControllerMoveStepsLeft37 and GetControllerMoveStepsLeft17 assert this flag, so they are
    // meant for moves started here.
    c->random_move = 1;
    sim_calls::FireCue(g, sim_calls::kFireMatchCue10);
    return 1;
}
TITLE_FUNCTION(0x820c2e60, StartControllerRandomMove);

// Returns 1 when a move was started. Unlike the random start it enters state 7, adds no extra unit
// to the phase times, and aims short of the basket by an amount from the table.
uint32_t StartControllerMove(Guest& g, GuestPtr<PlayerController> c, int32_t chance) {
    StackBuffer offset(g, 12);
    const GuestPtr<be<float>> v = offset.As<be<float>>();
    GetControllerBasketOffset(g, c, v);
    const int32_t index = ChooseControllerMove(g, c, v, chance);
    // Stored before the test, so a failed choice leaves move_index at -1 while the rest of the
    // controller stays as it was.
    c->move_index = index;
    if (index < 0) return 0;
    const GuestPtr<ControllerMoveEntry> e = StartEntryAt(index);

    const float scale = LoadF32(kMoveTableTimeScale);
    const float first = e->first;
    const float second = e->second;
    const float third = e->third;
    const float flight = scale * (second + first);
    c->move_countdown = flight;
    c->move_countdown_start = flight;
    c->move_first_phase_time = first * scale;
    if (c->state_word != 7) c->state_word = 7;
    const float t1 = first * scale;

    const int32_t kind = e->kind;
    if (kind == 0) {
        // Its draw comes after those of ChooseControllerMove, and swapping the two would change
        // what both receive. Other kinds leave the match-call fields untouched.
        const uint8_t roll = uint8_t(RollControllerMoveChance(g, c));
        c->match_call_pending = roll;
        // The constant serves here as a factor on the first phase's time, though
        // EnterControllerState3 uses it as a duration.
        if (roll != 0) c->match_call_countdown = LoadF32(kState3LongTime) * t1;
    }

    const uint32_t match = RunningMatch();
    const float d = sim_calls::GetFloat52(g, match);
    const float shift = float(e->length_offset) + LoadF32(kMoveLengthOffset);
    // Shortens the x offset toward either basket: with shift 2 and scale 0.5, an offset of 10 with
    // direction 1 becomes 9, and -10 with direction -1 becomes -9. This must come before
    // SetFlightVelocity, which turns the offset into speed.
    v[0] = MulAdd(-shift, LoadF32(kMoveLengthScale) * d, v[0]);
    // Kind 3 also moves the aim sideways by the same limit that ChooseControllerMove tested
    // against, mirrored by the direction factor.
    if (kind == 3) v[1] = MulAdd(sim_calls::GetFloat52(g, match), e->max_angle, v[1]);
    SetFlightVelocity(g, c, v, t1);

    const float q = StepsPerTime();
    // The second count comes from the entry's count_time, where the random start uses the flight
    // time.
    SetOwnerStepCounts(g, c, (scale * ((third + second) + first)) * q, (float(e->count_time) * scale) * q);
    c->action_flag = 1;
    c->move_phase = 0;
    sim_calls::FireCue(g, sim_calls::kFireMatchCue11);
    c->random_move = 0;
    return 1;
}
TITLE_FUNCTION(0x820c3b98, StartControllerMove);

// The margin is taken off in scaled timer units, before the conversion to steps. With a scaled
// timer of 60 and a margin of 37, 23 units are converted; a timer below the margin gives 0.
int32_t GetControllerMoveStepsLeft(Guest&, GuestPtr<PlayerController> c, int32_t margin) {
    const float x = MulAdd(c->move_countdown, LoadF32(kMoveTimerScale), -float(margin));
    if (x < LoadF32(kFloatOrigin)) return 0;
    return SaturateToInt32(x * (LoadF32(kMoveTableTimeScale) / LoadF32(kStepTime)));
}
TITLE_FUNCTION(0x820c3020, GetControllerMoveStepsLeft);

int32_t GetControllerMoveStepsLeft37(Guest& g, GuestPtr<PlayerController> c) {
    Assert(g, c->random_move);
    return GetControllerMoveStepsLeft(g, c, 37);
}
TITLE_FUNCTION(0x820c4408, GetControllerMoveStepsLeft37);

// The smaller margin reaches 0 later: at 30 units on the scaled timer this still converts 13,
// while the version with 37 already returns 0.
int32_t GetControllerMoveStepsLeft17(Guest& g, GuestPtr<PlayerController> c) {
    Assert(g, c->random_move);
    return GetControllerMoveStepsLeft(g, c, 17);
}
TITLE_FUNCTION(0x820c4448, GetControllerMoveStepsLeft17);

}  // namespace title
