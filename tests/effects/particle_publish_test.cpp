// The render thread's copy of the pool: stable while held, whole frames only.

#include "generated/default/effects/particle_publish.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "generated/default/effects/particle_update.h"
#include "tests/effects/particle_fixture.h"

namespace {

using namespace title;

class ParticlePublish : public test::ParticleFixture {};

// A velocity of 4 over steps of 0.25 moves the particle by 1 each frame, so x equals the number of
// updates: 1 in the held copy, 4 after three more.
TEST_F(ParticlePublish, AHeldCopyStaysAsItWasWhileLaterFramesArePublished) {
    Define(0, ParticleFlagMove);
    const ParticlePtr p = Spawn(0, {0, 0, 0, 1}, {4, 0, 0, 1});
    UpdateParticles(guest(), 0.25f, 0.25f);
    PublishedParticles held;
    ASSERT_EQ(held.particles().size(), size_t(kMaxParticles));
    EXPECT_EQ(float(held.particles()[0].position[0]), 1.0f);
    EXPECT_EQ(held.particles()[0].updatedOnce, 1);
    EXPECT_EQ(held.particles()[1].active, 0);

    for (int frame = 2; frame <= 4; ++frame) UpdateParticles(guest(), 0.25f * float(frame), 0.25f);
    EXPECT_EQ(float(p->position[0]), 4.0f);
    EXPECT_EQ(float(held.particles()[0].position[0]), 1.0f) << "the held copy is not written";

    // Taken while the first copy is still held, so two frames must be readable at the same time.
    const PublishedParticles latest;
    EXPECT_EQ(float(latest.particles()[0].position[0]), 4.0f);
    EXPECT_EQ(latest.frame(), held.frame() + 3);
}

// The update publishes 10 000 frames while another thread reads: every copy it
// gets is one whole frame, all particles at the same point of their path.
TEST_F(ParticlePublish, AReaderOnAnotherThreadOnlyEverSeesWholeFrames) {
    constexpr int kLive = 64;
    constexpr int kFrames = 10000;
    // A power of two, so each sum of steps up to 10000 / 64 = 156.25 is exact in a float. The
    // reader can therefore compare positions with != instead of a tolerance.
    constexpr float kStep = 1.0f / 64.0f;
    // The lifetime is far longer than the run, so no particle expires and the reader may demand
    // that all 64 are active.
    Define(0, ParticleFlagMove, 1.0e9f);
    for (int i = 0; i < kLive; ++i) Spawn(0, {0, 0, 0, 1}, {1, 1, 1, 1});
    // Publishes a frame that already holds the spawned particles before the reader starts.
    UpdateParticles(guest(), 0.0f, 0.0f);

    std::atomic<bool> done{false};
    // The reader alone touches this string and the count while it runs. The main thread looks at
    // them only after join, so they need no atomics.
    std::string fault;
    int copies = 0;
    std::thread reader([&] {
        float last = 0.0f;
        while (!done.load(std::memory_order_acquire) && fault.empty()) {
            const PublishedParticles copy;
            const auto particles = copy.particles();
            if (particles.empty()) continue;
            const float x = particles[0].position[0];
            for (int i = 0; i < kLive && fault.empty(); ++i) {
                const Particle& p = particles[i];
                if (!p.active || float(p.position[0]) != x || float(p.position[1]) != x ||
                    float(p.position[2]) != x) {
                    fault = "a copy mixes frames at particle " + std::to_string(i);
                }
            }
            // Equal positions are fine, since the reader may get the same frame twice; a smaller
            // one means an older frame came after a newer one.
            if (x < last) fault = "a copy went back in time";
            last = x;
            ++copies;
        }
    });
    for (int frame = 1; frame <= kFrames; ++frame) UpdateParticles(guest(), kStep * float(frame), kStep);
    done.store(true, std::memory_order_release);
    reader.join();
    EXPECT_EQ(fault, "");
    // Keeps the test from passing without having looked at a single copy, as empty ones are
    // skipped uncounted.
    EXPECT_GT(copies, 0);
    EXPECT_EQ(float(At(0)->position[0]), kStep * float(kFrames));
}

}  // namespace
