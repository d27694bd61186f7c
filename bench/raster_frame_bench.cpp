// Recorded frames replayed through the real GPU plugin in a 1280 x 720
// window (run it under Xvfb; on Mesa's software renderer it measures the
// rasteriser on the CPU): the time a frame takes from hand-off to swap, its
// median and 99th percentile, with its draw calls, state changes and CPU
// seconds as counters.
//
// Two frames are recorded here through the graphics library, as the title
// draws a match (the players a little further on in the second), and
// replayed in turn: a clear, a textured court over the whole screen, 40
// textured models of 1152 triangles each (indexed, depth-tested, culled, two
// shader pairs, six noise textures in 8888, DXT1 and DXT5, a matrix each:
// ten players of about 64 x 160 pixels, thirty crowd and scenery models of
// about 77 x 72 pixels), 12 batches of 32 blended
// particle quads (additive, depth writes off), the resolve into the front
// buffer and the Present; and two UI lists of 24 rectangles, 8 images and
// 12 texts.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/proc_cpu.h"
#include "generated/default/image_info.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "generated/default/title_data.h"
#include "runtime/cpu/function_table.h"
#include "runtime/cvar/cvar.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/ui/guest_frame_file.h"
#include "runtime/ui/presenter.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/window.h"
#include "tests/support/plugin_window.h"
#include "tests/support/screen_pixel.h"

namespace {

using namespace title::pgl;

constexpr uint32_t kWidth = 1280, kHeight = 720;

constexpr const char* kVertexShader = R"(pgl-shader vertex
out vec4 colour;
out vec2 uv;
void main() {
    vec4 p = vec4(in_position.xyz, 1.0);
    gl_Position = vec4(dot(p, c[4]), dot(p, c[5]), dot(p, c[6]), dot(p, c[7]));
    colour = in_color;
    uv = in_texcoord0;
}
)";
constexpr const char* kUnlitPixelShader = R"(pgl-shader pixel
in vec4 colour;
in vec2 uv;
void main() { out_color = texture(s[0], uv) * colour; }
)";
constexpr const char* kLitPixelShader = R"(pgl-shader pixel
in vec4 colour;
in vec2 uv;
void main() {
    vec4 t = texture(s[0], uv);
    out_color = vec4(t.rgb * (c[0].rgb + colour.rgb * c[1].rgb), t.a);
}
)";

struct Vertex {
    float x, y, z;
    uint32_t argb;
    float u, v;
};

class Recording {
  public:
    Recording() {
        memory_.Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        thread_.MakeCurrent();
        PPCImageInfo info = title::MakeImageInfo();
        tern::runtime::InstallFunctionTable(info, memory_);
        title::WriteTitleData(memory_);
        title::crt::InstallHeap(&heap_);
        ResetLibrary();
        TheRecorder().Reset();
    }
    ~Recording() {
        SetFrameSink(nullptr);
        ResetLibrary();
        title::crt::InstallHeap(nullptr);
    }

    // Records `count` frames as described at the top, the players a little
    // further on in each (as in play: the same models, other matrices), and
    // returns what each Present handed over.
    std::vector<std::shared_ptr<const tern::ui::GuestDrawList>> Record(int count) {
        MakeDevice();
        const uint32_t textures[6] = {Texture(kFormatA8R8G8B8, 256), Texture(kFormatDxt1, 256),
                                      Texture(kFormatDxt5, 256),     Texture(kFormatA8R8G8B8, 128),
                                      Texture(kFormatDxt1, 512),     Texture(kFormatDxt5, 128)};
        const uint32_t court = Texture(kFormatA8R8G8B8, 512, false), spark = Texture(kFormatDxt5, 64);
        const uint32_t vs = Shader(kVertexShader, true);
        const uint32_t unlit = Shader(kUnlitPixelShader, false), lit = Shader(kLitPixelShader, false);
        const auto [vertex_buffer, index_buffer, index_count] = Grid(24);

        std::vector<std::shared_ptr<const tern::ui::GuestDrawList>> recorded;
        SetFrameSink([&](const PresentedFrame& f) { recorded.push_back(f.draws); });
        for (int frame = 0; frame < count; ++frame)
            RecordFrame(textures, court, spark, vs, unlit, lit, vertex_buffer, index_buffer, index_count,
                        0.01f * float(frame));
        SetFrameSink(nullptr);
        return recorded;
    }

  private:
    void RecordFrame(const uint32_t (&textures)[6], uint32_t court, uint32_t spark, uint32_t vs,
                     uint32_t unlit, uint32_t lit, uint32_t vertex_buffer, uint32_t index_buffer,
                     uint32_t index_count, float run) {
        SetRenderState(g_, device_, RenderState::kCullMode, 0);
        Clear(g_, device_, 0, 0, 0x31, 0xFF203040, 1.0f, 0);
        SetVertexShader(g_, device_, vs);
        SetRenderState(g_, device_, RenderState::kZWriteEnable, 1);
        PixelConstants({0.3f, 0.3f, 0.3f, 1}, {0.8f, 0.8f, 0.7f, 1});

        // The court: one quad under everything.
        SetPixelShader(g_, device_, unlit);
        SetTexture(g_, device_, 0, court);
        Matrix(0, 0, 2.0f, 2.0f, 0.9f);
        Quads({{-1, -1, 2, 2}}, 0xFFFFFFFF, 0.9f);

        // The models.
        SetRenderState(g_, device_, RenderState::kCullMode, 2);
        SetStreamSource(g_, device_, 0, vertex_buffer, 0, sizeof(Vertex));
        SetIndices(g_, device_, index_buffer);
        for (int m = 0; m < 40; ++m) {
            SetPixelShader(g_, device_, m % 3 == 0 ? unlit : lit);
            SetTexture(g_, device_, 0, textures[m % 6]);
            // Ten players on the court, then thirty crowd and scenery models in rows above it.
            if (m < 10) {
                Matrix(-0.8f + 0.17f * float(m) + run, -0.3f + 0.05f * float(m % 3), 0.1f, 0.45f,
                       0.2f + 0.01f * float(m));
            } else {
                const int k = m - 10;
                Matrix(-0.9f + 0.2f * float(k % 10), 0.45f + 0.2f * float(k / 10), 0.12f, 0.2f,
                       0.5f + 0.01f * float(k));
            }
            PreDraw(g_, device_, 0);
            DrawIndexedPrimitive(g_, device_, kPrimitiveTriangleList, 0, 0, index_count);
        }

        // The particles: blended quads, in batches.
        SetRenderState(g_, device_, RenderState::kCullMode, 0);
        SetRenderState(g_, device_, RenderState::kZWriteEnable, 0);
        SetRenderState(g_, device_, RenderState::kAlphaBlendEnable, 1);
        SetRenderState(g_, device_, RenderState::kSrcBlend, 6);
        SetRenderState(g_, device_, RenderState::kDestBlend, 1);
        SetPixelShader(g_, device_, unlit);
        SetTexture(g_, device_, 0, spark);
        Matrix(0, 0, 1, 1, 0.1f);
        for (int b = 0; b < 12; ++b) {
            std::vector<std::array<float, 4>> quads;
            for (int q = 0; q < 32; ++q) {
                const float a = float(b * 32 + q) * 0.37f;
                quads.push_back({0.8f * std::cos(a) * float(q) / 32.0f, 0.8f * std::sin(a) * float(q) / 32.0f,
                                 0.08f, 0.14f});
            }
            Quads(quads, 0x80FFC080, 0.1f);
        }
        SetRenderState(g_, device_, RenderState::kAlphaBlendEnable, 0);

        Resolve(g_, device_, 0x100, 0, front_, 0, 0, 0, 0, 0.0f, 0, 0);
        Present(g_, device_, front_, 0);
    }

    uint32_t Alloc(uint32_t size) { return heap_.Alloc(size); }

    void MakeDevice() {
        auto pp = GuestPtr<PresentParameters>(Alloc(sizeof(PresentParameters)));
        pp->back_buffer_width = kWidth;
        pp->back_buffer_height = kHeight;
        pp->back_buffer_format = kFormatA8R8G8B8;
        pp->enable_auto_depth_stencil = 1u;
        pp->auto_depth_stencil_format = kFormatD24S8;
        const uint32_t out = Alloc(4);
        CreateDevice(g_, 0, 1, 0, 1, pp, out);
        device_ = Load32(out);
        front_ = CreateTexture(g_, kWidth, kHeight, 1, 1, 0, kFormatFrontBuffer, 0, 3);
        AcquireThreadOwnership(g_, device_);
        const std::array<VertexElement, 4> elements = {{
            {0, 0, kTypeFloat3, 0, kUsagePosition, 0, 0},
            {0, 12, kTypeColor, 0, kUsageColor, 0, 0},
            {0, 16, kTypeFloat2, 0, kUsageTexCoord, 0, 0},
            {kEndStream, 0, kTypeUnused, 0, 0, 0, 0},
        }};
        const uint32_t at = Alloc(sizeof(elements));
        std::memcpy(GuestToHost(at), elements.data(), sizeof(elements));
        SetVertexDeclaration(g_, device_, CreateVertexDeclaration(g_, device_, at));
    }

    // A square texture of `size` texels with a pattern of noise, or a plain
    // wood-like 8888 gradient.
    uint32_t Texture(uint32_t format, uint32_t size, bool noise = true) {
        const uint32_t texture = CreateTexture(g_, size, size, 1, 1, 0, format, 0, 0);
        const uint32_t locked = Alloc(8);
        LockTextureRect(g_, texture, 0, locked, 0, 0);
        const uint32_t bytes = format == kFormatDxt1   ? size * size / 2
                               : format == kFormatDxt5 ? size * size
                                                       : size * size * 4;
        uint8_t* p = GuestToHost(Load32(locked + 4));
        uint32_t seed = size * 2654435761u + format;
        for (uint32_t i = 0; i < bytes; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const uint8_t plain[4] = {0xFF, uint8_t(150 + (i / 4) % size / 8), 100, 50};
            p[i] = noise ? uint8_t(seed >> 24) : plain[i % 4];
        }
        UnlockTextureRect(g_, texture, 0);
        return texture;
    }

    uint32_t Shader(const std::string& blob, bool vertex) {
        const uint32_t at = Alloc(uint32_t(blob.size()));
        std::memcpy(GuestToHost(at), blob.data(), blob.size());
        return vertex ? CreateVertexShader(g_, device_, at, uint32_t(blob.size()))
                      : CreatePixelShader(g_, device_, at, uint32_t(blob.size()));
    }

    void Floats(uint32_t at, const float* values, size_t count) {
        for (size_t i = 0; i < count; ++i) StoreF32(at + uint32_t(4 * i), values[i]);
    }

    // Registers 4-7: a scale and offset in clip space, at depth z.
    void Matrix(float x, float y, float sx, float sy, float z) {
        const float rows[16] = {sx, 0, 0, x, 0, sy, 0, y, 0, 0, 0, z * 2 - 1, 0, 0, 0, 1};
        const uint32_t at = Alloc(64);
        Floats(at, rows, 16);
        SetVertexShaderConstantF(g_, device_, 4, at, 4, ~0ull);
    }

    void PixelConstants(std::array<float, 4> ambient, std::array<float, 4> light) {
        const uint32_t at = Alloc(32);
        Floats(at, ambient.data(), 4);
        Floats(at + 16, light.data(), 4);
        SetPixelShaderConstantF(g_, device_, 0, at, 2, ~0ull);
    }

    // Quads {x, y, w, h} in model space, two triangles each, from guest memory.
    void Quads(const std::vector<std::array<float, 4>>& quads, uint32_t argb, float z) {
        std::vector<Vertex> v;
        for (const auto& q : quads) {
            const Vertex a{q[0], q[1], 0, argb, 0, 0}, b{q[0] + q[2], q[1], 0, argb, 1, 0},
                c{q[0] + q[2], q[1] + q[3], 0, argb, 1, 1}, d{q[0], q[1] + q[3], 0, argb, 0, 1};
            v.insert(v.end(), {a, b, c, a, c, d});
        }
        (void)z;
        const uint32_t at = Alloc(uint32_t(v.size() * sizeof(Vertex)));
        WriteVertices(at, v);
        DrawPrimitiveUP(g_, device_, kPrimitiveTriangleList, uint32_t(v.size()), at, sizeof(Vertex));
    }

    void WriteVertices(uint32_t at, const std::vector<Vertex>& vertices) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vertex& v = vertices[i];
            const uint32_t p = at + uint32_t(i * sizeof(Vertex));
            StoreF32(p, v.x), StoreF32(p + 4, v.y), StoreF32(p + 8, v.z);
            Store32(p + 12, v.argb);
            StoreF32(p + 16, v.u), StoreF32(p + 20, v.v);
        }
    }

    struct Mesh {
        uint32_t vertices, indices, index_count;
    };
    // A bumpy n x n grid of quads over the unit square, in buffers.
    Mesh Grid(uint32_t n) {
        std::vector<Vertex> v;
        for (uint32_t y = 0; y <= n; ++y) {
            for (uint32_t x = 0; x <= n; ++x) {
                const float u = float(x) / float(n), t = float(y) / float(n);
                v.push_back({u - 0.5f, t - 0.5f, 0.05f * std::sin(7 * u) * std::cos(5 * t),
                             0xFF000000u | (x * 10) << 16 | (y * 10) << 8 | 0x80, u, t});
            }
        }
        std::vector<uint16_t> idx;
        for (uint32_t y = 0; y < n; ++y) {
            for (uint32_t x = 0; x < n; ++x) {
                const uint16_t a = uint16_t(y * (n + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + n + 1),
                               d = uint16_t(c + 1);
                idx.insert(idx.end(), {a, b, c, b, d, c});
            }
        }
        const uint32_t vb = CreateVertexBuffer(g_, device_, uint32_t(v.size() * sizeof(Vertex)), 0, 0);
        WriteVertices(LockVertexBuffer(g_, vb, 0, 0, 0), v);
        UnlockVertexBuffer(g_, vb);
        const uint32_t ib = CreateIndexBuffer(g_, device_, uint32_t(idx.size() * 2), 0, kIndexFormat16, 0);
        const uint32_t at = LockIndexBuffer(g_, ib, 0, 0, 0);
        for (size_t i = 0; i < idx.size(); ++i) Store16(at + uint32_t(2 * i), idx[i]);
        UnlockIndexBuffer(g_, ib);
        return {vb, ib, uint32_t(idx.size())};
    }

    tern::memory::Memory memory_;
    tern::memory::GuestHeap heap_{memory_, tern::memory::kHeapBase, 0x08000000};
    tern::kernel::GuestThreadState thread_{memory_};
    Guest g_{thread_.context(), memory_.base()};
    uint32_t device_ = 0, front_ = 0;
};

// Two UI lists: a score bar and a menu-like panel.
std::vector<tern::ui::UiDrawList> UiLists() {
    auto image = std::make_shared<tern::ui::UiImage>();
    image->width = image->height = 64;
    image->rgba.resize(64 * 64 * 4);
    for (size_t i = 0; i < image->rgba.size(); ++i) image->rgba[i] = uint8_t(i * 31);
    std::vector<tern::ui::UiDrawList> lists(2);
    for (int l = 0; l < 2; ++l) {
        auto& items = lists[size_t(l)].items;
        for (int i = 0; i < 12; ++i) {
            tern::ui::UiDrawItem rect;
            rect.x0 = 40.0f + 100.0f * float(i % 6),
            rect.y0 = 40.0f + 300.0f * float(l) + 40.0f * float(i / 6);
            rect.x1 = rect.x0 + 90, rect.y1 = rect.y0 + 32;
            rect.argb = 0xC0101828;
            items.push_back(rect);
        }
        for (int i = 0; i < 4; ++i) {
            tern::ui::UiDrawItem picture;
            picture.kind = tern::ui::UiDrawItem::Kind::kImage;
            picture.x0 = 700.0f + 70.0f * float(i), picture.y0 = 40.0f + 300.0f * float(l);
            picture.x1 = picture.x0 + 64, picture.y1 = picture.y0 + 64;
            picture.argb = 0xFFFFFFFF;
            picture.texture = uint32_t(0x100 + i);
            picture.image = image;
            items.push_back(picture);
        }
        for (int i = 0; i < 6; ++i) {
            tern::ui::UiDrawItem text;
            text.kind = tern::ui::UiDrawItem::Kind::kText;
            text.x0 = 44.0f + 100.0f * float(i), text.y0 = 44.0f + 300.0f * float(l);
            text.x1 = text.x0 + 90, text.y1 = text.y0 + 24;
            text.argb = 0xFFFFFFFF;
            text.text = "HOME " + std::to_string(10 * i + l);
            text.text_size = 20;
            items.push_back(text);
        }
    }
    return lists;
}

// Counts the state a draw changes from the draw before it: the shader pair,
// each texture stage, each render state set, the colour target.
int StateChanges(const tern::ui::GuestDrawList& list, int& draws) {
    const tern::ui::GuestDrawStep* last = nullptr;
    int changes = 0;
    draws = 0;
    for (const auto& step : list.steps) {
        if (step.kind != tern::ui::GuestDrawStep::Kind::kDraw) continue;
        ++draws;
        if (!last) {
            last = &step;
            continue;
        }
        changes +=
            step.vertex_shader.id != last->vertex_shader.id || step.pixel_shader.id != last->pixel_shader.id;
        changes += step.color.surface != last->color.surface;
        for (size_t s = 0; s < step.samplers.size(); ++s)
            changes += step.samplers[s].texture != last->samplers[s].texture;
        for (size_t r = 0; r < step.render_states.size(); ++r)
            changes += step.render_states[r] != last->render_states[r];
        last = &step;
    }
    return changes;
}

// Median and 99th percentile of frame times, in milliseconds; the median (0 for none).
double FrameTimeCounters(std::vector<double> ms, benchmark::State& state) {
    if (ms.empty()) return 0.0;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    return ms[ms.size() / 2];
}

// Replays `frames` in turn (a match never hands over the same frame twice)
// and reports, beside the wall times: the frame's draw calls and state
// changes, the CPU seconds per frame of the whole process, of this thread
// (the plugin and the driver's front end) and of the rasteriser's threads,
// what of the frame's wall time the buffer swap took, and the load average.
// Answers the median frame time in milliseconds.
double ReplayFrames(benchmark::State& state, test::PluginWindow& shown,
                    const std::vector<tern::ui::GuestFrame>& frames) {
    tern::ui::Presenter* presenter = shown.presenter();
    // The first paints compile the shaders and upload the textures.
    for (int i = 0; i < 3; ++i) {
        for (const auto& frame : frames) {
            presenter->SubmitGuestFrame(frame);
            presenter->PaintFromUIThread();
        }
    }
    // What the frame covers, read from the screen: a frame that drew nothing
    // would measure nothing.
    int x = 0, y = 0;
    SDL_GetWindowPosition(shown.window->native_handle(), &x, &y);
    std::vector<test::Pixel> pixels;
    double covered = 0;
    if (test::ScreenArea(x, y, int(kWidth), int(kHeight), pixels)) {
        for (const test::Pixel& p : pixels) covered += (p.r != 26 || p.g != 26 || p.b != 26);
        covered = 100.0 * covered / double(pixels.size());
    }
    std::vector<double> ms;
    const double load_before = bench::LoadAverage();
    const double process_before = bench::ProcessCpuSeconds();
    const double thread_before = bench::CallingThreadCpuSeconds();
    const double raster_before = bench::ThreadsCpuSeconds("llvmpipe");
    const uint64_t swap_before = presenter->swap_nanoseconds();
    size_t next = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        presenter->SubmitGuestFrame(frames[next]);
        next = (next + 1) % frames.size();
        if (!presenter->PaintFromUIThread()) {
            state.SkipWithError("the window did not paint");
            return 0.0;
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["cpu_ms_per_frame"] = 1000.0 * (bench::ProcessCpuSeconds() - process_before) / n;
    state.counters["paint_thread_cpu_ms"] = 1000.0 * (bench::CallingThreadCpuSeconds() - thread_before) / n;
    state.counters["raster_threads_cpu_ms"] =
        1000.0 * (bench::ThreadsCpuSeconds("llvmpipe") - raster_before) / n;
    state.counters["swap_ms"] = double(presenter->swap_nanoseconds() - swap_before) / 1e6 / n;
    state.counters["load_avg"] = (load_before + bench::LoadAverage()) / 2;
    const double median = FrameTimeCounters(std::move(ms), state);
    int draw_calls = 0, changes = 0;
    for (const auto& frame : frames) {
        int draws = 0;
        if (frame.draws) changes += StateChanges(*frame.draws, draws);
        draw_calls += draws;
    }
    state.counters["covered_pct"] = covered;
    state.counters["draws"] = double(draw_calls) / double(frames.size());
    state.counters["state_changes"] = double(changes) / double(frames.size());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    return median;
}

void BM_ReplayRecordedFrame(benchmark::State& state) {
    tern::ui::SDLWindowedAppContext context;
    test::PluginWindow shown;
    if (!context.Initialize() ||
        !test::OpenPluginWindow(context, "keltalvane raster bench", int(kWidth), int(kHeight), shown)) {
        state.SkipWithError("no window: run under xvfb-run -s \"-screen 0 1280x720x24\"");
        return;
    }
    Recording recording;
    const auto draws = recording.Record(2);
    if (draws.size() != 2 || !draws[0] || !draws[1]) {
        state.SkipWithError("the frames recorded nothing");
        return;
    }
    // The whole frame, or a part of it to see where the time goes: 1 the
    // recorded draws alone, 2 the UI lists alone, 3 neither (clear and swap).
    const int64_t part = state.range(0);
    std::vector<tern::ui::GuestFrame> frames;
    for (const auto& recorded : draws) {
        tern::ui::GuestFrame frame{0.1f, 0.1f, 0.1f, 1.0f, kWidth, kHeight, {}, {}};
        if (part == 0 || part == 1) frame.draws = recorded;
        if (part == 0 || part == 2) frame.ui_lists = UiLists();
        // Apart from the draws, the frames differ in the clock of the score bar.
        if (part == 0 || part == 2) frame.ui_lists[0].items.back().text += std::to_string(frames.size());
        if (part == 3) frame.red += 0.001f * float(frames.size());
        frames.push_back(std::move(frame));
    }
    ReplayFrames(state, shown, frames);
    SetFrameSink(nullptr);
    shown.window->SetPresenter(nullptr);
    shown.window->Close();
}
// The next frame of play after `frame`: the same models, every constant
// snapshot nudged, as matrices move from one frame to the next.
tern::ui::GuestFrame NextFrameOfPlay(const tern::ui::GuestFrame& frame) {
    tern::ui::GuestFrame next = frame;
    if (!frame.draws) return next;
    auto draws = std::make_shared<tern::ui::GuestDrawList>(*frame.draws);
    std::map<const tern::ui::GuestConstants*, std::shared_ptr<const tern::ui::GuestConstants>> nudged;
    auto nudge = [&](std::shared_ptr<const tern::ui::GuestConstants>& constants) {
        if (!constants) return;
        auto& moved = nudged[constants.get()];
        if (!moved) {
            auto copy = std::make_shared<tern::ui::GuestConstants>(*constants);
            for (auto& reg : *copy) reg[3] += 1e-6f;
            moved = copy;
        }
        constants = moved;
    };
    for (auto& step : draws->steps) {
        nudge(step.vertex_constants);
        nudge(step.pixel_constants);
    }
    next.draws = draws;
    return next;
}

// A frame of the demo match, recorded by the game: run it on the demo folder
// with --record_frame_file=PATH --record_frame_min_draws=N (N above the
// front end's draws) and --record_frame_skip=M (M frames of play go by first,
// so that the players have spread out), play into a match, and point
// KEL_MATCH_FRAME at PATH.
// It is replayed with the next frame of play made from it, in turn.
// The video settings a replay of the demo match frame runs with, by the
// benchmark's argument: the picture off (one sample, no effect, no
// anisotropy), then each setting alone.
struct VideoSetting {
    const char* name;
    const char* resolution_scale;
    const char* native_2x_msaa;
    const char* swap_post_effect;
    const char* anisotropic_override;
};
constexpr VideoSetting kVideoSettings[] = {
    {"off", "1", "false", "none", "0"},
    {"fxaa", "1", "false", "fxaa", "0"},
    {"fxaa_extreme", "1", "false", "fxaa_extreme", "0"},
    {"msaa2x", "1", "true", "none", "0"},
    {"scale2x", "2", "false", "none", "0"},
    {"scale3x", "3", "false", "none", "0"},
    {"aniso16x", "1", "false", "none", "5"},
    // The defaults with Texture filtering Off, then what a new player gets: 2x MSAA and 4x filtering.
    {"filtering_off", "1", "true", "none", "0"},
    {"defaults", "1", "true", "none", "3"},
};

void ApplyVideoSetting(const VideoSetting& setting) {
    tern::cvar::SetFlagByName("resolution_scale", setting.resolution_scale);
    tern::cvar::SetFlagByName("native_2x_msaa", setting.native_2x_msaa);
    tern::cvar::SetFlagByName("swap_post_effect", setting.swap_post_effect);
    tern::cvar::SetFlagByName("anisotropic_override", setting.anisotropic_override);
}

// With KEL_SHOT_DIR set, the window as the replay left it, as DIR/match_<setting>.png.
void SaveShot(test::PluginWindow& shown, const char* setting) {
    const char* folder = std::getenv("KEL_SHOT_DIR");
    if (!folder) return;
    int x = 0, y = 0;
    SDL_GetWindowPosition(shown.window->native_handle(), &x, &y);
    const std::string command = "import -window root -crop " + std::to_string(kWidth) + "x" +
                                std::to_string(kHeight) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                                " +repage " + std::string(folder) + "/match_" + setting + ".png";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "no shot: %s\n", command.c_str());
}

void BM_ReplayDemoMatchFrame(benchmark::State& state) {
    const VideoSetting& setting = kVideoSettings[state.range(0)];
    state.SetLabel(setting.name);
    // Read by the plugin as it paints its first frame.
    ApplyVideoSetting(setting);
    const char* path = std::getenv("KEL_MATCH_FRAME");
    tern::ui::GuestFrame frame;
    std::string error;
    if (!path || !tern::ui::ReadGuestFrameFile(path, frame, &error)) {
        state.SkipWithError(path ? error.c_str()
                                 : "no demo match frame: set KEL_MATCH_FRAME (see the source)");
        return;
    }
    tern::ui::SDLWindowedAppContext context;
    test::PluginWindow shown;
    if (!context.Initialize() ||
        !test::OpenPluginWindow(context, "keltalvane raster bench", int(kWidth), int(kHeight), shown)) {
        state.SkipWithError("no window: run under xvfb-run -s \"-screen 0 1280x720x24\"");
        return;
    }
    // The setting's median frame over those of the settings before it in the
    // same run: over Off's (what the setting costs this renderer) and, for the
    // defaults, over the defaults' with Texture filtering Off.
    static std::map<std::string, double> medians;
    const double median = ReplayFrames(state, shown, {frame, NextFrameOfPlay(frame)});
    if (median > 0.0) medians[setting.name] = median;
    const auto over = [&](const char* counter, const char* other) {
        const auto found = medians.find(other);
        if (median <= 0.0 || found == medians.end() || setting.name == std::string(other)) return;
        state.counters[counter] = median / found->second;
        std::printf("%s: median frame %.2f ms, %.2f times %s's %.2f ms\n", setting.name, median,
                    median / found->second, other, found->second);
    };
    over("over_off", "off");
    if (setting.name == std::string("defaults")) over("over_filtering_off", "filtering_off");
    SaveShot(shown, setting.name);
    shown.window->SetPresenter(nullptr);
    shown.window->Close();
    ApplyVideoSetting(kVideoSettings[0]);
}
BENCHMARK(BM_ReplayDemoMatchFrame)
    ->ArgName("setting")
    ->DenseRange(0, int64_t(std::size(kVideoSettings)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

BENCHMARK(BM_ReplayRecordedFrame)
    ->ArgName("part")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
