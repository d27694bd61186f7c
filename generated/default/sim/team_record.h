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
    uint8_t foul_exempt;        // +128: the next team foul does not count toward the penalty
    uint8_t pad129[3];
    be<uint32_t> roster_records64[10];  // +132
    be<uint32_t> roster_records28[10];  // +172
    be<int32_t> lineup[5];              // +212: roster entry playing in each slot
    uint8_t roster_changed;             // +232
    uint8_t pad233[3];
    be<int32_t> counter236;  // +236
    uint8_t setup_started;   // +240
    uint8_t setup_variant;   // +241
    uint8_t pad242[2];
    be<float> setup_timer;  // +244
    be<int32_t> team_play;  // +248
    uint8_t setup_toggle;   // +252
    uint8_t pad253[3];
    be<int32_t> play_bucket;      // +256
    be<int32_t> defence;          // +260
    be<int32_t> cue_counters[3];  // +264: the match cue chooser's, changed only on live steps
    uint8_t flag276;              // +276
    uint8_t pad277[3];
};
static_assert(sizeof(Team) == 280);
static_assert(offsetof(Team, side) == 12);
static_assert(offsetof(Team, has_possession) == 24);
static_assert(offsetof(Team, players) == 88);
static_assert(offsetof(Team, match) == 112);
static_assert(offsetof(Team, period_fouls) == 120);
static_assert(offsetof(Team, roster_records64) == 132);
static_assert(offsetof(Team, lineup) == 212);
static_assert(offsetof(Team, roster_changed) == 232);
static_assert(offsetof(Team, counter236) == 236);
static_assert(offsetof(Team, setup_timer) == 244);
static_assert(offsetof(Team, play_bucket) == 256);
static_assert(offsetof(Team, cue_counters) == 264);
static_assert(offsetof(Team, flag276) == 276);

inline constexpr int32_t kTeamPlayers = 5;
inline constexpr int32_t kTeamRosterEntries = 10;

}  // namespace title
