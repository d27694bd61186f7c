#pragma once
// The particle drawing's constants, in the particle system's part of the upper
// title-data region. Their values are in particle_draw_data.cpp.

#include <cstdint>

namespace title::effects_data {

constexpr uint32_t kParticleQuadLow = 0x8478f400;           // float: low corner coordinate of the unit quad
constexpr uint32_t kParticleQuadHigh = 0x8478f404;          // float: high corner coordinate
constexpr uint32_t kParticleQuadFacingOffset = 0x8478f408;  // float: z angle added to a velocity-facing quad
constexpr uint32_t kParticleModelBandLow = 0x8478f40c;      // float: angles above it and
constexpr uint32_t kParticleModelBandHigh = 0x8478f410;     // float: below it add no rotation
constexpr uint32_t kParticleModelFacingOffset =
    0x8478f414;  // float: z angle added to a velocity-facing model

}  // namespace title::effects_data
