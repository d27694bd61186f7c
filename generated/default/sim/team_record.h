#pragma once
// One side of the running match.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct Team {
    be<int32_t> pad_count;      // +0: game pads playing for this side
    be<int32_t> pad_slot[2];    // +4: slot index each pad drives, -1 for none
    be<int32_t> side;           // +12
    be<int32_t> handled_phase;  // +16
    be<uint32_t> opponent;      // +20
    uint8_t has_possession;     // +24
    uint8_t pad25[3];
    be<float> spots[5][3];      // +28
    be<uint32_t> players[5];    // +88
    be<uint32_t> designated;    // +108
    be<uint32_t> match;         // +112
    be<int32_t> chosen_member;  // +116
    be<int32_t> period_fouls;   // +120
    be<int32_t> penalty_fouls;  // +124
    uint8_t foul_exempt;        // +128
    uint8_t pad129[3];
    be<uint32_t> roster_records64[10];  // +132
    be<uint32_t> roster_records28[10];  // +172
    be<int32_t> lineup[5];              // +212
    uint8_t roster_changed;             // +232
    uint8_t pad233[3];
    uint8_t counters236[44];  // +236..+279: the team step's own counters and flags
};
static_assert(sizeof(Team) == 280);
static_assert(offsetof(Team, side) == 12);
static_assert(offsetof(Team, has_possession) == 24);
static_assert(offsetof(Team, players) == 88);
static_assert(offsetof(Team, match) == 112);
static_assert(offsetof(Team, roster_records64) == 132);
static_assert(offsetof(Team, lineup) == 212);
static_assert(offsetof(Team, roster_changed) == 232);

}  // namespace title
