#pragma once
// Switching drawing between off-screen render targets and the screen. Leaving
// a target resolves what was drawn into its texture, so later passes can sample
// it; every switch clears the new target.

#include "generated/default/gfx/render_target.h"
#include "generated/default/title_function.h"

namespace title {

// Caller holds the graphics lock. 0 selects the screen.
void ApplyScreenRenderState(Guest& g, GuestPtr<TextureResource> target);

}  // namespace title
