#include "generated/default/effects/particle_pool.h"

namespace title {

void ResetParticle(Guest&, uint32_t particle) {
    Store8(particle + kParticlePinnedOffset, 0);
    Store8(particle + kParticleActiveOffset, 0);
}
TITLE_FUNCTION_SYNTHETIC(ResetParticle);

}  // namespace title
