#pragma once
// Rasterises what the title's graphics library recorded for a frame, with
// OpenGL on the presenter's context: clears, draws with the device state in
// force at each, and resolves, in call order. The colour surface that ends up
// in the presented texture is the window (scaled from its size to the
// window's); any other surface is an offscreen target whose resolves the
// title can sample later. Shaders come in the library's own form (a stage
// header, then GLSL); a blob in any other form is refused once, with one log
// line, and every draw that uses it is skipped.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "runtime/ui/presenter.h"

namespace tern::gpu {

class GLGuestDrawPainter {
  public:
    GLGuestDrawPainter() = default;
    ~GLGuestDrawPainter() = default;
    GLGuestDrawPainter(const GLGuestDrawPainter&) = delete;
    GLGuestDrawPainter& operator=(const GLGuestDrawPainter&) = delete;

    // Draws the frame's recorded steps over the window's framebuffer (width x
    // height pixels). Leaves the GL state as the UI painters expect it.
    void Paint(const ui::GuestFrame& frame, uint32_t width, uint32_t height);
    // The context goes away: frees what was made in it.
    void ReleaseGraphics();

  private:
    struct Program {
        uint32_t name = 0;
        int vertex_constants = -1, pixel_constants = -1, samplers = -1;
        int alpha_func = -1, alpha_ref = -1;
    };
    // An offscreen colour surface, or a texture a surface was resolved into.
    struct Target {
        uint32_t framebuffer = 0, texture = 0;
        uint32_t width = 0, height = 0;
        uint64_t last_used = 0;  // resolved textures: the paint that last wrote or sampled it
    };
    struct Image {
        uint32_t name = 0;
        uint64_t last_used = 0;
    };
    // Where a step draws: a framebuffer and the scale from the surface's pixels to it.
    struct Bound {
        bool ok = false;
        bool screen = false;
        uint32_t height = 0;  // of the framebuffer, in its pixels
        float scale_x = 1, scale_y = 1;
        uint32_t surface_height = 0;
    };

    bool EnsureObjects();
    Bound BindTarget(const ui::GuestDrawStep& step, uint32_t screen_surface, uint32_t width, uint32_t height);
    Target& SurfaceTarget(const ui::GuestSurface& surface);
    uint32_t DepthBuffer(const ui::GuestSurface& surface);
    void Clear(const ui::GuestDrawStep& step, const Bound& bound, bool screen_drawn);
    void Draw(const ui::GuestDrawStep& step, const Bound& bound);
    void Resolve(const ui::GuestDrawStep& step, const Bound& bound, uint32_t screen_surface, uint32_t width,
                 uint32_t height, uint32_t presented);
    // The compiled stage, 0 once refused (logged the first time).
    uint32_t ShaderFor(const ui::GuestShader& shader);
    const Program* ProgramFor(const ui::GuestShader& vertex, const ui::GuestShader& pixel);
    uint32_t TextureFor(const ui::GuestSampler& sampler);
    void ApplyRenderStates(const ui::GuestDrawStep& step, const Bound& bound, const Program& program);
    bool UploadVertices(const ui::GuestDrawStep& step);
    void RestoreState(uint32_t width, uint32_t height);
    void DropUnusedImages();
    void WarnOnce(const std::string& what);
    // Counts a painted draw; once a second logs (debug) the draws and
    // triangles a frame and the frames painted.
    void CountDraw(const ui::GuestDrawStep& step, uint32_t mode);
    void LogFrameCounts();

    bool objects_made_ = false;
    uint32_t vertex_array_ = 0, vertex_buffer_ = 0, index_buffer_ = 0;
    uint32_t samplers_[16] = {};
    uint64_t paints_ = 0;
    std::map<uint32_t, uint32_t> shaders_;  // by the library's shader number
    std::map<std::pair<uint32_t, uint32_t>, Program> programs_;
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
