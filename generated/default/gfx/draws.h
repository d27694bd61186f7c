#pragma once
// Draws and clears. Every draw first commits the pending draw state and draws
// nothing (and counts nothing) when there is no draw description.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// The only format word the model drawing passes.
constexpr uint32_t kModelDrawFormat = 76;

// A triangle-list draw from the current effect's buffers: indexed when the
// effect's buffer source has indices. Whole triangles only.
void GfxDrawTriangles(Guest& g, uint32_t format, uint32_t first, uint32_t count);

// Draws from vertices in the caller's memory; `primitives` counts triangles.
void GfxDrawTexturedTriangleStripUP(Guest& g, uint32_t vertices, uint32_t primitives);
void GfxDrawTexturedTriangleFanUP(Guest& g, uint32_t vertices, uint32_t primitives);
void GfxDrawTexturedTriangleListUP(Guest& g, uint32_t vertices, uint32_t primitives);
void GfxDrawColoredTriangleFanUP(Guest& g, uint32_t vertices, uint32_t primitives);
void GfxDrawColoredTriangleListUP(Guest& g, uint32_t vertices, uint32_t primitives);
void GfxDrawDualTexturedTriangleStripUP(Guest& g, uint32_t vertices, uint32_t primitives);
void GfxDrawDualTexturedTriangleListUP(Guest& g, uint32_t vertices, uint32_t primitives);

// Colour as alpha, red, green, blue.
void GfxSetClearColor(Guest& g, float alpha, float red, float green, float blue);
// The clear colour packed A8R8G8B8 (each component scaled, truncated and cut
// to its low eight bits, without clamping).
uint32_t PackClearColour(Guest& g);
void GfxClearRenderTargets(Guest& g);
void GfxClearDepthTarget(Guest& g);

}  // namespace title
