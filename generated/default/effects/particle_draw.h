#pragma once
// The render thread's particle pass: the live particles of the last published
// pool copy, ordered by definition (model particles first, then quads), drawn
// as models or queued as quads, and the quad queue drawn at the end.

#include <array>
#include <cstdint>

#include "generated/default/effects/particle_pool.h"
#include "generated/default/title_function.h"

namespace title {

// The pass's order tables, rewritten every frame; render thread only.
struct ParticleDrawTables {
    std::array<int32_t, kMaxParticleDefinitions> counts{};  // drawable particles per definition
    std::array<int32_t, kMaxParticleDefinitions> start{};   // next free position per definition
    std::array<int32_t, kMaxParticles> order{};             // particle indices in drawing order
    int32_t drawable = 0;                                   // entries of order in use
};
const ParticleDrawTables& TheParticleDrawTables();

// Draws the particles once per frame, graphics lock held.
void DrawParticles(Guest& g);

}  // namespace title
