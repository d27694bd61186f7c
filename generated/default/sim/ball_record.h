#pragma once
// The match's ball, held by the match session, and the 64-byte state record
// that carries its position and motion as the rest of the game sees it.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct Ball {
    be<uint32_t> position_record;  // +0: the BallState the ball update reads
    be<uint32_t> motion_record;    // +4: the BallState written; always the same record
    be<int32_t> holder_slot;       // +8: -1 for none
    be<int32_t> last_slot;         // +12: who held or caught it last, -1 none
    be<int32_t> carried_steps;     // +16: held steps on the carried path
    be<float> velocity[3];         // +20: per step
    be<int32_t> receiver_slot;     // +32: -1 none
    uint8_t catch_follow_up;       // +36
    uint8_t in_flight;             // +37: a shot is in flight
    uint8_t pad38[2];
    be<int32_t> value;                // +40: points of the shot
    be<float> launch_parameter;       // +44
    be<int32_t> dead_ball_countdown;  // +48: steps
    uint8_t thrown;                   // +52
    uint8_t roll_success;             // +53
    uint8_t pad54[2];
    be<float> roll_chance;    // +56
    be<int32_t> catch_delay;  // +60: steps; no catch while positive
    uint8_t byte64;
    uint8_t pad65[3];
    be<int32_t> passer_slot;  // +68: the last holder before the last catch
    be<float> since_catch;    // +72
    be<float> flight_time;    // +76
};
static_assert(sizeof(Ball) == 80);
static_assert(offsetof(Ball, holder_slot) == 8);
static_assert(offsetof(Ball, receiver_slot) == 32);
static_assert(offsetof(Ball, value) == 40);
static_assert(offsetof(Ball, thrown) == 52);
static_assert(offsetof(Ball, roll_chance) == 56);
static_assert(offsetof(Ball, catch_delay) == 60);
static_assert(offsetof(Ball, passer_slot) == 68);
static_assert(offsetof(Ball, flight_time) == 76);

// Written whole: a writer builds all 64 bytes and copies them through Ball+4.
struct BallState {
    be<float> position[3];   // x, y, height: a court position
    be<float> predicted[3];  // +12
    be<float> velocity[3];   // +24: per unit time
    uint8_t free_in_play;    // +36
    uint8_t pad37[3];
    be<int32_t> presentation_mode;  // +40: -1 none, 0..5 from the ball update, 6 placed
    uint8_t has_receiver;           // +44
    uint8_t pad45[3];
    be<float> receiver_position[3];  // +48
    uint8_t receiver_on_side0;       // +60
    uint8_t pad61[3];
};
static_assert(sizeof(BallState) == 64);
static_assert(offsetof(BallState, velocity) == 24);
static_assert(offsetof(BallState, presentation_mode) == 40);
static_assert(offsetof(BallState, has_receiver) == 44);
static_assert(offsetof(BallState, receiver_on_side0) == 60);

inline constexpr int32_t kBallPlacedMode = 6;

}  // namespace title
