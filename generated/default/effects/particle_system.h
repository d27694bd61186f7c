#pragma once
// Start-up and shutdown of the particle system, the lookups on its definition
// table and the resolution of the names a parsed definition holds.

#include <cstdint>

#include "generated/default/effects/particle_definition.h"
#include "generated/default/title_function.h"

namespace title {

// The texture path is composed in a buffer of this many bytes; a longer path
// leaves the definition without a texture.
constexpr uint32_t kParticlePathBuffer = 1024;
constexpr uint32_t kParticleSineEntries = 360;

void InitParticleSystem(Guest& g, GuestPtr<char> path);
void ShutdownParticleSystem(Guest& g);

int32_t FindParticleDefinitionIndex(Guest& g, GuestPtr<char> name);
float GetParticleDefinitionLifetime(Guest& g, int32_t index);
void BindParticleDefinitionResource(Guest& g, int32_t index, GuestPtr<char> path);
// The resolution step of start-up for definition `index`.
void ResolveParticleDefinition(Guest& g, int32_t index, ParticleDefinitionPtr d, GuestPtr<char> file_path);

ParticleDefinitionPtr GetParticleDefinition(int32_t index);

}  // namespace title
