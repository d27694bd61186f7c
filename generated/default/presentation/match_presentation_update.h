#pragma once
// The match presentation's part of every frame: the presentation clock, every
// controller's update with the interpolation phase, and, while the match runs
// in mode 1, the feed's timers, the status and match overlay, the follow
// effect and the overlays.

#include "generated/default/title_function.h"

namespace title {

// Called once per frame by the frame function with the frame time in seconds.
void UpdateMatchPresentation(Guest& g, float dt);
// The feed's part of the frame; nothing unless the match runs in mode 1.
void UpdateMatchPresentationState(Guest& g, float dt);

}  // namespace title
