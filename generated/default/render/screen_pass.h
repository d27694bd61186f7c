#pragma once
// Screen passes of the render side: the manager's target selection and one
// full-screen quad pass.

#include <cstdint>

#include "generated/default/render/render_manager.h"
#include "generated/default/title_function.h"

namespace title {

// Index 0 is the default target, 1 to 4 the manager's screen targets; any
// other index reports and changes nothing.
void SelectManagerRenderTarget(Guest& g, RenderManagerPtr manager, int32_t index);
// One pass of a screen filter: target, stage-0 texture and effect (each bound
// only when it changes), then the six-vertex quad.
void DrawFullScreenPass(Guest& g, uint32_t object, uint32_t declaration, uint32_t texture, int32_t target);

}  // namespace title
