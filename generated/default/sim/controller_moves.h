#pragma once
// The scripted moves near the basket: the move table, the choice of a move and
// of a turn animation, the roll of a move's match call, the two ways a move
// starts and how many steps of its flight are left.

#include <cstddef>
#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

struct ControllerMoveEntry {
    be<int32_t> code;        // animation and match-call code; 40 never rolls a call
    be<float> first;         // +4: flight durations, in table units
    be<float> second;        // +8
    be<float> third;         // +12
    be<float> count_time;    // +16: gives the second step count of a chosen move
    be<float> call_value;    // +20
    be<float> min_distance;  // +24: planar distance to the basket point
    be<float> max_distance;  // +28
    be<int32_t> kind;        // +32: 0 by distance, 1-2 with angle, 3 with sideline, 4 random only
    uint8_t side;            // +36: the side kinds 1 to 3 need
    uint8_t pad37[3];
    be<float> min_angle;      // +40
    be<float> max_angle;      // +44: the sideline bound or shift of kind 3
    be<float> length_offset;  // +48
};
static_assert(sizeof(ControllerMoveEntry) == 52);
static_assert(offsetof(ControllerMoveEntry, kind) == 32);
static_assert(offsetof(ControllerMoveEntry, min_angle) == 40);

struct ControllerTurnVariant {
    be<int32_t> animation;
    uint8_t far;  // +4
    uint8_t pad5[3];
};
static_assert(sizeof(ControllerTurnVariant) == 8);

// `basket_offset`: three floats, basket point minus body position. `chance`:
// percent for kinds 1 to 3 (0 or less: always preferred when one fits).
// Answers the move index, or -1.
int32_t ChooseControllerMove(Guest& g, GuestPtr<PlayerController> controller,
                             GuestPtr<be<float>> basket_offset, int32_t chance);
uint32_t RollControllerMoveChance(Guest& g, GuestPtr<PlayerController> controller);
// Only the low byte of `skip` counts. Without an entry of the far flag the
// draw is still made and the answer is 0.
int32_t ChooseControllerTurnVariant(Guest& g, GuestPtr<PlayerController> controller, uint32_t far,
                                    uint32_t skip);

// 1 when a kind-4 move started; 0 when the player is beyond the range, or
// when the table has no kind-4 move (after the draw; nothing changes then).
uint32_t StartControllerRandomMove(Guest& g, GuestPtr<PlayerController> controller);
uint32_t StartControllerMove(Guest& g, GuestPtr<PlayerController> controller, int32_t chance);
int32_t GetControllerMoveStepsLeft(Guest& g, GuestPtr<PlayerController> controller, int32_t margin);
int32_t GetControllerMoveStepsLeft37(Guest& g, GuestPtr<PlayerController> controller);
int32_t GetControllerMoveStepsLeft17(Guest& g, GuestPtr<PlayerController> controller);

}  // namespace title
