// One frame of the particle system with the pool full: the game thread's
// update (which publishes the frame) and the render thread's draw pass over
// the published copy, 2048 quad particles of two kinds.

#include <benchmark/benchmark.h>

#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/particle_draw.h"
#include "generated/default/effects/particle_quads.h"
#include "generated/default/effects/particle_update.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/platform_device.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/gfx/shader_record.h"
#include "generated/default/image_info.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "generated/default/title_data.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/kernel/video_mode.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/guest_text.h"
#include "tests/effects/particle_world.h"

namespace {

using namespace title;
using namespace title::effects_data;

// Guest memory with the title data, the graphics device made and held, and a
// full particle pool.
struct ParticleBenchWorld {
    tern::memory::Memory memory;
    tern::memory::GuestHeap heap{memory, tern::memory::kHeapBase, 0x04000000};
    tern::kernel::GuestThreadState thread{memory};
    Guest g{thread.context(), memory.base()};

    ParticleBenchWorld() {
        memory.Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        PPCImageInfo info = MakeImageInfo();
        tern::runtime::InstallFunctionTable(info, memory);
        WriteTitleData(memory);
        thread.MakeCurrent();
        crt::InstallHeap(&heap);
        pgl::ResetLibrary();
        pgl::TheRecorder().Reset();
        tern::kernel::SetVideoMode({});
        const uint32_t display = heap.Alloc(8);
        QueryVideoMode(g, display);
        CreatePlatformDevice(g, display);
        GfxCreateDevice(g, 0);
        InitGraphicsDeviceState(g, 1280, 720, 1);
        GfxAcquireDevice(g);

        test::ResetParticlePool(g);
        Store32(kParticleTextures + 0, Description());
        Store32(kParticleTextures + 4, Description());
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
    ~ParticleBenchWorld() {
        FreeParticleQuadQueue(g);
        GfxReleaseDevice(g);
        DestroyGraphicsDevice(g);
        crt::InstallHeap(nullptr);
    }

    // A draw description over a vertex and a pixel shader.
    uint32_t Description() {
        const uint32_t device = ThePlatformDevice();
        const uint32_t blob = heap.Alloc(16);
        tern::memory::WriteGuestString(blob, "compiled shader", 16);
        auto vertex = GuestPtr<ShaderRecord>(heap.Alloc(sizeof(ShaderRecord)));
        vertex->vertexShader = pgl::CreateVertexShader(g, device, blob, 15);
        auto pixel = GuestPtr<ShaderRecord>(heap.Alloc(sizeof(ShaderRecord)));
        pixel->pixelShader = pgl::CreatePixelShader(g, device, blob, 15);
        auto d = GuestPtr<DrawDescription>(heap.Alloc(sizeof(DrawDescription)));
        d->vertexShader = vertex.address();
        d->pixelShader = pixel.address();
        d->passSelector = 1;
        return d.address();
    }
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
