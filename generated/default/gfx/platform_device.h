#pragma once
// The platform graphics device and the display objects every frame uses: the
// front-buffer texture Present shows, the surfaces of one multisampled tile
// with its depth-stencil surface, and a display-sized colour surface. The tile
// layout comes from a table of display modes.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct TileRect {
    be<int32_t> left;
    be<int32_t> top;
    be<int32_t> right;
    be<int32_t> bottom;
};

struct DisplayModeEntry {
    be<int32_t> width;
    be<int32_t> height;
    be<uint32_t> sampleCount;
    be<int32_t> tileCount;  // below 2: the frame is drawn in one pass
    TileRect tileRects[8];  // the first one's right and bottom size the tile surfaces
};
static_assert(sizeof(DisplayModeEntry) == 144);
constexpr uint32_t kDisplayModeCount = 10;

// Display size, refresh rate and widescreen flag; the display record is
// {width, height}. Displays taller than 720 lines become 1280 x 720 (wide) or
// 960 x 720.
void QueryVideoMode(Guest& g, uint32_t display);
// 1 when the device and its display objects were made.
uint8_t CreatePlatformDevice(Guest& g, uint32_t display);
// 1 when the size has a display mode and the front buffer was made.
uint8_t CreateDisplaySurfaces(Guest& g, int32_t width, int32_t height);
void ReleaseDisplaySurfaces(Guest& g);
// The shutdown step: the platform device itself stays.
void ShutdownDisplay(Guest& g);

}  // namespace title
