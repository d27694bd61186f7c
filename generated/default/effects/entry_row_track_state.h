#pragma once
// What a timed object keeps per entry-row track: the row of pinned particles
// it lays along its direction and drives every update.

#include <cstdint>

#include "generated/default/effects/particle_pool.h"
#include "generated/default/effects/timed_object.h"

namespace title {

struct EntryRowTrackState {
    be<int32_t> count;
    GuestPtr<GuestPtr<Particle>> particles;  // count entries, owned
};
static_assert(sizeof(EntryRowTrackState) == 8);

void CreateEntryRowTrackState(Guest& g, TimedObjectPtr object, int32_t index, float clock);
void UpdateEntryRowTrack(Guest& g, TimedObjectPtr object, int32_t index, float clock);
// Resets the row's particles and frees its array; the caller frees the state.
void ReleaseEntryRowTrackState(Guest& g, TimedObjectPtr object, int32_t index);
// Wraps a row phase into (0, 1] as repeated subtraction of one would, in
// constant time.
float WrapRowPhase(float phase);

}  // namespace title
