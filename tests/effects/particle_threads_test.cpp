// The game thread updates the particles while the render thread draws them:
// the draw pass only ever sees whole published frames and shares nothing else
// with the update (this test is also run under the thread sanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/particle_draw.h"
#include "generated/default/effects/particle_publish.h"
#include "generated/default/effects/particle_quads.h"
#include "generated/default/effects/particle_update.h"
#include "generated/default/gfx/render_target.h"
#include "runtime/kernel/guest_thread_state.h"
#include "tests/effects/particle_world.h"
#include "tests/gfx/gfx_draw_fixture.h"

namespace {

using namespace title;
using namespace title::effects_data;

// Gives each test a reset pool, both texture slots filled and its own quad queue; the destructor
// frees that queue, so the allocation in the constructor must stay paired with it.
class ParticleThreadsTest : public test::GfxDrawFixture {
  protected:
    ParticleThreadsTest() {
        test::ResetParticlePool(guest());
        Store32(kParticleTextures + 0, Description().address());
        Store32(kParticleTextures + 4, Description().address());
        AllocateParticleQuadQueue(guest());
    }
    ~ParticleThreadsTest() override { FreeParticleQuadQueue(guest()); }
};

TEST_F(ParticleThreadsTest, TenThousandFramesDrawnWhileUpdatedOnAnotherThread) {
    constexpr int kLive = 256;
    constexpr int kFrames = 10000;
    constexpr float kStep = 1.0f / 60.0f;
    // 10000 frames of 1/60 s reach about 167 s, far below this lifetime, so no particle expires
    // and a correct pass counts exactly 256.
    test::DefineParticleKind(guest(), heap(), 3, ParticleFlagMove, 1.0e9f);
    auto texture = New<TextureResource>();
    texture->width = 64;
    texture->height = 64;
    Store32(kParticleDefinitionResources + 4 * 3, texture.address());
    for (int i = 0; i < kLive; ++i)
        test::SpawnParticleKind(guest(), heap(), 3, {0, 0, 0, 1}, {float(i % 5), 1, 0, 1}, 0.0f);
    // Runs before the thread starts, because the very first pass already expects all 256
    // particles.
    UpdateParticles(guest(), 0.0f, 0.0f);
    // Hands the device over: the render thread acquires and releases it on each pass, and this
    // thread takes it back after the join.
    GfxReleaseDevice(guest());

    std::atomic<bool> done{false};
    // Plain variables are enough here: the render thread alone touches them until join() makes its
    // writes visible to this one.
    std::string fault;
    int passes = 0;
    std::thread render([&] {
        tern::kernel::GuestThreadState state(memory());
        Guest g{state.context(), base()};
        while (!done.load(std::memory_order_acquire) && fault.empty()) {
            GfxAcquireDevice(g);
            recorder().ClearLog();
            DrawParticles(g);
            // Both counts are read while the device is still held, before the pass gives it up.
            const int drawn = TheParticleDrawTables().drawable;
            const int queued = TheParticleQuadQueue().countHigh + TheParticleQuadQueue().countLow;
            GfxReleaseDevice(g);
            if (drawn != kLive || queued != kLive)
                fault = "pass " + std::to_string(passes) + " drew " + std::to_string(drawn) + " and queued " +
                        std::to_string(queued);
            ++passes;
        }
    });
    // Time is computed from the frame number instead of summed, so rounding errors do not build
    // up.
    for (int frame = 1; frame <= kFrames; ++frame) UpdateParticles(guest(), kStep * float(frame), kStep);
    done.store(true, std::memory_order_release);
    render.join();
    GfxAcquireDevice(guest());

    EXPECT_EQ(fault, "");
    // Without this, a render loop that ended before its first pass would leave fault empty and the
    // test would succeed having drawn nothing.
    EXPECT_GT(passes, 0);
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
