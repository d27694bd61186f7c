#pragma once
// Paints the title UI lists a guest frame carries, with OpenGL on the
// presenter's context: the frame's backdrop (the first list's background),
// then every list in order, rectangles, images and texts scaled from guest
// frame pixels to the window. Images become GL textures kept while frames
// still show them; each typeface becomes a font of its own.

#include <cstdint>
#include <map>
#include <memory>

#include "plugins/terngpu-xenos/gl_output_stage.h"
#include "runtime/ui/presenter.h"

struct ImGuiContext;
struct ImFont;

namespace tern::gpu {

class GLUiListPainter {
  public:
    GLUiListPainter();
    ~GLUiListPainter();
    GLUiListPainter(const GLUiListPainter&) = delete;
    GLUiListPainter& operator=(const GLUiListPainter&) = delete;

    // Fills the window with the frame's backdrop; nothing when it has no list.
    void PaintBackdrop(const ui::GuestFrame& frame, const OutputPicture& picture);
    // Draws the frame's lists over what is there.
    void PaintLists(const ui::GuestFrame& frame, const OutputPicture& picture);
    // The context goes away: frees what was made in it.
    void ReleaseGraphics();

  private:
    struct Texture {
        uint32_t name = 0;
        uint64_t last_used = 0;
    };
    uint32_t TextureFor(const std::shared_ptr<const ui::UiImage>& image);
    ImFont* FontFor(const std::shared_ptr<const ui::UiTypeface>& face);
    void DropUnusedTextures();

    ImGuiContext* context_ = nullptr;
    bool renderer_ready_ = false;
    bool fonts_changed_ = false;
    bool frames_begun_ = false;
    uint64_t paints_ = 0;
    // Keyed by the shared reading: a changed image is a new reading.
    std::map<std::shared_ptr<const ui::UiImage>, Texture> textures_;
    std::map<std::shared_ptr<const ui::UiTypeface>, ImFont*> fonts_;
};

}  // namespace tern::gpu
