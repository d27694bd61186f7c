#pragma once
// The particle pool: 2048 particle records at the timed-entry pool, given their
// first state by the title's static set-up, a free list, and the spawn that
// fills a record from its definition.

#include <cstddef>
#include <cstdint>

#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/particle_definition.h"
#include "generated/default/effects/timed_entries.h"
#include "generated/default/title_function.h"

namespace title {

struct Particle {
    uint8_t active;
    be<int32_t> linkIndex;
    uint8_t fixedOrientation;
    uint8_t faceVelocity;
    uint8_t computedTint;
    be<float> fade;
    uint8_t secondBatch;
    uint8_t hasTint;
    uint8_t aliveMark;
    be<int32_t> definitionIndex;
    be<float> tint[4];  // alpha, red, green, blue
    be<float> position[4];
    be<float> rotation[4];  // angles about x, y, z and a fourth value
    be<float> scale;
    be<uint32_t> flags;  // ParticleFlag bits
    RangeRecord curveA;  // scale over age
    be<float> bounce;
    be<float> drag;
    be<float> gravity;
    be<float> extraRate;
    RangeRecord curveB;  // fade over age
    be<float> expiryTime;
    be<int32_t> linkedIndex;
    be<float> floorHeight;
    be<float> spin;
    be<float> startTime;
    uint8_t ownerDriven;
    be<float> orbitFactor;
    be<float> velocity[4];
    uint8_t pinned;
    be<float> spawnValue;
    uint8_t updatedOnce;
};
// The core's static set-up writes the first state by these byte positions.
static_assert(sizeof(Particle) == effects_data::kTimedEntrySize);
static_assert(offsetof(Particle, linkIndex) == 4);
static_assert(offsetof(Particle, fade) == 12);
static_assert(offsetof(Particle, hasTint) == 17);
static_assert(offsetof(Particle, aliveMark) == 18);
static_assert(offsetof(Particle, definitionIndex) == 20);
static_assert(offsetof(Particle, tint) == 24);
static_assert(offsetof(Particle, position) == 40);
static_assert(offsetof(Particle, rotation) == 56);
static_assert(offsetof(Particle, scale) == 72);
static_assert(offsetof(Particle, flags) == 76);
static_assert(offsetof(Particle, curveA) == 80);
static_assert(offsetof(Particle, bounce) == 100);
static_assert(offsetof(Particle, drag) == 104);
static_assert(offsetof(Particle, gravity) == 108);
static_assert(offsetof(Particle, extraRate) == 112);
static_assert(offsetof(Particle, curveB) == 116);
static_assert(offsetof(Particle, expiryTime) == 136);
static_assert(offsetof(Particle, linkedIndex) == 140);
static_assert(offsetof(Particle, floorHeight) == 144);
static_assert(offsetof(Particle, spin) == 148);
static_assert(offsetof(Particle, startTime) == 152);
static_assert(offsetof(Particle, ownerDriven) == 156);
static_assert(offsetof(Particle, orbitFactor) == 160);
static_assert(offsetof(Particle, velocity) == 164);
static_assert(offsetof(Particle, pinned) == 180);
static_assert(offsetof(Particle, spawnValue) == 184);
static_assert(offsetof(Particle, updatedOnce) == 188);
static_assert(effects_data::kTimedEntryCount == uint32_t(kMaxParticles));

using ParticlePtr = GuestPtr<Particle>;
using ParticleFloats = GuestPtr<be<float>>;

// Guest pointers to the four-float fields, for the routines that take them.
inline ParticleFloats ParticleTint(ParticlePtr p) {
    return ParticleFloats(p.address() + offsetof(Particle, tint));
}
inline ParticleFloats ParticlePosition(ParticlePtr p) {
    return ParticleFloats(p.address() + offsetof(Particle, position));
}
inline ParticleFloats ParticleRotation(ParticlePtr p) {
    return ParticleFloats(p.address() + offsetof(Particle, rotation));
}
inline ParticleFloats ParticleVelocity(ParticlePtr p) {
    return ParticleFloats(p.address() + offsetof(Particle, velocity));
}

// The first state of a pool record: nothing live, no definition, constant curves.
void ConstructParticle(Guest& g, ParticlePtr p);

// A free particle index, or one stolen from the weakest unpinned particle; -1
// (after a report) when every particle is pinned.
int32_t AllocateParticle(Guest& g);
ParticlePtr GetParticle(Guest& g, int32_t index);
// Clears `pinned`, then `active`, so that the next free-list rebuild frees it.
void ResetParticle(Guest& g, ParticlePtr p);
// Null when the definition does not exist or no particle can be had; `tint`
// may be null (the record's tint then stays as it was).
ParticlePtr SpawnParticle(Guest& g, int32_t definition, ParticleFloats position, ParticleFloats rotation,
                          ParticleFloats velocity, ParticleFloats tint, float start_time, float spawn_value);

}  // namespace title
