#pragma once
// What a timed object keeps per emitter track: the schedule of its stream, the
// particles it holds (pinned) and where the object was at the last update.

#include <cstdint>

#include "generated/default/effects/particle_pool.h"
#include "generated/default/effects/timed_object.h"

namespace title {

constexpr int32_t kCappedStreamBudget = 20;    // launches per update of a capped stream
constexpr int32_t kFollowingStreamStep = 100;  // slots a following stream grows by

struct EmitterTrackState {
    be<float> nextEmissionTime;
    be<int32_t> capacity;
    GuestPtr<GuestPtr<Particle>> slots;  // capacity entries; null entries are free
    be<float> lastPosition[4];
    uint8_t ownsParticles;
    uint8_t reserved[3];
};
static_assert(sizeof(EmitterTrackState) == 32);

void CreateEmitterTrackState(Guest& g, TimedObjectPtr object, int32_t index);
void UpdateEmitterTrack(Guest& g, TimedObjectPtr object, int32_t index, float clock);
// Lets go of the state's particles and frees its slots; the caller frees the state.
void ReleaseEmitterTrackState(Guest& g, TimedObjectPtr object, int32_t index);

}  // namespace title
