// Text drawing on the render thread: one run of 100 glyphs laid out and drawn
// through the graphics stand-in's recorder (reported per glyph), and the
// draw-state commit when nothing changed since the last draw.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/gfx_bench_world.h"
#include "generated/default/core/alloc.h"
#include "generated/default/gfx/bitmap_font.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/text_drawing.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "runtime/memory/guest_text.h"

namespace {

using namespace title;

constexpr uint32_t kGlyphsPerRun = 100;

// The base class supplies the guest context and heap. The constructor adds a font, its texture and
// a text run, so the timed loops only draw or commit.
struct TextWorld : bench::GfxBenchWorld {
    BitmapFontPtr font;
    GuestPtr<be<uint16_t>> text;
    FloatPtr position, colour;

    TextWorld() {
        GfxRegisterDrawDescription(g, 13, Description());

        // A font with a glyph for every printable ASCII unit.
        font = BitmapFontPtr(AllocTracked(g, sizeof(BitmapFont)));
        ConstructBitmapFont(g, font);
        std::string file(8, 'F');
        // Appends the low 16 bits of a value, low byte first, whatever the byte order of the host.
        auto put = [&file](int32_t v) {
            file.push_back(char(v & 0xFF));
            file.push_back(char((v >> 8) & 0xFF));
        };
        put(3);
        // This equals the number of records the loop below writes, for the codes 32 to 126; the
        // two must change together.
        put(95);
        for (int i = 0; i < 3; ++i) put(0);
        put(12);
        put(9);
        put(0);
        // Each glyph record is eight 16-bit values. The third and fourth place it on a grid of 8
        // by 12 cells: 'A' is 65, so column 1 and row 4 give 8 and 48. The largest offsets, 120
        // and 84, keep each cell inside the 128 by 128 texture.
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

        // The extra unit holds the terminating zero that ends the run after 100 glyphs.
        const uint32_t units = heap.Alloc(2 * (kGlyphsPerRun + 1));
        for (uint32_t i = 0; i < kGlyphsPerRun; ++i) Store16(units + 2 * i, uint16_t('A' + i % 26));
        Store16(units + 2 * kGlyphsPerRun, 0);
        text = GuestPtr<be<uint16_t>>(units);
        position = FloatPtr(heap.Alloc(16));
        colour = FloatPtr(heap.Alloc(16));
        for (uint32_t i = 0; i < 4; ++i) colour[i] = 1.0f;
    }
};

void BM_DrawTextRun100Glyphs(benchmark::State& state) {
    TextWorld w;
    uint32_t runs = 0;
    for (auto _ : state) {
        DrawTextRun(w.g, w.font, w.text, w.position, w.colour, 1.0f, 0, 0.0f, 0.0f, -1.0f, 0, 0, FloatPtr(),
                    FloatPtr(), FloatPtr(), FloatPtr());
        // Recorded calls would pile up over a long run, so the log is emptied after every 256
        // runs, with the clock stopped to keep that out of the result.
        if (++runs % 256 == 0) {
            state.PauseTiming();
            pgl::TheRecorder().ClearLog();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGlyphsPerRun);
    // An inverted rate is time divided by count: a run taking 2 microseconds is reported as 20 ns
    // per glyph.
    state.counters["ns_per_glyph"] =
        benchmark::Counter(double(state.iterations()) * kGlyphsPerRun,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawTextRun100Glyphs);

void BM_CommitWithoutChange(benchmark::State& state) {
    TextWorld w;
    TheGraphicsDevice()->currentDrawDesc = GfxFindDrawDescription(w.g, 13).address();
    // This first commit takes up the description just selected. Its calls are then cleared from
    // the log, so whatever is found there after the loop came from a repeated commit.
    GfxCommitDrawState(w.g);
    pgl::TheRecorder().ClearLog();
    for (auto _ : state) benchmark::DoNotOptimize(GfxCommitDrawState(w.g));
    if (pgl::TheRecorder().Commands().size() != 0)
        state.SkipWithError("the unchanged commit made platform calls");
}
BENCHMARK(BM_CommitWithoutChange);

}  // namespace

BENCHMARK_MAIN();
