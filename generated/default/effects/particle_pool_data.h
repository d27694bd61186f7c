#pragma once
// The particle pool's, update's and lighting's constants, messages and globals,
// in the particle system's part of the upper title-data region. Their values
// are in particle_pool_data.cpp.

#include <cstdint>

namespace title::effects_data {

constexpr uint32_t kParticleStealThreshold = 0x8478e000;     // float: a fade below it is stolen at once
constexpr uint32_t kParticleStealStartFade = 0x8478e004;     // float: the steal scan's first best fade
constexpr uint32_t kParticleOrbitFactor = 0x8478e008;        // float: k of view-relative particles
constexpr uint32_t kParticleGroundSpawnHeight = 0x8478e00c;  // float: y of a ground spawn

// `ParticleLights`: 32 pointers to light records; the first null ends the table.
constexpr uint32_t kParticleLights = 0x8478e040;
constexpr uint32_t kParticleLightSlots = 32;

// Messages, 64 bytes apart.
constexpr uint32_t kParticleFreeInUseMessage = 0x8478e100;  // %d: the particle index
constexpr uint32_t kParticleNoneToStealMessage = 0x8478e140;
constexpr uint32_t kParticleSpawnNoParticleMessage = 0x8478e180;  // %d: the definition index
constexpr uint32_t kParticleIndexRangeMessage = 0x8478e1c0;       // %d: the particle index
constexpr uint32_t kParticleNoDefinitionMessage = 0x8478e200;     // %d: the definition index

}  // namespace title::effects_data
