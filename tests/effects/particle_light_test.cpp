// The colour the particle lights give a particle at the origin.

#include "generated/default/effects/particle_light.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/effects/particle_fixture.h"

namespace {

using namespace title;

// Host-side description of a light, which Install copies field by field into guest memory. The
// cases fill it by position, so the order of the fields here is part of every case.
struct LightSpec {
    uint32_t type;
    std::array<float, 3> diffuse;
    std::array<float, 3> ambient;
    std::array<float, 3> position;
    std::array<float, 3> direction;
    std::array<float, 4> attenuation;  // constant, linear, quadratic, bias
    float radius;
};

constexpr float kFar = 1.0e6f;

LightSpec Ambient(float r, float g, float b) {
    return {ParticleLightAmbient, {}, {r, g, b}, {}, {}, {}, kFar};
}
// The ambient colour of 9 is there to be ignored: the expected sums hold the diffuse colour only,
// so a directional light that added its ambient part would miss them by far.
LightSpec Directional(std::array<float, 3> direction) {
    return {ParticleLightDirectional, {0.5f, 0.25f, 1.0f}, {9, 9, 9}, {}, direction, {}, kFar};
}

struct LightCase {
    const char* name;
    std::vector<LightSpec> lights;  // a type of 99 with no other field leaves the slot null
    // Alpha comes first, then red, green and blue.
    std::array<float, 4> expected;
};

class ParticleLighting : public test::ParticleFixture {
  protected:
    void Install(const std::vector<LightSpec>& lights) {
        // All 32 slots are cleared first, so a case with fewer lights does not inherit those of
        // the case before it.
        for (uint32_t slot = 0; slot < 32; ++slot) *ParticleLightSlot(slot) = 0u;
        for (uint32_t slot = 0; slot < lights.size(); ++slot) {
            const LightSpec& s = lights[slot];
            if (s.type == kNullSlot) continue;
            const GuestPtr<ParticleLight> l = New<ParticleLight>();
            l->type = s.type;
            for (uint32_t i = 0; i < 3; ++i) {
                l->diffuseColour[i] = s.diffuse[i];
                l->ambientColour[i] = s.ambient[i];
                l->position[i] = s.position[i];
                l->direction[i] = s.direction[i];
            }
            l->attenuationConstant = s.attenuation[0];
            l->attenuationLinear = s.attenuation[1];
            l->attenuationQuadratic = s.attenuation[2];
            l->attenuationBias = s.attenuation[3];
            l->radius = s.radius;
            *ParticleLightSlot(slot) = l.address();
        }
    }

  public:
    // A marker for Install, which skips the slot before any light is created, so this value never
    // reaches guest memory as a type.
    static constexpr uint32_t kNullSlot = 99;
};

TEST_F(ParticleLighting, LightsAddToRedGreenAndBlueByTheirKind) {
    const LightSpec null_slot{ParticleLighting::kNullSlot, {}, {}, {}, {}, {}, 0};
    // A point light adds (diffuse + ambient) * (1 / denominator - bias). At distance 3 with
    // constant 1 and linear 1 the factor is 1 / 4, so red is (0.5 + 0.25) / 4 = 0.1875. With
    // constant 2 and bias 1 it is 0.5 - 1 = -0.5, so red drops from 1 to 1 - 0.375 = 0.625. Reach
    // counts x and y only: the light at z = 3 has a radius of 0.5 and still adds its colour.
    const LightCase cases[] = {
        {"no light: black at full alpha", {}, {1, 0, 0, 0}},
        {"ambient adds its colour unscaled",
         {Ambient(0.25f, 0.5f, 0.75f), Ambient(0.25f, 0, 0)},
         {1, 0.5f, 0.5f, 0.75f}},
        {"directional along +z", {Directional({0, 0, 3})}, {1, 0.5f, 0.25f, 1.0f}},
        {"directional along -z lights alike", {Directional({0, 0, -3})}, {1, 0.5f, 0.25f, 1.0f}},
        {"directional in the x-y plane adds nothing", {Directional({3, -4, 0})}, {1, 0, 0, 0}},
        {"directional without a direction adds nothing", {Directional({0, 0, 0})}, {1, 0, 0, 0}},
        {"point light straight above, attenuated over the full distance",
         {{ParticleLightPoint, {0.5f, 0, 0}, {0.25f, 0, 1}, {0, 0, 3}, {}, {1, 1, 0, 0}, 0.5f}},
         {1, 0.1875f, 0, 0.25f}},
        {"point light with the squared distance term",
         {{ParticleLightPoint, {1, 1, 1}, {}, {0, 0, -2}, {}, {0, 0, 1, 0}, 1}},
         {1, 0.25f, 0.25f, 0.25f}},
        {"point light whose bias exceeds 1 / denominator darkens",
         {Ambient(1, 1, 1),
          {ParticleLightPoint, {0.5f, 0.5f, 0.5f}, {0.25f, 0, 0}, {}, {}, {2, 0, 0, 1}, kFar}},
         {1, 0.625f, 0.75f, 0.75f}},
        {"out of reach in the x-y plane",
         {{ParticleLightAmbient, {}, {1, 1, 1}, {2, 0, 0}, {}, {}, 1.5f}},
         {1, 0, 0, 0}},
        {"a null slot hides every light after it",
         {Ambient(0.25f, 0, 0), null_slot, Ambient(1, 1, 1)},
         {1, 0.25f, 0, 0}},
        {"an unknown kind adds nothing",
         {{7, {1, 1, 1}, {1, 1, 1}, {}, {0, 0, 1}, {1, 0, 0, 0}, kFar}},
         {1, 0, 0, 0}},
    };
    Define(0, 0);
    const ParticlePtr p = Spawn(0);
    // Starts at 9 so that a component the call fails to write, or adds to instead of setting,
    // differs from the expected colour. The buffer is reused, so later cases start from the
    // previous result.
    const ParticleFloats out = Vec(9, 9, 9, 9);
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.name);
        Install(c.lights);
        EXPECT_EQ(ComputeParticleLighting(guest(), out, p), out);
        for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(float(out[i]), c.expected[i]) << "component " << i;
    }
}

}  // namespace
