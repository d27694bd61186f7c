#pragma once
// The lights of the particle system and the colour they give a particle whose
// tint is computed: (alpha, red, green, blue), alpha always 1, the lights
// adding to the other three without a clamp.

#include <cstddef>
#include <cstdint>

#include "generated/default/effects/particle_pool.h"
#include "generated/default/title_function.h"

namespace title {

enum ParticleLightType : uint32_t {
    ParticleLightAmbient = 0,
    ParticleLightDirectional = 1,
    ParticleLightPoint = 2,
};

struct ParticleLight {
    be<uint32_t> type;           // ParticleLightType; any other value lights nothing
    be<float> diffuseColour[3];  // red, green, blue
    be<float> ambientColour[3];
    be<float> position[4];
    be<float> direction[3];
    be<float> attenuationConstant;
    be<float> attenuationLinear;
    be<float> attenuationQuadratic;
    be<float> attenuationBias;
    be<float> radius;  // reach, measured in the x-y plane
};
static_assert(sizeof(ParticleLight) == 76);
static_assert(offsetof(ParticleLight, radius) == 72);

// Slot `slot` of `ParticleLights` (0..31); a null slot ends the table.
GuestPtr<be<uint32_t>> ParticleLightSlot(uint32_t slot);

// Writes the colour of the lights at p's position to out (four floats) and returns out.
ParticleFloats ComputeParticleLighting(Guest& g, ParticleFloats out, ParticlePtr p);

}  // namespace title
