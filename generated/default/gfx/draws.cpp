/*
 * Issues the draws and clears on the platform device and keeps the draw counters. Model draws take
 * their buffers from the current render effect, while the user-memory draws share one path,
 * DrawUserMemory, and differ only in a constant row of format, stride and primitive type. Both
 * paths need the graphics lock held and pass through GfxCommitDrawState before they count or draw.
 * The clears share one helper that packs the stored clear colour at the moment of the clear.
 */
#include "generated/default/gfx/draws.h"

#include <cmath>

#include "generated/default/core/assert.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/vertex_format.h"
#include "generated/default/sdk/gfx/pgl_device.h"

namespace title {
namespace {

void CountDraw(GraphicsDevicePtr d, uint32_t primitives) {
    d->drawCalls = uint32_t(d->drawCalls) + 1;
    d->primitives = uint32_t(d->primitives) + primitives;
    // A draw of 100 primitives under a passCount of 2 adds (2 + 1) * 100 = 300 here and 100 to the
    // plain count; with passCount 0 both grow alike.
    d->passPrimitives = uint32_t(d->passPrimitives) + (uint32_t(d->passCount) + 1) * primitives;
}

// Vertex formats of the user-memory draws.
constexpr uint32_t kFormatColoured = 5;       // position, colour: 16 bytes
constexpr uint32_t kFormatTextured = 13;      // position, colour, one texture coordinate: 24 bytes
constexpr uint32_t kFormatDualTextured = 29;  // two texture coordinates: 32 bytes

// The stride must be the size of one vertex of `format`, because the draw steps through the
// caller's memory by it.
struct UserDraw {
    uint32_t format;
    uint32_t stride;
    uint32_t primitive;
};
constexpr UserDraw kTexturedStrip{kFormatTextured, 24, pgl::kPrimitiveTriangleStrip};
constexpr UserDraw kTexturedFan{kFormatTextured, 24, pgl::kPrimitiveTriangleFan};
constexpr UserDraw kTexturedList{kFormatTextured, 24, pgl::kPrimitiveTriangleList};
constexpr UserDraw kColouredFan{kFormatColoured, 16, pgl::kPrimitiveTriangleFan};
constexpr UserDraw kColouredList{kFormatColoured, 16, pgl::kPrimitiveTriangleList};
constexpr UserDraw kDualStrip{kFormatDualTextured, 32, pgl::kPrimitiveTriangleStrip};
constexpr UserDraw kDualList{kFormatDualTextured, 32, pgl::kPrimitiveTriangleList};

void DrawUserMemory(Guest& g, const UserDraw& draw, uint32_t vertices, uint32_t n) {
    AssertGraphicsLockHeld(g);
    if (!GfxCommitDrawState(g)) return;
    GraphicsDevicePtr d = TheGraphicsDevice();
    // Must follow the commit, which may just have changed the passCount that CountDraw multiplies
    // by.
    CountDraw(d, n);
    // An effect's buffers and set-up must not apply to user-memory vertices.
    if (uint32_t(d->currentEffect) != 0) GfxBindRenderEffect(g, GuestPtr<RenderEffect>());
    BindBuiltinVertexFormat(g, GetBuiltinVertexFormat(g, draw.format), GuestPtr<InterleavedMeshPart>());
    // Separate triangles need three vertices each, while a strip or fan needs two to start and one
    // more per triangle: n = 4 gives 12 for a list and 6 for the others.
    const uint32_t count = draw.primitive == pgl::kPrimitiveTriangleList ? 3 * n : n + 2;
    pgl::DrawPrimitiveUP(g, ThePlatformDevice(), draw.primitive, count, vertices, draw.stride);
}

// Float to integer as the console converts: toward zero, saturating, NaN to
// the smallest integer.
int32_t TruncateSaturating(float v) {
    // NaN fails both range tests below, and casting it, or a value outside the range of int32_t,
    // is undefined in C++, so these cases leave before the cast. The bounds are 2 to the power 31,
    // which a float holds exactly, unlike INT32_MAX.
    if (std::isnan(v)) return INT32_MIN;
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return int32_t(v);
}

void Clear(Guest& g, uint32_t flags) {
    AssertGraphicsLockHeld(g);
    pgl::Clear(g, ThePlatformDevice(), 0, 0, flags, PackClearColour(g), 1.0f, 0);
}

}  // namespace

void GfxDrawTriangles(Guest& g, uint32_t format, uint32_t first, uint32_t count) {
    AssertGraphicsLockHeld(g);
    GraphicsDevicePtr d = TheGraphicsDevice();
    const uint32_t effect = d->currentEffect;
    if (!effect) {
        ReportDeviceFault(g, kFaultNoEffect);
        return;
    }
    if (!GfxCommitDrawState(g)) return;
    int32_t indices = 0;
    // The interleaved source is asked first, and the stream source only when that gives null. If
    // neither gives a part, `indices` stays 0 and the draw goes out unindexed.
    if (GuestPtr<InterleavedMeshPart> part{CallVirtual<uint32_t>(g, effect, kEffectInterleavedSource)}) {
        indices = part->indexCount;
    } else if (GuestPtr<StreamMeshPart> streams{CallVirtual<uint32_t>(g, effect, kEffectStreamSource)}) {
        indices = streams->indexCount;
    }
    // The format word is only checked; it does not shape the draw below.
    if (format != kModelDrawFormat) AssertMsg(g, 0, gfx_data::kDrawFormatMessage, format);
    CountDraw(d, count);
    const uint32_t device = ThePlatformDevice();
    pgl::PreDraw(g, device, 0);
    // Rounds down to whole triangles: a count of 10 gives 3 triangles, and so 9 indices or
    // vertices are drawn.
    const uint32_t triangles = count / 3;
    if (indices > 0)
        pgl::DrawIndexedPrimitive(g, device, pgl::kPrimitiveTriangleList, 0, first, 3 * triangles);
    else
        pgl::DrawPrimitive(g, device, pgl::kPrimitiveTriangleList, first, 3 * triangles);
}
TITLE_FUNCTION(0x82110c10, GfxDrawTriangles);

void GfxDrawTexturedTriangleStripUP(Guest& g, uint32_t vertices, uint32_t n) {
    DrawUserMemory(g, kTexturedStrip, vertices, n);
}
TITLE_FUNCTION_SYNTHETIC(GfxDrawTexturedTriangleStripUP);

void GfxDrawTexturedTriangleFanUP(Guest& g, uint32_t vertices, uint32_t n) {
    DrawUserMemory(g, kTexturedFan, vertices, n);
}
TITLE_FUNCTION_SYNTHETIC(GfxDrawTexturedTriangleFanUP);

void GfxDrawTexturedTriangleListUP(Guest& g, uint32_t vertices, uint32_t n) {
    DrawUserMemory(g, kTexturedList, vertices, n);
}
TITLE_FUNCTION_SYNTHETIC(GfxDrawTexturedTriangleListUP);

void GfxDrawColoredTriangleFanUP(Guest& g, uint32_t vertices, uint32_t n) {
    DrawUserMemory(g, kColouredFan, vertices, n);
}
TITLE_FUNCTION_SYNTHETIC(GfxDrawColoredTriangleFanUP);

void GfxDrawColoredTriangleListUP(Guest& g, uint32_t vertices, uint32_t n) {
    DrawUserMemory(g, kColouredList, vertices, n);
}
TITLE_FUNCTION(0x82111ae0, GfxDrawColoredTriangleListUP);

void GfxDrawDualTexturedTriangleStripUP(Guest& g, uint32_t vertices, uint32_t n) {
    DrawUserMemory(g, kDualStrip, vertices, n);
}
TITLE_FUNCTION(0x821119f8, GfxDrawDualTexturedTriangleStripUP);

void GfxDrawDualTexturedTriangleListUP(Guest& g, uint32_t vertices, uint32_t n) {
    DrawUserMemory(g, kDualList, vertices, n);
}
TITLE_FUNCTION_SYNTHETIC(GfxDrawDualTexturedTriangleListUP);

void GfxSetClearColor(Guest&, float alpha, float red, float green, float blue) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    d->clearColor[0] = alpha;
    d->clearColor[1] = red;
    d->clearColor[2] = green;
    d->clearColor[3] = blue;
}
TITLE_FUNCTION_SYNTHETIC(GfxSetClearColor);

uint32_t PackClearColour(Guest&) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    const float scale = LoadF32(gfx_data::kClearColourScale);
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i) {
        // With a scale of 255, 0.5 becomes 127.5 and then byte 0x7F, while 1.5 becomes 382, or
        // 0x17E, of which the mask keeps 0x7E.
        const uint32_t byte = uint32_t(TruncateSaturating(float(d->clearColor[i]) * scale)) & 0xFF;
        // Component 0, alpha, lands in the top byte: alpha 1, red 0.5, green 0 and blue 1 pack to
        // 0xFF7F00FF.
        packed |= byte << (24 - 8 * i);
    }
    return packed;
}
TITLE_FUNCTION_SYNTHETIC(PackClearColour);

void GfxClearRenderTargets(Guest& g) { Clear(g, pgl::kClearTargets); }
TITLE_FUNCTION_SYNTHETIC(GfxClearRenderTargets);

void GfxClearDepthTarget(Guest& g) { Clear(g, pgl::kClearDepth); }
TITLE_FUNCTION_SYNTHETIC(GfxClearDepthTarget);

}  // namespace title
