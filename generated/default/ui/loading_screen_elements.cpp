/*
 * Draws a loading screen's images as textured quads and its texts through the narrow text call.
 * Both functions build their vertices or parameters in stack buffers, take shared constants from
 * the title-data region and ignore the worker argument. They set neither projection nor blending,
 * so they must run inside a frame where the worker has already done so.
 */
#include "generated/default/ui/loading_screen_elements.h"

#include "generated/default/core/float_convert.h"
#include "generated/default/core/image_resource.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/gfx/bitmap_font.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/text_drawing.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/ui/loading_screen_data.h"

namespace title {

namespace {

using namespace loading_data;

constexpr int32_t kWhitePreset = 2;

struct QuadCorner {
    int32_t sx, sy;  // which side of the centre
    float u, v;
};
// The corners go round the rectangle, as a triangle fan needs: triangles 0-1-2 and 0-2-3 cover it
// exactly. Swapping two neighbours would leave a gap and an overlap.
constexpr QuadCorner kImageCorners[4] = {
    {-1, -1, 0.0f, 0.0f}, {1, -1, 1.0f, 0.0f}, {1, 1, 1.0f, 1.0f}, {-1, 1, 0.0f, 1.0f}};

// White scaled by the colour-scale constant, one byte a channel.
uint32_t ImageVertexColour(Guest& g) {
    StackBuffer white(g, 16);
    auto c = white.As<be<float>>();
    Vec4SetAxis(g, c, kWhitePreset);
    const float scale = LoadF32(kImageColourScale);
    uint32_t packed = 0;
    // The first component ends up in the highest byte. With all four at 1.0 and a scale of 255 the
    // result is 0xffffffff. The mask keeps each channel in its own byte, but 256 would wrap to 0
    // rather than stop at 255.
    for (uint32_t i = 0; i < 4; ++i)
        packed = (packed << 8) | (uint32_t(SaturateToInt32(float(c[i]) * scale)) & 0xff);
    return packed;
}

}  // namespace

void DrawLayoutImage(Guest& g, LoadingScreenWorkerPtr, LayoutImagePtr e) {
    // An image path that was never registered leaves no image: nothing to draw.
    GuestPtr<RenderTarget> image(e->image);
    if (!image) return;
    StackBuffer info(g, 12);
    auto words = info.As<be<uint32_t>>();
    // With the words cleared, an information call that writes nothing gives a quad of zero size
    // instead of a random one.
    words[0] = 0;
    words[1] = 0;
    words[2] = 0;
    CallGuest(g, GuestAddressOf<&GetImageInfo>(), image.address(), words.address(), words.address() + 4,
              words.address() + 8);
    // The halving is done on integers: a width of 256 at x = 640 spans 512 to 768, while a width
    // of 101 gives a half of 50 and a quad 100 wide.
    const float hw = float(uint32_t(words[1]) / 2);
    const float hh = float(uint32_t(words[2]) / 2);
    const float x = e->x;
    const float y = e->y;
    const uint32_t colour = ImageVertexColour(g);

    StackBuffer buffer(g, 4 * sizeof(LoadingImageVertex));
    for (uint32_t i = 0; i < 4; ++i) {
        GuestPtr<LoadingImageVertex> v(buffer.address() + i * uint32_t(sizeof(LoadingImageVertex)));
        v->x = x + float(kImageCorners[i].sx) * hw;
        v->y = y + float(kImageCorners[i].sy) * hh;
        v->z = 1.0f;
        v->colour = colour;
        v->u = kImageCorners[i].u;
        v->v = kImageCorners[i].v;
    }

    GraphicsDevicePtr device = TheGraphicsDevice();
    // The texture is set only when stage 0 doesn't already hold this image. Without a device there
    // is nothing to compare with, so the call is made anyway.
    if (!device || uint32_t(device->stageTextures[0]) != image.address())
        CallGuest(g, GuestAddressOf<&GfxSetTexture>(), image.address(), 0u);
    // The description tells the device how to read the vertices, so it must match
    // LoadingImageVertex and be set before the draw.
    if (device) device->currentDrawDesc = GfxFindDrawDescription(g, kLoadingImageVertexFormat).address();
    // The count is in triangles, not vertices: four corners make two.
    CallGuest(g, GuestAddressOf<&GfxDrawTexturedTriangleFanUP>(), buffer.address(), 2u);
}
TITLE_FUNCTION_SYNTHETIC(DrawLayoutImage);

void DrawLayoutText(Guest& g, LoadingScreenWorkerPtr, LayoutTextPtr e) {
    const GuestPtr<char> text = SelectVariantEntry(g, e);
    // A font path that was never registered, or no text at all: nothing to draw.
    if (!text || e->font == 0u) return;
    StackBuffer position(g, 16);
    auto p = position.As<be<float>>();
    p[0] = float(e->x);
    p[1] = float(e->y);
    p[2] = LoadF32(kTextDepth);
    p[3] = 1.0f;
    StackBuffer colour(g, 16);
    auto c = colour.As<be<float>>();
    // Text takes its colour as floats, so white is 1.0 here, without the scale that the packed
    // image colour needs.
    for (uint32_t i = 0; i < 4; ++i) c[i] = 1.0f;
    CallGuest(g, GuestAddressOf<&DrawNarrowText>(), uint32_t(e->font), text.address(), p.address(),
              c.address(), float(e->scale), kLoadingTextFlags, 0.0f, LoadF32(kTextLineSpacing), 0.0f,
              uint8_t(0), uint8_t(0), 0u, 0u, 0u, 0u);
}
TITLE_FUNCTION_SYNTHETIC(DrawLayoutText);

}  // namespace title
