// Values of the particle pool's, update's and lighting's constants and
// messages. The title image's own values are not known; these are ours.

#include "generated/default/effects/particle_pool_data.h"

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace effects_data;
using data_origin::C;

constexpr TitleDatum kParticlePoolData[] = {
    DatumF32("effects: particle steal threshold", kParticleStealThreshold, 0.01f, C),
    // Above any fade a curve gives, so that a full pool of opaque particles still yields one.
    DatumF32("effects: particle steal start fade", kParticleStealStartFade, 1.0e10f, C),
    // The spawn subtracts k x the view origin and the update adds it back with the same weight.
    DatumF32("effects: particle orbit factor", kParticleOrbitFactor, 1.0f, C),
    DatumF32("effects: particle ground spawn height", kParticleGroundSpawnHeight, 0.01f, C),
    DatumText("effects: particle on the free list in use", kParticleFreeInUseMessage,
              "particle %d on the free list is in use", C),
    DatumText("effects: no particle to steal", kParticleNoneToStealMessage,
              "particle pool: every particle is pinned", C),
    DatumText("effects: spawn without a particle", kParticleSpawnNoParticleMessage,
              "particle definition %d: no particle to spawn into", C),
    DatumText("effects: particle index out of range", kParticleIndexRangeMessage,
              "particle index %d out of range", C),
    DatumText("effects: particle definition missing", kParticleNoDefinitionMessage,
              "no particle definition at index %d", C),
};
TITLE_DATA_TABLE(kParticlePoolData);

}  // namespace

}  // namespace title
