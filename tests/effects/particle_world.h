#pragma once
// The particle pool as start-up leaves it and helpers that define particle
// kinds and spawn them: shared by the particle test fixtures and the particle
// benchmark, so it depends on no test framework.

#include <initializer_list>

#include "generated/default/effects/particle_definition.h"
#include "generated/default/effects/particle_pool.h"
#include "runtime/memory/guest_heap.h"

namespace test {

// Every record in its first state, the free list 0..2047, the view globals at rest.
void ResetParticlePool(Guest& g);
// A definition with these flags and lifetime in slot `index`; its curves are constant 1.
title::ParticleDefinitionPtr DefineParticleKind(Guest& g, tern::memory::GuestHeap& heap, int32_t index,
                                                uint32_t flags, float lifetime);
// Spawns `definition` at `position` with `velocity`, no rotation and no tint.
title::ParticlePtr SpawnParticleKind(Guest& g, tern::memory::GuestHeap& heap, int32_t definition,
                                     std::initializer_list<float> position,
                                     std::initializer_list<float> velocity, float start_time);

}  // namespace test
