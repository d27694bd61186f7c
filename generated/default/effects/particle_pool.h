#pragma once
// The particle pool: 2048 records, built by the title's static set-up (the
// timed-entry pool). Only what start-up and shutdown need of it lives here yet.

#include <cstdint>

#include "generated/default/effects/effects_data.h"
#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kParticleActiveOffset = 0;
constexpr uint32_t kParticlePinnedOffset = 180;

inline uint32_t GetParticle(int32_t index) {
    return effects_data::kTimedEntryPool + effects_data::kTimedEntrySize * uint32_t(index);
}
// Clears `pinned`, then `active`, so that the next free-list rebuild frees it.
void ResetParticle(Guest& g, uint32_t particle);

}  // namespace title
