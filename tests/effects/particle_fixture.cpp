/*
 * Puts the particle pool into its reset state before each test and builds the guest-memory
 * arguments that the particle calls take.
 */
#include "tests/effects/particle_fixture.h"

#include "generated/default/effects/effects_data.h"
#include "tests/effects/particle_world.h"

namespace test {

using namespace title;
using namespace title::effects_data;

ParticleFixture::ParticleFixture() { ResetParticlePool(guest()); }

ParticleDefinitionPtr ParticleFixture::Define(int32_t index, uint32_t flags, float lifetime) {
    return DefineParticleKind(guest(), heap(), index, flags, lifetime);
}

ParticleFloats ParticleFixture::Vec(float x, float y, float z, float w) {
    const ParticleFloats v(Alloc(16));
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
    return v;
}

ParticlePtr ParticleFixture::Spawn(int32_t definition, std::initializer_list<float> position,
                                   std::initializer_list<float> velocity, float start_time) {
    return SpawnParticleKind(guest(), heap(), definition, position, velocity, start_time);
}

std::vector<int32_t> ParticleFixture::FreeList() {
    std::vector<int32_t> list;
    // A negative index ends the list. The size test lets at most kMaxParticles + 1 entries in, so
    // a list that loops back on itself still ends and shows up as one entry too many.
    for (int32_t i = int32_t(Load32(kParticleFreeHead)); i >= 0 && list.size() <= size_t(kMaxParticles);
         i = int32_t(Load32(kParticleFreeNext + 4 * uint32_t(i)))) {
        list.push_back(i);
    }
    return list;
}

}  // namespace test
