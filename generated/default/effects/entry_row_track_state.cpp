/*
 * Keeps a row of particles spread along a timed object's direction vector and moves them on each
 * update. The update drives everything: while the track is active it creates the row if there is
 * none yet, then writes position, scale and fade into each particle; once the track is inactive it
 * releases the row and frees its state. The state hangs off the object's track state entry, where
 * zero means no row. The update stores the object's length before creating, because the creation
 * sizes the row from it.
 */
#include "generated/default/effects/entry_row_track_state.h"

#include <algorithm>
#include <cmath>

#include "generated/default/core/alloc.h"
#include "generated/default/core/float_convert.h"
#include "generated/default/effects/expression_functions.h"
#include "generated/default/effects/timed_object_data.h"

namespace title {

using namespace effects_data;

namespace {

using EntryRowTrackPtr = GuestPtr<EntryRowTrack>;
using RowStatePtr = GuestPtr<EntryRowTrackState>;

// Gives null both when the object has no state table and when the entry is zero, so callers need
// only one test.
RowStatePtr RowState(TimedObjectPtr object, int32_t index) {
    if (!object->trackStates) return RowStatePtr();
    return RowStatePtr(uint32_t(*TrackStateEntry(object, index)));
}

// Guest pointers are 4 bytes wide, so entry 3 lies 12 bytes past the start of the array.
GuestPtr<GuestPtr<Particle>> RowEntry(RowStatePtr state, int32_t k) {
    return GuestPtr<GuestPtr<Particle>>(state->particles.address() + 4 * uint32_t(k));
}

// Particles the row really has: none when its array could not be allocated.
int32_t RowCount(RowStatePtr state) { return state->particles ? std::max<int32_t>(state->count, 0) : 0; }

}  // namespace

// For 2.25 the ceiling is 3, so 2 is subtracted and 0.25 is left; for 3.0 the result is 1.0, not
// 0. Phases of zero or below come back unchanged.
float WrapRowPhase(float phase) {
    if (!(phase > 1.0f)) return phase;  // NaN stays as it is, as the loop leaves it
    if (std::isinf(phase)) return 1.0f;
    // Below 2^24 subtracting whole ones is exact, so one subtraction of the
    // count the loop would make gives its result.
    return phase - (std::ceil(phase) - 1.0f);
}

// Overwrites the track's entry without looking at it, so the caller must first check that no row
// exists. The entry is written last; an early return leaves it as it was.
void CreateEntryRowTrackState(Guest& g, TimedObjectPtr object, int32_t index, float clock) {
    if (!object->trackStates) return;
    const EntryRowTrackPtr track(GetTrack(g, object->definition, index).address());
    if (!track) return;
    // The count is fixed here for the life of the row: 2 per unit of length and a length of 5 give
    // 10 particles, even if the length changes later.
    const int32_t count = SaturateToInt32(float(track->countPerLength) * float(object->length));
    const RowStatePtr state(AllocTracked(g, sizeof(EntryRowTrackState)));
    if (!state) return;  // reported by the allocator; the next active update tries again
    const uint32_t particles = AllocTracked(g, PointerArrayBytes(count));
    // Without its array the row has no particles.
    state->count = particles ? count : 0;
    state->particles = GuestPtr<GuestPtr<Particle>>(particles);
    const int32_t n = RowCount(state);
    StackBuffer buffer(g, 32);
    const auto rest = GuestPtr<be<float>>(buffer.address());
    rest[0] = 0.0f, rest[1] = 0.0f, rest[2] = 0.0f, rest[3] = 1.0f;
    const auto position = GuestPtr<be<float>>(object.address() + offsetof(TimedObjectBase, position));
    for (int32_t k = 0; k < n; ++k) {
        // No row asks the pool for more particles than it holds.
        const ParticlePtr p = k < kMaxParticles
                                  ? SpawnParticle(g, track->particleDefinitionIndex, position, rest, rest,
                                                  GuestPtr<be<float>>(), clock, object->base.scale)
                                  : ParticlePtr();
        *RowEntry(state, k) = p;
        // A failed spawn leaves a null entry in its place, which the update and the release both
        // skip.
        if (!p) continue;
        p->pinned = 1;
        p->ownerDriven = 1;
        if (track->randomSpin == 1) {
            p->rotation[0] = 0.0f;
            p->rotation[1] = 0.0f;
            p->rotation[2] = RandomUnitFloat(g) * LoadF32(kTimedObjectSpinRange);
            p->rotation[3] = 1.0f;
        }
    }
    *TrackStateEntry(object, index) = state.address();
}
TITLE_FUNCTION_SYNTHETIC(CreateEntryRowTrackState);

// Both times given to the activity test are relative to the object's start, so it sees the span
// since the last update and not just the current moment.
void UpdateEntryRowTrack(Guest& g, TimedObjectPtr object, int32_t index, float clock) {
    const EntryRowTrackPtr track(GetTrack(g, object->definition, index).address());
    if (!track) return;
    const TrackPtr base(track.address());
    const float start = object->base.startTime;
    if (IsActive(g, base, float(object->lastUpdateTime) - start, clock - start) != 1) {
        if (const RowStatePtr state = RowState(object, index)) {
            // The release finds the state through the track entry, so it has to run before the
            // state is freed and the entry cleared.
            ReleaseEntryRowTrackState(g, object, index);
            FreeTracked(g, state.address());
            *TrackStateEntry(object, index) = 0;
        }
        return;
    }
    const float dx = object->base.direction[0], dy = object->base.direction[1],
                dz = object->base.direction[2];
    const float n = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A zero direction counts as length 1, which keeps the divisions by length below finite.
    const float length = n == 0.0f ? 1.0f : n;
    object->length = length;
    if (!RowState(object, index)) CreateEntryRowTrackState(g, object, index, clock);
    const RowStatePtr state = RowState(object, index);
    if (!state) return;
    const float t = (clock - start) - float(track->base.start);
    const float a = EvaluateFirstProgram(g, base, t);
    const float b = EvaluateSecondProgram(g, base, t);
    // The phase is the fraction of the direction vector covered. With 2 particles per unit and
    // length 5 the step is 0.5 / 5 = 0.1, so at t = 0 ten particles sit at about 0.1, 0.2 and on
    // to 1.0; as t grows the whole row shifts and wraps round.
    float phase = LoadF32(kEntryRowDriftSpeed) * t / length;
    const float step = (1.0f / float(track->countPerLength)) / length;
    const int32_t count = RowCount(state);
    for (int32_t k = 0; k < count; ++k) {
        // Advances before the null test, so a missing particle leaves a gap instead of pulling the
        // later ones forward.
        phase = WrapRowPhase(phase + step);
        const ParticlePtr p = *RowEntry(state, k);
        if (!p) continue;
        for (int c = 0; c < 3; ++c)
            p->position[c] = float(object->base.position[c]) + float(object->base.direction[c]) * phase;
        p->position[3] = 1.0f;
        // Blends from the first program's value at the object to the second's at the far end: with
        // a = 2, b = 4 and phase 0.25 the scale is 2.5.
        p->scale = (1.0f - phase) * a + phase * b;
        p->fade = 1.0f;
    }
}
TITLE_FUNCTION_SYNTHETIC(UpdateEntryRowTrack);

void ReleaseEntryRowTrackState(Guest& g, TimedObjectPtr object, int32_t index) {
    const RowStatePtr state = RowState(object, index);
    if (!state) return;
    const int32_t count = RowCount(state);
    for (int32_t k = 0; k < count; ++k)
        if (const ParticlePtr p = *RowEntry(state, k)) ResetParticle(g, p);
    if (state->particles) FreeTracked(g, state->particles.address());
    // With the array pointer null the row counts as empty, so a second release has nothing to
    // reset or free.
    state->particles = GuestPtr<GuestPtr<Particle>>();
}
TITLE_FUNCTION_SYNTHETIC(ReleaseEntryRowTrackState);

}  // namespace title
