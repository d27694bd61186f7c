#pragma once
// Rasterises what the title's graphics library recorded for a frame, with
// OpenGL on the presenter's context: clears, draws with the device state in
// force at each, and resolves, in call order. The colour surface that ends up
// in the presented texture is the output stage's picture (scaled from its
// size to the picture's); any other surface is an offscreen target whose
// resolves the title can sample later, made at the internal resolution's
// multiple of its size and, when asked, multisampled as the title made it.
// Shaders come in the library's own form (a stage header, then GLSL); a blob
// in any other form is refused once, with one log line, and every draw that
// uses it is skipped.
//
// Where the context can put the clip origin at the upper left, offscreen
// surfaces are drawn upside down, so that their rows run top first as a
// texture's do: resolving one then hands its texture over to the resolved
// texture instead of copying it, which on a software rasteriser saves a pass
// and a wait for the one before it. A multisampled surface is resolved by a
// blit that averages its samples instead.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "plugins/terngpu-xenos/gl_constant_blocks.h"
#include "plugins/terngpu-xenos/gl_geometry_cache.h"
#include "plugins/terngpu-xenos/gl_output_stage.h"
#include "runtime/ui/presenter.h"

namespace tern::gpu {

class GLGuestDrawPainter {
  public:
    GLGuestDrawPainter() = default;
    ~GLGuestDrawPainter() = default;
    GLGuestDrawPainter(const GLGuestDrawPainter&) = delete;
    GLGuestDrawPainter& operator=(const GLGuestDrawPainter&) = delete;

    // Draws the frame's recorded steps over the picture (the title's screen
    // surface is drawn there). Leaves the GL state as the UI painters expect
    // it, with the picture's framebuffer bound.
    void Paint(const ui::GuestFrame& frame, const OutputPicture& picture);
    // The context goes away: frees what was made in it.
    void ReleaseGraphics();
    // The multiple of their size the title's targets are made at (1 to 3), set
    // before the first paint.
    void SetResolutionScale(uint32_t scale) { scale_ = scale; }
    // Whether the title's multisampled surfaces are multisampled here too, set
    // before the first paint.
    void SetMultisample(bool on) { multisample_ = on; }
    // Whether, with the title drawn larger, pixel shaders' texture sizes are
    // answered at the title's resolution; set before the first paint.
    void SetScaledTextureOffsets(bool on) { scaled_texture_offsets_ = on; }
    // Asks the context once for its most anisotropy and whether it draws in
    // software, and says in one line what that leaves of texture filtering.
    void ReadFilteringLimits();

  private:
    struct Program {
        uint32_t name = 0;
        int alpha_func = -1, alpha_ref = -1;
        // The alpha test's values the program holds now.
        int alpha_func_value = -1;
        float alpha_ref_value = -1.0f;
        // Where the pixel shader answers texture sizes at the title's
        // resolution: each unit's divisor, and the ones it holds now.
        int size_divisor = -1;
        std::array<int, 16> size_divisor_value{};
    };
    // What the draws before left set, so that the next sets only what differs;
    // forgotten whenever something else may have changed it.
    struct Applied {
        const ui::GuestDrawStep* step = nullptr;  // whose render states are in force
        uint32_t framebuffer_height = 0, surface_height = 0;
        float scale_x = 0, scale_y = 0;
        int32_t origin_x = 0, origin_y = 0;
        bool flipped = false;
        uint32_t program = UINT32_MAX;
        std::array<uint32_t, 16> textures = MakeUnknownTextures();
        bool samplers_bound = false;
        static constexpr std::array<uint32_t, 16> MakeUnknownTextures() {
            std::array<uint32_t, 16> t{};
            t.fill(UINT32_MAX);
            return t;
        }
    };
    // An offscreen colour surface, or a texture a surface was resolved into.
    struct Target {
        uint32_t framebuffer = 0, texture = 0;
        uint32_t width = 0, height = 0;
        // Multisampled surfaces: drawn into this renderbuffer, not a texture.
        uint32_t samples = 1, renderbuffer = 0;
        uint64_t last_used = 0;  // resolved textures: the paint that last wrote or sampled it
        // Surfaces: the resolved texture that holds the picture this surface
        // handed over with its texture, until it is drawn on again.
        std::optional<uint32_t> picture_in;
    };
    struct Image {
        uint32_t name = 0;
        uint64_t last_used = 0;
    };
    // Where a step draws: a framebuffer and the scale from the surface's pixels to it.
    struct Bound {
        bool ok = false;
        bool screen = false;
        bool flipped = false;  // drawn upside down: an offscreen surface whose rows run top first
        uint32_t height = 0;   // of the framebuffer, in its pixels
        float scale_x = 1, scale_y = 1;
        uint32_t surface_height = 0;
        // Where the surface's pixels start in the framebuffer (the picture's
        // corner on the screen), and whether clears keep to the surface.
        int32_t origin_x = 0, origin_y = 0;
        bool clip = false;
    };

    bool EnsureObjects();
    Bound BindTarget(const ui::GuestDrawStep& step, uint32_t screen_surface, const OutputPicture& picture);
    Target& SurfaceTarget(const ui::GuestSurface& surface);
    // Whether offscreen surfaces are drawn upside down (asked of the context once).
    bool FlipsOffscreen();
    // A colour texture of that size holding one level.
    static uint32_t NewColourTexture(uint32_t width, uint32_t height);
    // The picture a surface handed over is copied back, if it still waits in
    // a resolved texture, before anything but a whole colour clear touches it.
    void TakeBackPicture(Target& surface, const ui::GuestDrawStep& step);
    // Every surface whose picture waits in this resolved texture takes it back.
    void TakeBackPicturesIn(uint32_t resolved_id);
    // A whole offscreen surface resolved: its texture becomes the resolved one.
    void HandOver(const ui::GuestDrawStep& step);
    uint32_t DepthBuffer(const ui::GuestSurface& surface);
    // The host's sample count for surfaces of the library's multisample type: two for a
    // multisampled one, or the nearest count the driver offers (logged once).
    uint32_t HostSamples(uint32_t multisample);
    // Clears what `flags` name of a clear step's surfaces.
    void Clear(const ui::GuestDrawStep& step, uint32_t flags, const Bound& bound, bool screen_drawn);
    // The flags of clear step `i` left to clear: none that the next step, a
    // whole clear of the same surfaces, clears as well.
    static uint32_t ClearFlagsLeft(const std::vector<ui::GuestDrawStep>& steps, size_t i);
    // Whether `next` may be drawn in one draw call with `first` (and the draws between).
    static bool CanDrawTogether(const ui::GuestDrawStep& first, const ui::GuestDrawStep& next);
    // Draws a run of draws that differ only in their vertices and indices as one.
    void DrawBatch(std::span<const ui::GuestDrawStep> batch, const Bound& bound);
    void Resolve(const ui::GuestDrawStep& step, const Bound& bound, uint32_t screen_surface,
                 const OutputPicture& picture, uint32_t presented);
    // The compiled stage, 0 once refused (logged the first time); a pixel
    // shader in its form with or without the alpha test.
    uint32_t ShaderFor(const ui::GuestShader& shader, bool alpha_tested);
    Program* ProgramFor(const ui::GuestShader& vertex, const ui::GuestShader& pixel, bool alpha_tested);
    uint32_t TextureFor(const ui::GuestSampler& sampler);
    // The most anisotropy a sampler gets: the setting's, capped by the driver's.
    int Anisotropy();
    // The step's textures and sampler modes on the sixteen units.
    void BindSamplers(const ui::GuestDrawStep& step);
    void ApplyRenderStates(const ui::GuestDrawStep& step, const Bound& bound, Program& program);
    void RestoreState(const OutputPicture& picture);
    void DropUnusedImages();
    void WarnOnce(const std::string& what);
    // Counts a painted draw; once a second logs (debug) the draws and
    // triangles a frame and the frames painted.
    void CountDraw(const ui::GuestDrawStep& step, uint32_t mode);
    void LogFrameCounts();

    uint32_t scale_ = 1;
    bool multisample_ = false;
    bool scaled_texture_offsets_ = false;
    // The host's sample count for the title's multisampled surfaces (0: not asked yet).
    int host_samples_ = 0;
    // A texture a multisampled surface is resolved into before it is turned over.
    Target resolve_scratch_;
    bool objects_made_ = false;
    std::optional<bool> flips_offscreen_;
    bool clip_upper_left_ = false;  // the clip origin the context is set to
    uint32_t samplers_[16] = {};
    // The driver's most anisotropy (0: not asked yet), and whether it draws in software.
    int max_anisotropy_ = 0;
    bool software_renderer_ = false;
    // The wrap and filter modes and anisotropy each sampler object holds (-1: not known).
    std::array<std::array<int, 6>, 16> sampler_fetch_ = MakeUnknownFetch();
    static constexpr std::array<std::array<int, 6>, 16> MakeUnknownFetch() {
        std::array<std::array<int, 6>, 16> f{};
        for (auto& unit : f) unit.fill(-1);
        return f;
    }
    Applied applied_;
    // The target the last step drew into, while still bound: steps in a row on
    // one target bind nothing again, since attaching even the same buffer
    // makes the driver test the whole framebuffer once more.
    struct BoundTarget {
        uint32_t color = 0, depth = 0, width = 0, height = 0;
        Bound bound;
    };
    std::optional<BoundTarget> bound_target_;
    GLGeometryCache geometry_;
    GLConstantBlocks constants_;
    std::vector<uint8_t> batch_vertices_;
    std::vector<uint32_t> batch_indices_;
    uint64_t paints_ = 0;
    // By the library's shader number and (pixel shaders) whether alpha tested.
    std::map<uint64_t, uint32_t> shaders_;
    std::map<std::tuple<uint32_t, uint32_t, bool>, Program> programs_;
    std::map<uint32_t, Target> surfaces_;         // offscreen colour surfaces
    std::map<uint32_t, uint32_t> depth_buffers_;  // depth surfaces: renderbuffers
    std::map<uint32_t, Target> resolved_;         // textures resolved into, by the library's number
    std::map<std::shared_ptr<const ui::UiImage>, Image> images_;
    std::set<std::string> warned_;
    // The counts of the current second.
    std::chrono::steady_clock::time_point count_start_{};
    uint64_t counted_frames_ = 0, counted_draws_ = 0, counted_triangles_ = 0;
};

}  // namespace tern::gpu
