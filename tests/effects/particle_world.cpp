/*
 * Puts the particle globals in guest memory into a known state and builds definitions and
 * particles through the same construct and spawn calls the tests exercise. The pool has to be
 * reset first, then a definition placed in its table slot, and only then can particles be spawned
 * from that slot.
 */
#include "tests/effects/particle_world.h"

#include "generated/default/effects/effects_data.h"

namespace test {

using namespace title;
using namespace title::effects_data;

namespace {

// Reads four floats whatever the caller passed, so the position and velocity lists must each hold
// at least four. The guest block is not freed here.
ParticleFloats Floats(tern::memory::GuestHeap& heap, const float* v) {
    const ParticleFloats out(heap.Alloc(16));
    for (int i = 0; i < 4; ++i) out[i] = v[i];
    return out;
}

}  // namespace

void ResetParticlePool(Guest& g) {
    for (int32_t i = 0; i < kMaxParticles; ++i) ConstructParticle(g, GetParticle(g, i));
    Store32(kParticleFreeHead, 0);
    // Each slot links to the next one and the last holds -1, which ends the list.
    for (int32_t i = 0; i < kMaxParticles; ++i)
        Store32(kParticleFreeNext + 4 * uint32_t(i), uint32_t(i + 1 < kMaxParticles ? i + 1 : -1));
    StoreF32(kParticleClock, 0.0f);
    StoreF32(kParticleViewAngle, 0.0f);
    for (uint32_t v : {kParticleViewOrigin, kParticleViewOffset}) {
        for (uint32_t i = 0; i < 3; ++i) StoreF32(v + 4 * i, 0.0f);
        StoreF32(v + 12, 1.0f);
    }
}

ParticleDefinitionPtr DefineParticleKind(Guest& g, tern::memory::GuestHeap& heap, int32_t index,
                                         uint32_t flags, float lifetime) {
    const ParticleDefinitionPtr d =
        ConstructParticleDefinition(g, ParticleDefinitionPtr(heap.Alloc(sizeof(ParticleDefinition))));
    // Set after construction, so that the constructor's own first values do not replace them.
    d->flags = flags;
    d->lifetime = lifetime;
    d->linkedIndex = -1;
    Store32(kParticleDefinitionTable + 4 * uint32_t(index), d.address());
    return d;
}

ParticlePtr SpawnParticleKind(Guest& g, tern::memory::GuestHeap& heap, int32_t definition,
                              std::initializer_list<float> position, std::initializer_list<float> velocity,
                              float start_time) {
    const float no_rotation[4] = {0, 0, 0, 1};
    return SpawnParticle(g, definition, Floats(heap, position.begin()), Floats(heap, no_rotation),
                         Floats(heap, velocity.begin()), ParticleFloats(), start_time, 1.0f);
}

}  // namespace test
