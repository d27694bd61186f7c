#include "generated/default/effects/particle_publish.h"

#include <array>
#include <cstring>
#include <mutex>

namespace title {

namespace {

constexpr int kCopies = 3;

struct PublishedPool {
    std::mutex lock;
    std::array<std::array<Particle, kMaxParticles>, kCopies> copies;
    std::array<int, kCopies> readers{};
    std::array<uint64_t, kCopies> frames{};
    int latest = -1;
    uint64_t published = 0;
};

PublishedPool& Pool() {
    static PublishedPool* pool = new PublishedPool();
    return *pool;
}

}  // namespace

void PublishParticlePool() {
    PublishedPool& pool = Pool();
    int target = -1;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        for (int c = 0; c < kCopies && target < 0; ++c) {
            if (c != pool.latest && pool.readers[c] == 0) target = c;
        }
    }
    // With one reader a free copy always exists; should more readers hold
    // every other copy, they keep what they have and this frame is skipped.
    if (target < 0) return;
    // No reader takes `target` until it becomes the latest below.
    std::memcpy(pool.copies[target].data(), GuestToHost(effects_data::kTimedEntryPool),
                sizeof(Particle) * kMaxParticles);
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.latest = target;
    pool.frames[target] = ++pool.published;
}

PublishedParticles::PublishedParticles() {
    PublishedPool& pool = Pool();
    std::lock_guard<std::mutex> hold(pool.lock);
    if (pool.latest < 0) return;
    copy_ = pool.latest;
    ++pool.readers[copy_];
    particles_ = std::span<const Particle>(pool.copies[copy_]);
    frame_ = pool.frames[copy_];
}

PublishedParticles::~PublishedParticles() {
    if (copy_ < 0) return;
    PublishedPool& pool = Pool();
    std::lock_guard<std::mutex> hold(pool.lock);
    --pool.readers[copy_];
}

}  // namespace title
