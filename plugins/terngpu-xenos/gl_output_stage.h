#pragma once
// The last stage of a frame: where its picture is painted, and how that
// picture reaches the window. The picture keeps the title's aspect ratio
// with black bars when asked to, and otherwise fills the window. With no
// post effect and the title drawn at its own resolution, the picture is
// painted straight into the window; with one, it is painted into an
// offscreen texture (at the internal resolution's multiple of the window's
// size) that one or two passes then bring to the window: an average of
// each pixel's samples when drawn larger, and FXAA when it is asked for.

#include <cstdint>

namespace tern::gpu {

// Where a frame's picture is painted: a framebuffer and a rectangle in it
// (GL's rows, from the bottom), inside a framebuffer of the target size.
struct OutputPicture {
    uint32_t framebuffer = 0;
    int32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
    uint32_t target_width = 0, target_height = 0;
    // Whether the rectangle is the whole framebuffer: when not, clears of the
    // picture keep to it.
    bool Whole() const { return x == 0 && y == 0 && width == target_width && height == target_height; }
};

// The post effects of the output, as the presenter numbers them.
enum class PostEffect : int32_t { kNone = 0, kFxaa = 1, kFxaaExtreme = 2 };

struct OutputSettings {
    bool letterbox = true;
    PostEffect effect = PostEffect::kNone;
    uint32_t scale = 1;  // the internal resolution's multiple
};

// The rectangle of a picture of aspect `picture_width` : `picture_height`
// in a window of that size: centred with bars when letterboxed, else the
// whole window.
OutputPicture PictureRect(uint32_t window_width, uint32_t window_height, uint32_t picture_width,
                          uint32_t picture_height, bool letterbox);

class GLOutputStage {
  public:
    GLOutputStage() = default;
    GLOutputStage(const GLOutputStage&) = delete;
    GLOutputStage& operator=(const GLOutputStage&) = delete;

    // Where this frame's picture goes, for a window of that size showing a
    // picture of the title's size; binds its framebuffer, and clears the
    // window black where bars show.
    OutputPicture Begin(uint32_t window_width, uint32_t window_height, uint32_t picture_width,
                        uint32_t picture_height, const OutputSettings& settings);
    // Brings the picture to the window, which it leaves bound with the whole
    // window as the viewport.
    void End();
    // The context goes away: frees what was made in it.
    void ReleaseGraphics();

  private:
    struct Pass {
        uint32_t program = 0;
        int texel = -1, factor = -1, origin = -1, steps = -1, threshold = -1, threshold_min = -1,
            subpixel = -1;
    };
    // An offscreen texture with its framebuffer (and a depth buffer for the picture).
    struct Surface {
        uint32_t framebuffer = 0, texture = 0, depth = 0;
        uint32_t width = 0, height = 0;
    };
    bool EnsurePasses();
    static void Resize(Surface& surface, uint32_t width, uint32_t height, bool with_depth);
    static void Free(Surface& surface);
    // Draws `source` over the bound framebuffer's viewport through `pass`.
    void Run(const Pass& pass, const Surface& source, int32_t x, int32_t y, uint32_t factor);

    bool passes_made_ = false, passes_failed_ = false;
    Pass average_, fxaa_;
    uint32_t vertex_array_ = 0;
    Surface picture_, averaged_;
    OutputSettings settings_;
    OutputPicture window_rect_;
    bool offscreen_ = false;
};

}  // namespace tern::gpu
