// Image values of the graphics layer's globals and texts.

#include "generated/default/gfx/gfx_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace gfx_data;
constexpr auto C = DataOrigin::Chosen;

constexpr TitleDatum kGfxData[] = {
    DatumU32("gfx: texture serial counter", kTextureSerialCounter, 0, C),
    DatumU32("gfx: platform device pointer", kPlatformDevicePointer, 0, C),
    DatumF64("gfx: clock base ticks", kClockBaseTicks, 0.0, C),
    DatumF64("gfx: clock base", kClockBase, 0.0, C),
    DatumF64("gfx: clock frequency", kClockFrequency, 0.0, C),
    DatumF64("gfx: clock scale", kClockScale, 1.0, C),
    DatumText("gfx: texture creation failed message", kTextureCreateFailedMessage,
              "GfxCreateTextureFromImage: texture creation failed (%dx%d)", C),
    DatumText("gfx: unsupported image type message", kUnsupportedImageTypeMessage,
              "GfxCreateTextureFromImage: unsupported image type %d", C),
};
TITLE_DATA_TABLE(kGfxData);

}  // namespace
}  // namespace title
