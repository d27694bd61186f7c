// One frame of the particle system with the pool full: the game thread's
// update (which publishes the frame) and the render thread's draw pass over
// the published copy, 2048 quad particles of two kinds.

#include <benchmark/benchmark.h>

#include "bench/gfx_bench_world.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/particle_draw.h"
#include "generated/default/effects/particle_quads.h"
#include "generated/default/effects/particle_update.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "tests/effects/particle_world.h"

namespace {

using namespace title;
using namespace title::effects_data;

// The drawing world with a full particle pool.
struct ParticleBenchWorld : bench::GfxBenchWorld {
    ParticleBenchWorld() {
        test::ResetParticlePool(g);
        Store32(kParticleTextures + 0, Description().address());
        Store32(kParticleTextures + 4, Description().address());
        AllocateParticleQuadQueue(g);
        for (int32_t kind = 0; kind < 2; ++kind) {
            test::DefineParticleKind(g, heap, kind, ParticleFlagMove | ParticleFlagGravity, 1.0e9f);
            auto texture = GuestPtr<TextureResource>(heap.Alloc(sizeof(TextureResource)));
            texture->width = 64;
            texture->height = 64;
            Store32(kParticleDefinitionResources + 4 * uint32_t(kind), texture.address());
        }
        for (int32_t i = 0; i < kMaxParticles; ++i) {
            const float x = float(i % 64);
            test::SpawnParticleKind(g, heap, i % 2, {x, 1, float(i / 64), 1}, {1, 2, 0.5f, 1}, 0.0f);
        }
    }
    ~ParticleBenchWorld() { FreeParticleQuadQueue(g); }
};

void BM_UpdateThenDrawFullPool(benchmark::State& state) {
    ParticleBenchWorld w;
    float now = 0.0f;
    constexpr float kStep = 1.0f / 60.0f;
    for (auto _ : state) {
        now += kStep;
        UpdateParticles(w.g, now, kStep);
        DrawParticles(w.g);
        pgl::TheRecorder().ClearLog();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMaxParticles);
}
BENCHMARK(BM_UpdateThenDrawFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace
