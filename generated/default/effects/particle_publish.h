#pragma once
// The copy of the particle pool that the render thread reads. The update
// publishes the whole pool once per frame under a short host lock; the render
// thread holds the last published copy while it draws, so it never sees a
// particle the update is still writing. Three copies rotate: the one being
// read, the last published, and the one the next publish fills.

#include <cstdint>
#include <span>

#include "generated/default/effects/particle_pool.h"

namespace title {

// Copies the pool as it stands into a copy no reader holds and makes it the
// last published one. Main thread only.
void PublishParticlePool();

// Holds the last published copy for as long as it lives. One reader at a time
// (the render thread's draw pass).
class PublishedParticles {
  public:
    PublishedParticles();
    ~PublishedParticles();
    PublishedParticles(const PublishedParticles&) = delete;
    PublishedParticles& operator=(const PublishedParticles&) = delete;

    // kMaxParticles records, or none before the first publish.
    std::span<const Particle> particles() const { return particles_; }
    // How many publishes came before this copy (1 for the first).
    uint64_t frame() const { return frame_; }

  private:
    int copy_ = -1;
    std::span<const Particle> particles_;
    uint64_t frame_ = 0;
};

}  // namespace title
