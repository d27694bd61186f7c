#pragma once
// A particle pool as start-up leaves it (every record in its first state, the
// free list 0..2047, the view globals at rest) and helpers that define
// particle kinds and spawn them.

#include <initializer_list>
#include <vector>

#include "generated/default/effects/particle_definition.h"
#include "generated/default/effects/particle_pool.h"
#include "tests/support/guest_fixture.h"

namespace test {

class ParticleFixture : public GuestFixture {
  protected:
    ParticleFixture();

    // A definition with these flags and lifetime in slot `index`; its curves
    // are constant 1.
    title::ParticleDefinitionPtr Define(int32_t index, uint32_t flags, float lifetime = 100.0f);
    // Four guest floats.
    title::ParticleFloats Vec(float x, float y, float z, float w);
    // Spawns `definition` at `position` with `velocity`, no rotation and no tint.
    title::ParticlePtr Spawn(int32_t definition, std::initializer_list<float> position = {0, 0, 0, 1},
                             std::initializer_list<float> velocity = {0, 0, 0, 1}, float start_time = 0.0f);
    title::ParticlePtr At(int32_t index) { return title::GetParticle(guest(), index); }
    // The indices the free list links, from its head.
    std::vector<int32_t> FreeList();
};

}  // namespace test
