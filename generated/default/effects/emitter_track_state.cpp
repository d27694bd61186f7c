/*
 * Launches the particles of a timed object's emitter tracks and keeps the per-track state between
 * updates. UpdateEmitterTrack is the entry for an update: it drops or keeps the state of an
 * inactive track, otherwise works out the launch offset, creates the state on first use and hands
 * over to Burst, FollowingStream or CappedStream. All three launch through Launch and may hold
 * particles in the state's slot array, where a held particle is marked as pinned. The two streams
 * also share a schedule, nextEmissionTime, that carries unfinished intervals into the next update.
 * ReleaseEmitterTrackState gives up the held particles and the array.
 */
#include "generated/default/effects/emitter_track_state.h"

#include <algorithm>
#include <cmath>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/float_convert.h"
#include "generated/default/effects/expression_functions.h"
#include "generated/default/effects/particle_system.h"
#include "generated/default/effects/timed_object_data.h"
#include "generated/default/presentation/presentation_utilities.h"

namespace title {

using namespace effects_data;

namespace {

using EmitterTrackPtr = GuestPtr<EmitterTrack>;
using EmitterStatePtr = GuestPtr<EmitterTrackState>;

// Emissions dropped one by one before the rest of a long backlog is skipped
// in a single step.
constexpr int32_t kEmitterDropStepLimit = 4096;

// Null has two causes: the object has no state array, or this track has no state yet. Callers
// treat both alike.
EmitterStatePtr EmitterState(TimedObjectPtr object, int32_t index) {
    if (!object->trackStates) return EmitterStatePtr();
    return EmitterStatePtr(uint32_t(*TrackStateEntry(object, index)));
}

// Slots the state really has: none when its array could not be allocated.
int32_t UsableSlots(EmitterStatePtr state) {
    // A negative capacity can come out of the track's program, so it is clamped here before it
    // serves as a loop bound.
    return state->slots ? std::max<int32_t>(state->capacity, 0) : 0;
}

GuestPtr<GuestPtr<Particle>> Slot(EmitterStatePtr state, int32_t k) {
    return GuestPtr<GuestPtr<Particle>>(state->slots.address() + 4 * uint32_t(k));
}

// Moves the schedule on by one interval after an emission, made or dropped.
// False ends the emission loop: once the time no longer advances in single
// precision the schedule counts as caught up, and a long run of dropped
// emissions is skipped in one step.
bool StepSchedule(float& next, float interval, float limit, bool dropped, int32_t& dropped_steps) {
    // At 16777216 a float has a spacing of 2, so adding 0.5 gives the same value back and the
    // caller's loop would not end.
    const float advanced = next + interval;
    if (!(advanced > next)) return false;
    next = advanced;
    if (dropped && ++dropped_steps >= kEmitterDropStepLimit) {
        if (next <= limit) {
            // Jumps to the first scheduled time past the limit and keeps the rhythm. With next =
            // 4, interval = 2.5 and limit = 10, n is floor(2.4) + 1 = 3 and next becomes 11.5.
            const double n = std::floor((double(limit) - double(next)) / double(interval)) + 1.0;
            next = float(double(next) + n * double(interval));
        }
        return false;
    }
    return true;
}

struct LaunchFrame {
    float offset[3];  // O0, scaled by the object
};

ParticlePtr Launch(Guest& g, TimedObjectPtr object, EmitterTrackPtr track, const LaunchFrame& frame, float tb,
                   float v, bool following) {
    // One block holds three vectors of four floats: position at byte 0, rotation at 16, velocity
    // at 32.
    StackBuffer buffer(g, 48);
    const auto p = GuestPtr<be<float>>(buffer.address());
    const auto r = GuestPtr<be<float>>(buffer.address() + 16);
    const auto vel = GuestPtr<be<float>>(buffer.address() + 32);
    for (int k = 0; k < 4; ++k) p[k] = float(object->base.position[k]);
    r[0] = 0.0f, r[1] = 0.0f, r[2] = 0.0f, r[3] = 1.0f;
    // The track's offset does not displace the start point; with the jitter added it is the
    // direction that, multiplied by v, becomes the velocity.
    float o[4] = {frame.offset[0], frame.offset[1], frame.offset[2], 1.0f};
    const float scale = object->base.scale;
    const float centre = LoadF32(kEmitterJitterCentre);
    for (int k = 0; k < 3; ++k) {
        const float spread = float(track->spread[k]) * scale;
        o[k] += spread * (RandomUnitFloat(g) - centre);
    }
    // Random spin wins over the track's fixed angle, and the fixed angle applies to following
    // streams alone. Otherwise the angle stays 0.
    if (track->randomSpin == 1)
        r[2] = RandomUnitFloat(g) * LoadF32(kTimedObjectSpinRange);
    else if (following)
        r[2] = float(track->spinAngle);
    const int32_t definition = track->particleDefinitionIndex;
    // A converging particle starts where a lifetime's travel at v = 1 would take it and flies
    // back. With o = (2, 0, 0) and a lifetime of 3 it starts 6 units out and moves at -2 x v, so
    // at v = 1 and constant velocity it arrives as it expires.
    if (track->converge == 1) {
        const float lifetime = GetParticleDefinitionLifetime(g, definition);
        for (int k = 0; k < 3; ++k) p[k] = float(p[k]) + lifetime * o[k];
        p[3] = 1.0f;
        for (int k = 0; k < 3; ++k) o[k] = -o[k];
    }
    for (int k = 0; k < 3; ++k) vel[k] = o[k] * v;
    vel[3] = o[3];
    return SpawnParticle(g, definition, p, r, vel, GuestPtr<be<float>>(), tb, scale);
}

// Needs a particle that is not null and an index inside the array. The mark stays until
// ReleaseEmitterTrackState clears it or the particle is reset.
void Pin(EmitterStatePtr state, int32_t k, ParticlePtr p) {
    *Slot(state, k) = p;
    p->pinned = 1;
}

void Burst(Guest& g, TimedObjectPtr object, EmitterTrackPtr track, EmitterStatePtr state,
           const LaunchFrame& frame, float clock) {
    // A count that left no slot array launches nothing, and no burst asks the
    // pool for more than it holds.
    if (!state->slots) return;
    // Evaluated once at time 0, so the particles of a burst share one speed factor and differ by
    // their jitter.
    const float v = EvaluateSecondProgram(g, TrackPtr(track.address()), 0.0f);
    const int32_t count = std::min<int32_t>(UsableSlots(state), kMaxParticles);
    for (int32_t k = 0; k < count; ++k) {
        const ParticlePtr p = Launch(g, object, track, frame, clock, v, false);
        // Without ownership the particles are launched but not recorded, and the slots stay empty.
        // A failed launch also leaves its slot empty.
        if (state->ownsParticles == 1 && p) {
            AssertMsg(g, *Slot(state, k) ? 0 : 1, kEmitterSlotTakenMessage, k);
            Pin(state, k, p);
        }
    }
}

// Keeps `p` in the first free slot from `free`, growing the array when full.
void KeepFollowed(Guest& g, EmitterStatePtr state, int32_t& free, ParticlePtr p) {
    const int32_t slots = UsableSlots(state);
    // The caller passes -1 when its scan met no empty slot; the search then starts at 0 and can
    // still find slots that the same scan emptied.
    for (int32_t k = std::max(free, 0); k < slots; ++k) {
        if (*Slot(state, k)) continue;
        Pin(state, k, p);
        free = k;
        return;
    }
    const int32_t grown = slots + kFollowingStreamStep;
    const uint32_t array = AllocTracked(g, PointerArrayBytes(grown));
    if (!array) return;  // reported; the particle is left to expire by itself
    // The old pointers must be copied before the old array is freed below. The added slots are
    // cleared because later scans take a nonzero word for a particle.
    for (int32_t k = 0; k < grown; ++k)
        Store32(array + 4 * uint32_t(k), k < slots ? uint32_t(Slot(state, k)->address()) : 0u);
    if (state->slots) FreeTracked(g, state->slots.address());
    state->slots = GuestPtr<GuestPtr<Particle>>(array);
    state->capacity = grown;
    Pin(state, slots, p);
    free = slots;
}

void FollowingStream(Guest& g, TimedObjectPtr object, EmitterTrackPtr track, EmitterStatePtr state,
                     const LaunchFrame& frame, float clock) {
    const TrackPtr base(track.address());
    // Time since the track's start: with clock 12, object start 10 and track start 0.5, t is 1.5.
    const float t = (clock - float(object->base.startTime)) - float(track->base.start);
    const float rate = EvaluateFirstProgram(g, base, t);
    // The test guards the division below. At or below the minimum rate the schedule and the held
    // particles are left alone.
    if (rate > LoadF32(kEmitterMinimumRate)) {
        const float interval = 1.0f / rate;
        float next = state->nextEmissionTime;
        // The first update puts the schedule exactly on the limit, so one particle leaves at once.
        // At rate 4 and clock 10, next and limit are both 9.75; after the launch next is 10, and
        // an update at 10.5 launches for 10 and 10.25.
        if (next == LoadF32(kTimedObjectUnsetTime)) next = clock - interval;
        float d[3];
        for (int k = 0; k < 3; ++k) d[k] = float(object->base.position[k]) - float(state->lastPosition[k]);
        int32_t free = -1;
        const int32_t slots = UsableSlots(state);
        for (int32_t k = 0; k < slots; ++k) {
            const ParticlePtr p = *Slot(state, k);
            if (!p) {
                if (free < 0) free = k;
                continue;
            }
            if (float(p->expiryTime) < clock) {
                // The particle is reset before its slot is cleared, as the slot holds the pointer.
                // One that expires exactly at the clock is kept for this update.
                ResetParticle(g, p);
                *Slot(state, k) = ParticlePtr();
            } else {
                // Held particles move by the object's own step since the last update. New ones are
                // launched after this scan, from the current position, and so must not receive the
                // step.
                for (int c = 0; c < 3; ++c) p->position[c] = float(p->position[c]) + d[c];
                p->position[3] = 1.0f;
            }
        }
        const float v = EvaluateSecondProgram(g, base, t);
        const float limit = clock - interval;
        int32_t launched = 0, dropped_steps = 0;
        while (next <= limit) {
            // No update launches more particles than the pool holds.
            const bool dropped = launched >= kMaxParticles;
            if (!dropped) {
                ++launched;
                if (const ParticlePtr p = Launch(g, object, track, frame, next, v, true))
                    KeepFollowed(g, state, free, p);
            }
            if (!StepSchedule(next, interval, limit, dropped, dropped_steps)) break;
        }
        state->nextEmissionTime = next;
    }
    // Stored even when the rate was too low to emit; otherwise the next emitting update would
    // apply the whole distance moved since then at once.
    for (int k = 0; k < 4; ++k) state->lastPosition[k] = float(object->base.position[k]);
}

// Unlike FollowingStream, this leaves launched particles where they are, does not grow the array
// and limits launches per update by a fixed budget. The expiry scan comes before the rate test, so
// expired particles are reset even while nothing is emitted.
void CappedStream(Guest& g, TimedObjectPtr object, EmitterTrackPtr track, EmitterStatePtr state,
                  const LaunchFrame& frame, float clock) {
    const TrackPtr base(track.address());
    const int32_t slots = UsableSlots(state);
    int32_t search = -1;
    for (int32_t k = 0; k < slots; ++k) {
        const ParticlePtr p = *Slot(state, k);
        if (!p) {
            if (search < 0) search = k;
            continue;
        }
        if (float(p->expiryTime) < clock) {
            ResetParticle(g, p);
            *Slot(state, k) = ParticlePtr();
        }
    }
    // No slot was empty before the scan, but the scan may have emptied some, so the search starts
    // from the beginning.
    if (search < 0) search = 0;
    const float t = (clock - float(object->base.startTime)) - float(track->base.start);
    const float v = EvaluateSecondProgram(g, base, t);
    const float rate = EvaluateFirstProgram(g, base, t);
    if (!(rate > LoadF32(kEmitterMinimumRate))) return;
    const float interval = 1.0f / rate;
    float next = state->nextEmissionTime;
    if (next == LoadF32(kTimedObjectUnsetTime)) next = clock - interval;
    const float limit = clock - interval;
    int32_t budget = kCappedStreamBudget, dropped_steps = 0;
    while (next <= limit) {
        const bool dropped = budget == 0;
        if (!dropped) {
            --budget;
            int32_t found = -1, k = search;
            for (; k < slots; ++k) {
                if (!*Slot(state, k)) {
                    found = k;
                    break;
                }
            }
            // Continues behind the slot just considered. When none was free, k has reached the end
            // and later searches stop at once; particles are still launched, but not held.
            search = k + 1;
            const ParticlePtr p = Launch(g, object, track, frame, next, v, false);
            if (state->ownsParticles == 1 && p && found >= 0) {
                AssertMsg(g, *Slot(state, found) ? 0 : 1, kEmitterSlotTakenMessage, found);
                Pin(state, found, p);
            }
        }
        if (!StepSchedule(next, interval, limit, dropped, dropped_steps)) break;
    }
    state->nextEmissionTime = next;
}

// A state that owns its particles survives the track's inactive time; any other is removed. The
// release has to come first because it finds the state through the entry that is cleared last, and
// a cleared entry lets a later active update start afresh.
void DropEmitterState(Guest& g, TimedObjectPtr object, int32_t index) {
    const EmitterStatePtr state = EmitterState(object, index);
    if (!state || state->ownsParticles == 1) return;
    ReleaseEmitterTrackState(g, object, index);
    FreeTracked(g, state.address());
    *TrackStateEntry(object, index) = 0;
}

}  // namespace

// Writes the entry without looking for an existing state, so the caller checks first, as
// UpdateEmitterTrack does.
void CreateEmitterTrackState(Guest& g, TimedObjectPtr object, int32_t index) {
    if (!object->trackStates) return;
    const EmitterTrackPtr track(GetTrack(g, object->definition, index).address());
    if (!track) return;
    const float a = EvaluateFirstProgram(g, TrackPtr(track.address()), 0.0f);
    int32_t capacity;
    if (float(track->base.duration) == 0.0f) {
        capacity = SaturateToInt32(a);
    } else {
        // For a stream the first program gives a rate, and rate x lifetime is the number alive
        // together: 20 per time unit and a lifetime of 1.5 need 30 slots. For a burst, above, the
        // program's value is the count itself.
        capacity = SaturateToInt32(a * GetParticleDefinitionLifetime(g, track->particleDefinitionIndex));
        if (track->follow == 1 && capacity < kFollowingStreamStep) capacity = kFollowingStreamStep;
    }
    const EmitterStatePtr state(AllocTracked(g, sizeof(EmitterTrackState)));
    if (!state) return;  // reported by the allocator; the next active update tries again
    state->nextEmissionTime = LoadF32(kTimedObjectUnsetTime);
    state->capacity = capacity;
    const uint32_t bytes = PointerArrayBytes(capacity);
    // A failed allocation still leaves a state, with a null array that UsableSlots reports as 0
    // slots.
    const uint32_t slots = AllocTracked(g, bytes);
    for (uint32_t k = 0; slots && k < bytes / 4; ++k) Store32(slots + 4 * k, 0);
    state->slots = GuestPtr<GuestPtr<Particle>>(slots);
    // Starting from the current position makes the first movement step zero.
    for (int k = 0; k < 4; ++k) state->lastPosition[k] = float(object->base.position[k]);
    state->ownsParticles = track->ownsParticles;
    *TrackStateEntry(object, index) = state.address();
}
TITLE_FUNCTION_SYNTHETIC(CreateEmitterTrackState);

void UpdateEmitterTrack(Guest& g, TimedObjectPtr object, int32_t index, float clock) {
    const EmitterTrackPtr track(GetTrack(g, object->definition, index).address());
    // A negative index means that the track has no particle definition to launch.
    if (!track || int32_t(track->particleDefinitionIndex) < 0) return;
    const float start = object->base.startTime;
    if (IsActive(g, TrackPtr(track.address()), float(object->lastUpdateTime) - start, clock - start) != 1) {
        DropEmitterState(g, object, index);
        return;
    }
    const float fx = object->base.direction[0], fy = object->base.direction[1],
                fz = object->base.direction[2];
    // The right vector is the direction's horizontal perpendicular, (fy, -fx, 0) normalised. It
    // stays zero for a vertical direction, which has no horizontal part to normalise.
    float right[3] = {0.0f, 0.0f, 0.0f};
    if (fx != 0.0f || fy != 0.0f) {
        StackBuffer buffer(g, 32);
        const auto in = GuestPtr<be<float>>(buffer.address());
        const auto out = GuestPtr<be<float>>(buffer.address() + 16);
        in[0] = fy, in[1] = -fx, in[2] = 0.0f, in[3] = 0.0f;
        SafeNormalizeVector3(g, out, in);
        for (int k = 0; k < 3; ++k) right[k] = out[k];
    }
    const float forward[3] = {fx, fy, fz};
    const float up[3] = {0.0f, 0.0f, 1.0f};
    const float scale = object->base.scale;
    // Track offsets are ordered forward, up, right. With direction (1, 0, 0), right is (0, -1, 0);
    // offset (3, 1, 2) at scale 2 becomes (3, -2, 1) x 2 = (6, -4, 2).
    LaunchFrame frame;
    for (int k = 0; k < 3; ++k)
        frame.offset[k] = (float(track->offset[0]) * forward[k] + float(track->offset[2]) * right[k] +
                           float(track->offset[1]) * up[k]) *
                          scale;
    if (!EmitterState(object, index)) CreateEmitterTrackState(g, object, index);
    // Read again because the creation can fail.
    const EmitterStatePtr state = EmitterState(object, index);
    if (!state) return;
    if (float(track->base.duration) == 0.0f)
        Burst(g, object, track, state, frame, clock);
    else if (track->follow == 1)
        FollowingStream(g, object, track, state, frame, clock);
    else
        CappedStream(g, object, track, state, frame, clock);
}
TITLE_FUNCTION_SYNTHETIC(UpdateEmitterTrack);

void ReleaseEmitterTrackState(Guest& g, TimedObjectPtr object, int32_t index) {
    const EmitterStatePtr state = EmitterState(object, index);
    if (!state) return;
    const int32_t slots = UsableSlots(state);
    for (int32_t k = 0; k < slots; ++k) {
        const ParticlePtr p = *Slot(state, k);
        if (!p) continue;
        // Owned particles end with the state; others live on unpinned.
        if (state->ownsParticles == 1)
            ResetParticle(g, p);
        else
            p->pinned = 0;
    }
    if (state->slots) FreeTracked(g, state->slots.address());
    // Clearing the pointer makes a second release harmless to the array, since UsableSlots is then
    // 0. The state block itself remains, and freeing it is the caller's part.
    state->slots = GuestPtr<GuestPtr<Particle>>();
}
TITLE_FUNCTION_SYNTHETIC(ReleaseEmitterTrackState);

}  // namespace title
