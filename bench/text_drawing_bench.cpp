// Text drawing on the render thread: one run of 100 glyphs laid out and drawn
// through the graphics stand-in's recorder (reported per glyph), and the
// draw-state commit when nothing changed since the last draw.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/bitmap_font.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/platform_device.h"
#include "generated/default/gfx/shader_record.h"
#include "generated/default/gfx/text_drawing.h"
#include "generated/default/image_info.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "generated/default/title_data.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/kernel/video_mode.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/guest_text.h"

namespace {

using namespace title;

constexpr uint32_t kGlyphsPerRun = 100;

struct TextWorld {
    tern::memory::Memory memory;
    tern::memory::GuestHeap heap{memory, tern::memory::kHeapBase, 0x08000000};
    tern::kernel::GuestThreadState thread{memory};
    Guest g{thread.context(), memory.base()};
    BitmapFontPtr font;
    GuestPtr<be<uint16_t>> text;
    FloatPtr position, colour;

    TextWorld() {
        memory.Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        thread.MakeCurrent();
        PPCImageInfo info = MakeImageInfo();
        tern::runtime::InstallFunctionTable(info, memory);
        WriteTitleData(memory);
        crt::InstallHeap(&heap);
        pgl::TheRecorder().Reset();
        tern::kernel::SetVideoMode({});
        const uint32_t display = heap.Alloc(8);
        QueryVideoMode(g, display);
        CreatePlatformDevice(g, display);
        GfxCreateDevice(g, 0);
        InitGraphicsDeviceState(g, 1280, 720, 1);
        GfxAcquireDevice(g);

        // A description for the text format over two small shaders.
        auto description = GuestPtr<DrawDescription>(heap.Alloc(sizeof(DrawDescription)));
        const uint32_t blob = heap.Alloc(16);
        auto vertex = GuestPtr<ShaderRecord>(heap.Alloc(sizeof(ShaderRecord)));
        auto pixel = GuestPtr<ShaderRecord>(heap.Alloc(sizeof(ShaderRecord)));
        vertex->vertexShader = pgl::CreateVertexShader(g, ThePlatformDevice(), blob, 15);
        pixel->pixelShader = pgl::CreatePixelShader(g, ThePlatformDevice(), blob, 15);
        description->vertexShader = vertex.address();
        description->pixelShader = pixel.address();
        description->passSelector = 1;
        GfxRegisterDrawDescription(g, 13, description);

        // A font with a glyph for every printable ASCII unit.
        font = BitmapFontPtr(AllocTracked(g, sizeof(BitmapFont)));
        ConstructBitmapFont(g, font);
        std::string file(8, 'F');
        auto put = [&file](int32_t v) {
            file.push_back(char(v & 0xFF));
            file.push_back(char((v >> 8) & 0xFF));
        };
        put(3);
        put(95);
        for (int i = 0; i < 3; ++i) put(0);
        put(12);
        put(9);
        put(0);
        for (int c = 32; c < 127; ++c) {
            for (int32_t f : {c, 0, (c % 16) * 8, (c / 16) * 12, 7, 12, 0, 8}) put(f);
        }
        const uint32_t data = heap.Alloc(uint32_t(file.size()));
        std::memcpy(GuestToHost(data), file.data(), file.size());
        LoadBitmapFont(g, font, GuestPtr<char>(), data, uint32_t(file.size()));
        auto texture = GuestPtr<TextureResource>(heap.Alloc(sizeof(TextureResource)));
        texture->width = 128u;
        texture->height = 128u;
        SetFontTexture(g, font, texture);

        const uint32_t units = heap.Alloc(2 * (kGlyphsPerRun + 1));
        for (uint32_t i = 0; i < kGlyphsPerRun; ++i) Store16(units + 2 * i, uint16_t('A' + i % 26));
        Store16(units + 2 * kGlyphsPerRun, 0);
        text = GuestPtr<be<uint16_t>>(units);
        position = FloatPtr(heap.Alloc(16));
        colour = FloatPtr(heap.Alloc(16));
        for (uint32_t i = 0; i < 4; ++i) colour[i] = 1.0f;
    }
    ~TextWorld() {
        GfxReleaseDevice(g);
        DestroyGraphicsDevice(g);
        crt::InstallHeap(nullptr);
    }
};

void BM_DrawTextRun100Glyphs(benchmark::State& state) {
    TextWorld w;
    uint32_t runs = 0;
    for (auto _ : state) {
        DrawTextRun(w.g, w.font, w.text, w.position, w.colour, 1.0f, 0, 0.0f, 0.0f, -1.0f, 0, 0, FloatPtr(),
                    FloatPtr(), FloatPtr(), FloatPtr());
        if (++runs % 256 == 0) {
            state.PauseTiming();
            pgl::TheRecorder().ClearLog();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGlyphsPerRun);
    state.counters["ns_per_glyph"] =
        benchmark::Counter(double(state.iterations()) * kGlyphsPerRun,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawTextRun100Glyphs);

void BM_CommitWithoutChange(benchmark::State& state) {
    TextWorld w;
    TheGraphicsDevice()->currentDrawDesc = GfxFindDrawDescription(w.g, 13).address();
    GfxCommitDrawState(w.g);
    pgl::TheRecorder().ClearLog();
    for (auto _ : state) benchmark::DoNotOptimize(GfxCommitDrawState(w.g));
    if (pgl::TheRecorder().Commands().size() != 0)
        state.SkipWithError("the unchanged commit made platform calls");
}
BENCHMARK(BM_CommitWithoutChange);

}  // namespace

BENCHMARK_MAIN();
