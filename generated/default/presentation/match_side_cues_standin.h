#pragma once
// Stand-in for the presentation feed's match-side cues, which the cue scene
// plays while a match runs or is held: does nothing until the feed's own
// operation replaces the body in place.

#include "generated/default/title_function.h"

namespace title {

void FireMatchCueWithSides(Guest& g);

}  // namespace title
