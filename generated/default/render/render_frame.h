#pragma once
// One render-thread frame: the view, the two off-screen passes, the eleven
// layers in their fixed order with the render-flag changes between them.

#include "generated/default/core/math_matrix.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/title_function.h"

namespace title {

void RenderLayers(Guest& g, RenderManagerPtr manager);
void RenderScaledViewPass(Guest& g, RenderManagerPtr manager);
void RenderLayerOnePass(Guest& g, RenderManagerPtr manager);
// Uploads the colour constant only when it differs from the device's.
void SetColorConstantsIfChanged(Guest& g, FloatPtr colour);
// Where the camera comes from this frame, the lighting eye, which of layers 4
// and 5 draws, and the sound listener.
void UpdateFrameView(Guest& g, RenderManagerPtr manager);

}  // namespace title
