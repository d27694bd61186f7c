/*
 * Adds up the light reaching one particle as four floats: a leading 1, then three colour sums that
 * start at 0. It walks the light slots in order and adds each light in reach by a weight that
 * depends on its type. The sums are not limited, so several lights can push a channel above 1.
 */
#include "generated/default/effects/particle_light.h"

#include <cmath>

#include "generated/default/effects/particle_pool_data.h"
#include "generated/default/presentation/presentation_utilities.h"
#include "generated/default/sdk/crt/crt_math.h"

namespace title {

using namespace effects_data;

GuestPtr<be<uint32_t>> ParticleLightSlot(uint32_t slot) {
    return GuestPtr<be<uint32_t>>(kParticleLights + 4 * slot);
}

namespace {

// Colour channel c goes to out[c + 1], because out[0] holds the constant 1.
void AddColour(ParticleFloats out, const be<float> (&colour)[3], float weight) {
    for (uint32_t c = 0; c < 3; ++c) {
        const float add = float(colour[c]) * weight;
        out[c + 1] = float(out[c + 1]) + add;
    }
}

}  // namespace

ParticleFloats ComputeParticleLighting(Guest& g, ParticleFloats out, ParticlePtr p) {
    out[0] = 1.0f;
    out[1] = 0.0f;
    out[2] = 0.0f;
    out[3] = 0.0f;
    const float px = p->position[0], py = p->position[1], pz = p->position[2];
    for (uint32_t slot = 0; slot < kParticleLightSlots; ++slot) {
        const GuestPtr<ParticleLight> light(uint32_t(*ParticleLightSlot(slot)));
        // The first empty slot ends the walk, so lights must fill the slots without gaps; one
        // behind a gap would be ignored.
        if (!light) break;
        const ParticleLight& l = *light;
        const float dx = float(l.position[0]) - px;
        const float dy = float(l.position[1]) - py;
        const float dx2 = dx * dx;
        const float dy2 = dy * dy;
        const float reach = float(l.radius) * float(l.radius);
        // Reach is measured in x and y only, so height never excludes a light, and the test
        // applies to every type. With radius 5, an offset of 3 and 4 gives 25 against 25 and is
        // still lit.
        if (dx2 + dy2 > reach) continue;
        const float dz = float(l.position[2]) - pz;
        const float dz2 = dz * dz;
        const float d2 = (dz2 + dx2) + dy2;
        switch (uint32_t(l.type)) {
            case ParticleLightAmbient:
                AddColour(out, l.ambientColour, 1.0f);
                break;
            case ParticleLightDirectional: {
                StackBuffer normal(g, 16);
                const ParticleFloats n = normal.As<be<float>>();
                // Only the z part of the unit direction counts: (0, 3, 4) becomes (0, 0.6, 0.8)
                // and gives a weight of 0.8.
                SafeNormalizeVector3(g, n, light.At(&ParticleLight::direction).address());
                // Along the z axis either way round, the light is as strong.
                AddColour(out, l.diffuseColour, std::fabs(float(n[2])));
                break;
            }
            case ParticleLightPoint: {
                const float linear = l.attenuationLinear;
                // The root is needed for the linear term alone, so it is skipped when that factor
                // is 0.
                const float d = linear != 0.0f ? crt::Sqrtf(d2) : 0.0f;
                const float ld = linear * d;
                const float qd2 = float(l.attenuationQuadratic) * d2;
                // With squared distance 4, constant 1 and both other factors 0.5, this is 1 + 1 +
                // 2 = 4; a bias of 0.05 then leaves a weight of 0.2.
                const float denominator = (float(l.attenuationConstant) + ld) + qd2;
                // Not clamped: a bias above 1 / denominator darkens the particle.
                const float att = 1.0f / denominator - float(l.attenuationBias);
                AddColour(out, l.ambientColour, att);
                AddColour(out, l.diffuseColour, att);
                break;
            }
            default:
                break;
        }
    }
    return out;
}
TITLE_FUNCTION_SYNTHETIC(ComputeParticleLighting);

}  // namespace title
