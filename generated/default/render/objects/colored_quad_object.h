#pragma once
// The render object of layer 8: in a frame whose record its controller wrote,
// it sets an orthographic projection and the default view, draws a list of two
// black triangles, and gives the projection back to the current camera rig.

#include <cstdint>

#include "generated/default/render/render_object.h"

namespace title {

// The per-frame record: its contents are not read; being written is the signal.
inline constexpr uint32_t kColoredQuadFrameSize = 156;
// The colour-only vertex format of its draw.
inline constexpr int32_t kColoredVertexFormat = 5;

using ColoredQuadObjectPtr = GuestPtr<RenderObject>;

ColoredQuadObjectPtr ConstructColoredQuadObject(Guest& g, ColoredQuadObjectPtr object);
void DestroyColoredQuadObject(Guest& g, ColoredQuadObjectPtr object);
ColoredQuadObjectPtr DeleteColoredQuadObject(Guest& g, ColoredQuadObjectPtr object, uint32_t flags);
void RenderColoredQuad(Guest& g, ColoredQuadObjectPtr object, uint32_t pass);

}  // namespace title
