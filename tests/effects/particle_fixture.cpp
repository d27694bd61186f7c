#include "tests/effects/particle_fixture.h"

#include "generated/default/effects/effects_data.h"

namespace test {

using namespace title;
using namespace title::effects_data;

ParticleFixture::ParticleFixture() {
    for (int32_t i = 0; i < kMaxParticles; ++i) ConstructParticle(guest(), At(i));
    Store32(kParticleFreeHead, 0);
    for (int32_t i = 0; i < kMaxParticles; ++i)
        Store32(kParticleFreeNext + 4 * uint32_t(i), uint32_t(i + 1 < kMaxParticles ? i + 1 : -1));
    StoreF32(kParticleClock, 0.0f);
    StoreF32(kParticleViewAngle, 0.0f);
    for (uint32_t v : {kParticleViewOrigin, kParticleViewOffset}) {
        for (uint32_t i = 0; i < 3; ++i) StoreF32(v + 4 * i, 0.0f);
        StoreF32(v + 12, 1.0f);
    }
}

ParticleDefinitionPtr ParticleFixture::Define(int32_t index, uint32_t flags, float lifetime) {
    const ParticleDefinitionPtr d =
        ConstructParticleDefinition(guest(), ParticleDefinitionPtr(Alloc(sizeof(ParticleDefinition))));
    d->flags = flags;
    d->lifetime = lifetime;
    d->linkedIndex = -1;
    Store32(kParticleDefinitionTable + 4 * uint32_t(index), d.address());
    return d;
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
    const float* p = position.begin();
    const float* v = velocity.begin();
    return SpawnParticle(guest(), definition, Vec(p[0], p[1], p[2], p[3]), Vec(0, 0, 0, 1),
                         Vec(v[0], v[1], v[2], v[3]), ParticleFloats(), start_time, 1.0f);
}

std::vector<int32_t> ParticleFixture::FreeList() {
    std::vector<int32_t> list;
    for (int32_t i = int32_t(Load32(kParticleFreeHead)); i >= 0 && list.size() <= size_t(kMaxParticles);
         i = int32_t(Load32(kParticleFreeNext + 4 * uint32_t(i)))) {
        list.push_back(i);
    }
    return list;
}

}  // namespace test
