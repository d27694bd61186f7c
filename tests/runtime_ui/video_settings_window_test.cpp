// Every video setting acts on the picture: one frame is drawn through the
// graphics library (a multisampled offscreen pass resolved and shown at its
// size, and an oblique textured plane), then replayed through the real GPU
// plugin in a window with each setting and compared with the same frame
// with the setting off. Start-up settings need a plugin that has not painted
// yet, so each replay opens its own window; the live ones switch in one.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_helper.h"
#include "plugins/terngpu-xenos/sampler_filtering.h"
#include "runtime/cvar/cvar.h"
#include "runtime/ui/presenter.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/window.h"
#include "tests/support/gfx_window_fixture.h"
#include "tests/support/plugin_window.h"
#include "tests/support/screen_pixel.h"

namespace video_settings_test {

using namespace title::pgl;
using Fixture = test::GfxWindowFixture;
using Vertex = Fixture::Vertex;
constexpr int kWidth = Fixture::kWidth;
constexpr int kHeight = Fixture::kHeight;

// Where the scene puts its two parts on the 320 x 180 screen.
constexpr int kPassX0 = 8, kPassY0 = 26, kPassSize = 128;  // the resolved pass, one texel a pixel
constexpr int kPlaneX0 = 150, kPlaneX1 = 312, kPlaneTop = 20, kPlaneBottom = 170;

// Positions in target pixels, w from in_position.z: the plane recedes in perspective.
constexpr const char* kPerspectiveVertexShader = R"(pgl-shader vertex
out vec4 colour;
out vec2 uv;
void main() {
    float w = in_position.z;
    vec2 ndc = in_position.xy / c[0].xy * vec2(2.0, -2.0) + vec2(-1.0, 1.0);
    gl_Position = vec4(ndc * w, 0.5 * w, w);
    colour = in_color;
    uv = in_texcoord0;
}
)";
// The width of the texture on unit 0, a 512th of it a step of red.
constexpr const char* kTextureWidthPixelShader = R"(pgl-shader pixel
in vec4 colour;
in vec2 uv;
void main() { out_color = vec4(float(textureSize(s[0], 0).x) / 512.0, 0.0, 0.0, 1.0); }
)";
// Where that shows the width of the resolved pass.
constexpr int kWidthProbeX = 20, kWidthProbeY = 166;
constexpr const char* kTexturedPixelShader = R"(pgl-shader pixel
in vec4 colour;
in vec2 uv;
void main() { out_color = texture(s[0], uv); }
)";

double Luma(const test::Pixel& p) { return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b; }

// The settings a replay opens its plugin with.
struct Setting {
    const char* name;
    int scale = 1;
    bool msaa = false;
    const char* effect = "none";
    int anisotropy = 0;
    bool letterbox = true;
    bool scaled_offsets = false;  // draw_resolution_scaled_texture_offsets
};

struct Shot {
    std::vector<test::Pixel> pixels;
    int width = 0, height = 0;
    // What GL holds once the frame is painted: the sizes of its textures and
    // the most samples of its renderbuffers.
    std::set<std::pair<int, int>> texture_sizes;
    int most_samples = 0;
    std::string renderer;  // GL_RENDERER of the plugin's context
    const test::Pixel& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

class VideoSettingsInTheWindow : public Fixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDrawingWindow("keltalvane video settings"));
        ASSERT_NO_FATAL_FAILURE(DrawScene());
        frame_ = *shown_.presenter()->shared_guest_frame();
        ASSERT_TRUE(frame_.draws);
        // The recording window goes: each replay has the screen to itself.
        shown_.window->SetPresenter(nullptr);
        shown_.window->Close();
    }
    void TearDown() override {
        Apply(Setting{"defaults", 1, true, "none", 3, true});
        Fixture::TearDown();
    }
    static void Apply(const Setting& s) {
        using tern::cvar::SetFlagByName;
        SetFlagByName("resolution_scale", std::to_string(s.scale));
        SetFlagByName("native_2x_msaa", s.msaa ? "true" : "false");
        SetFlagByName("swap_post_effect", s.effect);
        SetFlagByName("anisotropic_override", std::to_string(s.anisotropy));
        SetFlagByName("present_letterbox", s.letterbox ? "true" : "false");
        SetFlagByName("draw_resolution_scaled_texture_offsets", s.scaled_offsets ? "true" : "false");
    }
    void DrawScene();
    // Opens a window of that size with the setting, paints the frame and reads it back.
    Shot Replay(const Setting& setting, int width = kWidth, int height = kHeight);
    static Shot Read(test::PluginWindow& window, int width, int height);

    tern::ui::GuestFrame frame_;
};

void VideoSettingsInTheWindow::DrawScene() {
    // A pass on a two-sample surface: a white triangle with long oblique edges on black.
    auto colour_parameters = New<SurfaceParameters>();
    colour_parameters->surface_base = 600u;
    const uint32_t pass_colour =
        CreateSurface(guest(), kPassSize, kPassSize, kFormatA8R8G8B8, 1, colour_parameters);
    auto depth_parameters = New<SurfaceParameters>();
    depth_parameters->surface_base = 1400u;
    const uint32_t pass_depth =
        CreateSurface(guest(), kPassSize, kPassSize, kFormatD24S8, 1, depth_parameters);
    ASSERT_NE(pass_colour, 0u);
    ASSERT_NE(pass_depth, 0u);
    const uint32_t pass = CreateTexture(guest(), kPassSize, kPassSize, 1, 1, 1, kFormatA8R8G8B8, 0, 3);
    SetRenderTarget(guest(), device_, 0, pass_colour);
    SetDepthStencilSurface(guest(), device_, pass_depth);
    Constant(0, {float(kPassSize), float(kPassSize), 0, 0}, true);
    SetVertexShader(guest(), device_, Shader(kPixelSpaceVertexShader, true));
    SetPixelShader(guest(), device_, Shader(kVertexColourPixelShader, false));
    Clear(guest(), device_, 0, 0, 0x31, 0xFF000000, 1.0f, 0);
    DrawTriangles({{6.3f, 12.1f, 0.5f, 0xFFFFFFFF, 0, 0},
                   {121.7f, 30.4f, 0.5f, 0xFFFFFFFF, 0, 0},
                   {40.2f, 117.9f, 0.5f, 0xFFFFFFFF, 0, 0}});
    title::pgl::Resolve(guest(), device_, 0x100, 0, pass, 0, 0, 0, 0, 0.0f, 0, 0);

    // Upright stripes four texels wide, with all its smaller levels.
    constexpr uint32_t kStripes = 64;
    const uint32_t stripes = CreateTexture(guest(), kStripes, kStripes, 1, 0, 0, kFormatA8R8G8B8, 0, 0);
    ASSERT_NE(stripes, 0u);
    const uint32_t locked = Alloc(8);
    ASSERT_EQ(LockTextureRect(guest(), stripes, 0, locked, 0, 0), kOk);
    std::vector<uint8_t> texels(kStripes * kStripes * 4);
    for (uint32_t y = 0; y < kStripes; ++y) {
        for (uint32_t x = 0; x < kStripes; ++x) {
            const uint8_t v = (x / 4) % 2 ? 0xFF : 0x00;
            uint8_t* t = &texels[(y * kStripes + x) * 4];
            t[0] = 0xFF, t[1] = v, t[2] = v, t[3] = v;  // A8R8G8B8, alpha first
        }
    }
    std::memcpy(GuestToHost(Load32(locked + 4)), texels.data(), texels.size());
    UnlockTextureRect(guest(), stripes, 0);

    UnbindAll(guest(), device_);
    SetVertexDeclaration(guest(), device_, declaration_);
    Constant(0, {float(kWidth), float(kHeight), 0, 0}, true);
    BeginFrame();
    // The pass at its size, one texel a pixel.
    SetVertexShader(guest(), device_, Shader(kPixelSpaceVertexShader, true));
    SetPixelShader(guest(), device_, Shader(kTexturedPixelShader, false));
    SetTexture(guest(), device_, 0, pass);
    EditFetchField(guest(), device_, 0, FetchField::kMagFilter, 0);
    EditFetchField(guest(), device_, 0, FetchField::kMinFilter, 0);
    DrawRect(float(kPassX0), float(kPassY0), float(kPassX0 + kPassSize), float(kPassY0 + kPassSize), 0.5f, 0);
    SetPixelShader(guest(), device_, Shader(kTextureWidthPixelShader, false));
    DrawRect(float(kWidthProbeX - 8), float(kWidthProbeY - 6), float(kWidthProbeX + 8),
             float(kWidthProbeY + 6), 0.5f, 0);
    SetVertexShader(guest(), device_, Shader(kPerspectiveVertexShader, true));
    SetPixelShader(guest(), device_, Shader(kTexturedPixelShader, false));
    // Marked anisotropic as the title marks its own (at most 8x), filtered between levels.
    SetTexture(guest(), device_, 0, stripes);
    EditFetchField(guest(), device_, 0, FetchField::kMagFilter, 4);
    EditFetchField(guest(), device_, 0, FetchField::kMinFilter, 4);
    EditFetchField(guest(), device_, 0, FetchField::kMaxAnisotropy, 8);
    EditFetchField(guest(), device_, 0, FetchField::kMipFilter, 1);
    // The plane: a floor seen from above its near edge, six times as far at
    // its far edge (w is the distance), its stripes running away from the eye.
    constexpr float kCentre = (kPlaneX0 + kPlaneX1) / 2.0f, kHalf = (kPlaneX1 - kPlaneX0) / 2.0f, kFar = 6.0f;
    auto at = [&](float x, float y, float w, float u, float v) { return Vertex{x, y, w, 0xFFFFFFFF, u, v}; };
    const Vertex near_left = at(kCentre - kHalf, kPlaneBottom, 1, 0, 0),
                 near_right = at(kCentre + kHalf, kPlaneBottom, 1, 1, 0),
                 far_right = at(kCentre + kHalf / kFar, kPlaneTop, kFar, 1, 8),
                 far_left = at(kCentre - kHalf / kFar, kPlaneTop, kFar, 0, 8);
    DrawTriangles({near_left, near_right, far_right, near_left, far_right, far_left});
    ShowFrame();
}

Shot VideoSettingsInTheWindow::Read(test::PluginWindow& window, int width, int height) {
    Shot shot;
    shot.width = width, shot.height = height;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window.window->native_handle(), &x, &y);
    EXPECT_TRUE(test::ScreenArea(x, y, width, height, shot.pixels)) << "ImageMagick import failed";
    if (shot.pixels.size() != size_t(width) * size_t(height))
        shot.pixels.assign(size_t(width) * size_t(height), {});
    // The plugin's context is still current on this thread after its paint.
    if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
        shot.renderer = renderer;
    for (GLuint name = 1; name < 512; ++name) {
        if (glIsTexture(name)) {
            GLint w = 0, h = 0;
            glBindTexture(GL_TEXTURE_2D, name);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
            shot.texture_sizes.insert({w, h});
        }
        if (glIsRenderbuffer(name)) {
            GLint samples = 0;
            glBindRenderbuffer(GL_RENDERBUFFER, name);
            glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
            shot.most_samples = std::max(shot.most_samples, int(samples));
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return shot;
}

void SaveShot(const Shot& shot, const std::string& name);

Shot VideoSettingsInTheWindow::Replay(const Setting& setting, int width, int height) {
    Apply(setting);
    test::PluginWindow window;
    Shot shot;
    EXPECT_TRUE(test::OpenPluginWindow(context_, setting.name, width, height, window)) << setting.name;
    if (!window.window) return shot;
    SDL_RaiseWindow(window.window->native_handle());
    // Painted until the window is mapped at its size and has shown the frame a few times.
    tern::ui::Presenter* presenter = window.presenter();
    presenter->SubmitGuestFrame(frame_);
    EXPECT_TRUE(test::PumpUntil(context_,
                                [&] {
                                    int w = 0, h = 0;
                                    SDL_GetWindowSize(window.window->native_handle(), &w, &h);
                                    return w == width && h == height && presenter->painted_frame_count() > 3;
                                }))
        << setting.name << ": the window did not paint";
    shot = Read(window, width, height);
    SaveShot(shot, setting.name);
    window.window->SetPresenter(nullptr);
    window.window->Close();
    return shot;
}

// With KEL_SHOT_DIR set, a replay's picture is kept there as <setting>.ppm, to look at.
void SaveShot(const Shot& shot, const std::string& name) {
    const char* folder = std::getenv("KEL_SHOT_DIR");
    if (!folder || shot.pixels.empty()) return;
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << shot.width << " " << shot.height << "\n255\n";
    for (const test::Pixel& p : shot.pixels) out << char(p.r) << char(p.g) << char(p.b);
}

// The distinct grey levels strictly between black and white in the resolved pass.
size_t EdgeLevels(const Shot& shot) {
    std::set<int> levels;
    for (int y = kPassY0; y < kPassY0 + kPassSize; ++y) {
        for (int x = kPassX0; x < kPassX0 + kPassSize; ++x) {
            const int l = int(std::lround(Luma(shot.At(x, y))));
            if (l > 12 && l < 243) levels.insert(l / 4);
        }
    }
    return levels.size();
}

// How much the far half of the plane varies from pixel to pixel: a blurred
// picture of the stripes varies little.
double FarPlaneContrast(const Shot& shot) {
    double sum = 0;
    int n = 0;
    for (int y = kPlaneTop + 4; y < (kPlaneTop + kPlaneBottom) / 2; ++y) {
        for (int x = kPlaneX0 + 8; x < kPlaneX1 - 8; ++x) {
            sum += std::abs(Luma(shot.At(x, y)) - Luma(shot.At(x + 1, y))) +
                   std::abs(Luma(shot.At(x, y)) - Luma(shot.At(x, y + 1)));
            ++n;
        }
    }
    return n ? sum / n : 0;
}

// Whether a pixel lies within `reach` of an edge of the picture, however
// faint: FXAA Extreme acts on steps of an eighth of the brightest.
bool NearEdge(const Shot& shot, int x, int y, int reach) {
    double lowest = 255, highest = 0;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int px = std::clamp(x + dx, 0, shot.width - 1), py = std::clamp(y + dy, 0, shot.height - 1);
            const double l = Luma(shot.At(px, py));
            lowest = std::min(lowest, l), highest = std::max(highest, l);
        }
    }
    return highest - lowest > 6;
}

TEST_F(VideoSettingsInTheWindow, EachSettingChangesThePictureAsItSays) {
    const Shot off = Replay({"off"});
    ASSERT_FALSE(off.pixels.empty());
    // Off: the pass shows only black and white, at the title's size.
    EXPECT_LE(EdgeLevels(off), 2u) << "an aliased pass shows no steps between black and white";
    EXPECT_TRUE(off.texture_sizes.count({kPassSize, kPassSize}));
    EXPECT_LE(off.most_samples, 1);

    struct Row {
        Setting setting;
        int target_size;  // a texture of the pass's target, asked of GL
        bool multisampled;
        int pass_width_seen;  // by a shader's textureSize
    };
    Setting scaled_offsets{"2x, texture offsets scaled", 2};
    scaled_offsets.scaled_offsets = true;
    const Row rows[] = {
        {{"2x", 2}, 2 * kPassSize, false, 2 * kPassSize},
        {{"3x", 3}, 3 * kPassSize, false, 3 * kPassSize},
        {scaled_offsets, 2 * kPassSize, false, kPassSize},
        {{"2x MSAA", 1, true}, kPassSize, true, kPassSize},
    };
    const auto red_of_width = [](int width) { return int(std::lround(width / 512.0 * 255.0)); };
    EXPECT_NEAR(off.At(kWidthProbeX, kWidthProbeY).r, red_of_width(kPassSize), 2);
    size_t levels_2x = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting.name);
        const Shot shot = Replay(row.setting);
        EXPECT_TRUE(shot.texture_sizes.count({row.target_size, row.target_size}))
            << "no " << row.target_size << " x " << row.target_size << " texture";
        if (row.setting.scale > 1) {
            EXPECT_TRUE(shot.texture_sizes.count({kWidth * row.setting.scale, kHeight * row.setting.scale}))
                << "the screen is not drawn at the internal resolution";
        }
        EXPECT_EQ(shot.most_samples > 1, row.multisampled) << "most samples " << shot.most_samples;
        EXPECT_NEAR(shot.At(kWidthProbeX, kWidthProbeY).r, red_of_width(row.pass_width_seen), 2)
            << "the pass's width as a shader sees it";
        const size_t levels = EdgeLevels(shot);
        EXPECT_GT(levels, 2u) << "edges show no steps between black and white";
        if (row.setting.scale == 2 && !row.setting.scaled_offsets) levels_2x = levels;
        if (row.setting.scale == 3) {
            EXPECT_GT(levels, levels_2x) << "3x shows no more steps than 2x";
        }
    }

    // FXAA: pixels change along edges, nowhere else.
    for (const char* effect : {"fxaa", "fxaa_extreme"}) {
        SCOPED_TRACE(effect);
        Setting fxaa{effect};
        fxaa.effect = effect;
        const Shot shot = Replay(fxaa);
        int changed = 0, away_from_edges = 0;
        for (int y = 1; y < kHeight - 1; ++y) {
            for (int x = 1; x < kWidth - 1; ++x) {
                if (std::abs(Luma(shot.At(x, y)) - Luma(off.At(x, y))) < 3) continue;
                ++changed;
                away_from_edges += !NearEdge(off, x, y, 1);
            }
        }
        EXPECT_GT(changed, 50) << "FXAA changed almost nothing";
        EXPECT_EQ(away_from_edges, 0) << "FXAA changed pixels away from any edge";
        EXPECT_GT(EdgeLevels(shot), 2u);
    }

    // Texture filtering: 16x (the texture's 8x) keeps the far stripes sharper
    // than no anisotropy; a software renderer filters without it whatever the setting.
    Setting sixteen{"16x filtering"};
    sixteen.anisotropy = 5;
    const Shot filtered = Replay(sixteen);
    const double contrast_off = FarPlaneContrast(off), contrast_16x = FarPlaneContrast(filtered);
    if (tern::gpu::IsSoftwareRenderer(filtered.renderer)) {
        EXPECT_EQ(contrast_16x, contrast_off)
            << filtered.renderer << ": 16x " << contrast_16x << " against off " << contrast_off;
    } else {
        EXPECT_GT(contrast_16x, contrast_off * 1.3)
            << "16x " << contrast_16x << " against off " << contrast_off;
    }
}

TEST_F(VideoSettingsInTheWindow, KeepAspectRatioBarsAWindowOfAnotherShape) {
    // 800 x 600 holds a 16:9 picture of 800 x 450, with bars of 75 rows above and below.
    Setting kept{"kept"};
    const Shot bars = Replay(kept, 800, 600);
    Setting filled{"filled"};
    filled.letterbox = false;
    const Shot fills = Replay(filled, 800, 600);
    ASSERT_FALSE(bars.pixels.empty());
    ASSERT_FALSE(fills.pixels.empty());
    auto black = [](const test::Pixel& p) { return p.r < 4 && p.g < 4 && p.b < 4; };
    auto background = [](const test::Pixel& p) {
        return std::abs(p.r - 0x20) < 4 && std::abs(p.g - 0x20) < 4 && std::abs(p.b - 0x20) < 4;
    };
    struct Probe {
        int x, y;
        bool bar;
    };
    const Probe probes[] = {{400, 10, true}, {10, 70, true},    {790, 530, true}, {400, 590, true},
                            {10, 80, false}, {790, 520, false}, {10, 300, false}};
    for (const Probe& p : probes) {
        EXPECT_EQ(black(bars.At(p.x, p.y)), p.bar) << "kept: " << p.x << "," << p.y;
        if (!p.bar) {
            EXPECT_TRUE(background(bars.At(p.x, p.y))) << "kept: " << p.x << "," << p.y;
        }
        EXPECT_TRUE(background(fills.At(p.x, p.y))) << "filled: " << p.x << "," << p.y;
    }
    // The pass keeps its square shape when kept (128 of 320 columns, 128 of 180 rows: 320 x 320 pixels
    // at 2.5 times), and is stretched when the window is filled.
    auto white_rows = [&](const Shot& s, int x) {
        int rows = 0;
        for (int y = 0; y < s.height; ++y) rows += Luma(s.At(x, y)) > 128;
        return rows;
    };
    auto white_columns = [&](const Shot& s, int y) {
        int columns = 0;
        for (int x = 0; x < s.width / 2; ++x) columns += Luma(s.At(x, y)) > 128;
        return columns;
    };
    // A column through the triangle and a row through it, in each.
    const double kept_ratio = double(white_rows(bars, 120)) / double(white_columns(bars, 75 + 125));
    const double filled_ratio = double(white_rows(fills, 120)) / double(white_columns(fills, 166));
    EXPECT_GT(filled_ratio, kept_ratio * 1.15) << "kept " << kept_ratio << ", filled " << filled_ratio;
}

TEST_F(VideoSettingsInTheWindow, ALiveFxaaSwitchShowsInTheNextFrame) {
    Setting off{"live"};
    Apply(off);
    test::PluginWindow window;
    ASSERT_TRUE(test::OpenPluginWindow(context_, "live", kWidth, kHeight, window));
    SDL_RaiseWindow(window.window->native_handle());
    tern::ui::Presenter* presenter = window.presenter();
    presenter->SubmitGuestFrame(frame_);
    ASSERT_TRUE(test::PumpUntil(context_, [&] { return presenter->painted_frame_count() > 3; }));
    const Shot before = Read(window, kWidth, kHeight);
    // As the host's live switch does: both values at once.
    presenter->swap_post_effect_requested.store(1);
    presenter->swap_post_effect_in_use.store(1);
    // The same frame again: the window repaints it for the effect alone.
    const uint64_t painted = presenter->rasterised_frame_count();
    ASSERT_TRUE(test::PumpUntil(context_, [&] { return presenter->rasterised_frame_count() > painted; }))
        << "the switch painted nothing";
    const Shot after = Read(window, kWidth, kHeight);
    int changed = 0;
    for (size_t i = 0; i < after.pixels.size(); ++i)
        changed += std::abs(Luma(after.pixels[i]) - Luma(before.pixels[i])) >= 3;
    EXPECT_GT(changed, 50) << "the frame after the switch shows no FXAA";
    window.window->SetPresenter(nullptr);
    window.window->Close();
}

}  // namespace video_settings_test
