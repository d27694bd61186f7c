// Values of the particle drawing's constants. The title image's own values are
// not known; these are ours.

#include "generated/default/effects/particle_draw_data.h"

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace effects_data;
using data_origin::C;

constexpr TitleDatum kParticleDrawData[] = {
    // A unit quad centred on the particle.
    DatumF32("effects: particle quad low corner", kParticleQuadLow, -0.5f, C),
    DatumF32("effects: particle quad high corner", kParticleQuadHigh, 0.5f, C),
    // A quarter turn lines the quad's long side up with the direction of travel.
    DatumF32("effects: particle quad facing offset", kParticleQuadFacingOffset, 1.5707964f, C),
    DatumF32("effects: particle model dead band low", kParticleModelBandLow, -0.001f, C),
    DatumF32("effects: particle model dead band high", kParticleModelBandHigh, 0.001f, C),
    DatumF32("effects: particle model facing offset", kParticleModelFacingOffset, 1.5707964f, C),
};
TITLE_DATA_TABLE(kParticleDrawData);

}  // namespace

}  // namespace title
