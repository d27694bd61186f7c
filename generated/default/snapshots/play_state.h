#pragma once
// The play-state record of the match, as far as the match set-up needs it:
// reset for a new match and registered with the snapshot store. The play-state
// rules fill in the rest.

#include <cstddef>
#include <cstdint>

#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_function.h"

namespace title {

struct PlayState {
    be<int32_t> phase;      // +0
    uint8_t clock_running;  // +4
    uint8_t pad5[3];
    be<float> time_left;  // +8
    uint8_t fields12[4];
    be<int32_t> period;     // +16
    be<int32_t> scores[2];  // +20
    uint8_t fields28[40];
    uint8_t byte68;
    uint8_t byte69;
    uint8_t fields70[166];
};
static_assert(sizeof(PlayState) == 236);
static_assert(offsetof(PlayState, scores) == 20);
static_assert(offsetof(PlayState, byte68) == 68);

void ResetPlayState(Guest& g, GuestPtr<PlayState> play_state);
void RegisterPlayStateFields(Guest& g, GuestPtr<PlayState> play_state, GuestPtr<MatchSnapshotStore> store);

}  // namespace title
