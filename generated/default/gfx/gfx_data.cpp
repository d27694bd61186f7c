// Image values of the graphics layer's globals and texts.

#include "generated/default/gfx/gfx_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace gfx_data;
using data_origin::C;

// Each row gives a label, the address from gfx_data.h, the starting value and an origin tag. The
// row's type must agree with how the word is read: kClearColourScale is loaded as a 32-bit float,
// for example. kClockBaseTicks is a u64 given as 0.0, which works because that double has all bits
// clear. Texts must fit before the next address: the texture creation message has 58 characters,
// 59 with its terminator, in a space of 64. Placeholders must match the arguments at the call in
// number, order and type.
constexpr TitleDatum kGfxData[] = {
    DatumU32("gfx: texture serial counter", kTextureSerialCounter, 0, C),
    DatumU32("gfx: platform device pointer", kPlatformDevicePointer, 0, C),
    DatumF64("gfx: clock base ticks", kClockBaseTicks, 0.0, C),
    DatumF64("gfx: clock base", kClockBase, 0.0, C),
    DatumF64("gfx: clock frequency", kClockFrequency, 0.0, C),
    DatumF64("gfx: clock scale", kClockScale, 1.0, C),
    DatumF32("gfx: c12 base", kC12BaseDefault, 1.0f, C),
    DatumF32("gfx: grey level", kGreyLevel, 0.5f, C),
    DatumF32("gfx: axis sign", kAxisSign, -1.0f, C),
    DatumF32("gfx: screen scale", kScreenScale, 0.5f, C),
    DatumF32("gfx: projection scale", kProjectionScale, 2.0f, C),
    DatumF32("gfx: tap offset 3", kTapOffset3, 3.0f, C),
    DatumF32("gfx: tap offset 4", kTapOffset4, 4.0f, C),
    DatumF32("gfx: blur sigma", kBlurSigma, 1.5f, C),
    DatumF32("gfx: gauss norm factor", kGaussNormFactor, 6.2831855f, C),
    DatumF32("gfx: gauss centre numerator", kGaussCentreNumerator, 0.0f, C),
    DatumF32("gfx: colour scale", kColourScale, 2.0f, C),
    DatumF32("gfx: second colour scale", kSecondColourScale, 0.5f, C),
    DatumF32("gfx: corner depth", kCornerDepth, 1.0f, C),
    DatumF64("gfx: stopwatch time constant", kStopwatchTimeConstant, 1.0 / 60.0, C),
    DatumF32("gfx: clear colour scale", kClearColourScale, 255.0f, C),
    DatumU32("gfx: pending resolve texture", kPendingResolveTexture, 0, C),
    DatumU32("gfx: command buffer high water", kCommandBufferHighWater, 0, C),
    DatumText("gfx: device message", kDeviceMessage, "graphics device fault %d", C),
    DatumText("gfx: device create failed message", kDeviceCreateFailedMessage,
              "CreatePlatformDevice: device creation failed (0x%08x)", C),
    DatumText("gfx: display mode missing message", kDisplayModeMissingMessage,
              "CreateDisplaySurfaces: no display mode for %dx%d", C),
    DatumText("gfx: surface failed message", kSurfaceFailedMessage,
              "CreateDisplaySurfaces: surface creation failed (0x%08x)", C),
    DatumText("gfx: constant range message", kConstantRangeMessage,
              "shader constants out of range (start %d, count %d)", C),
    DatumText("gfx: degenerate projection message", kDegenerateProjectionMessage,
              "degenerate projection volume", C),
    DatumText("gfx: vertex format message", kVertexFormatMessage, "bad vertex format code 0x%x", C),
    DatumText("gfx: texture stage message", kTextureStageMessage, "GfxSetTexture: bad stage %d", C),
    DatumText("gfx: shader load message", kShaderLoadMessage, "GfxLoadShader: cannot load shader %s", C),
    DatumText("gfx: shader load trace", kShaderLoadTrace, "loading shader %s\n", C),
    DatumText("gfx: draw format message", kDrawFormatMessage, "GfxDrawTriangles: unexpected format %d", C),
    DatumText("gfx: tiling end message", kTilingEndMessage, "EndRenderPass: tiled pass end failed (0x%08x)",
              C),
    DatumText("gfx: render target message", kRenderTargetMessage,
              "GfxCreateRenderTarget: surface creation failed (0x%08x)", C),
    DatumText("gfx: reset trace", kResetTrace, "graphics device state reset\n", C),
    DatumText("gfx: state counters trace", kStateCountersTrace,
              "gfx: %u shaders, %u draws, %u prims, %u pass prims, %u effects, %u states, %u textures\n", C),
    DatumText("gfx: texture creation failed message", kTextureCreateFailedMessage,
              "GfxCreateTextureFromImage: texture creation failed (%dx%d)", C),
    DatumText("gfx: unsupported image type message", kUnsupportedImageTypeMessage,
              "GfxCreateTextureFromImage: unsupported image type %d", C),
};
// The table sits in an unnamed namespace, so code outside this source file cannot refer to it by
// name; this line, in the same namespace, is where it is handed on. A new global or text of the
// graphics layer that needs a starting value gets a row above and needs no further line here. The
// zero rows matter too: the high-water mark has to start at 0 for GfxPresentFrame to record the
// first use it sees, and a device pointer of 0 means that no platform device has been made yet.
TITLE_DATA_TABLE(kGfxData);

}  // namespace
}  // namespace title
