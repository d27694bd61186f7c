#pragma once
// Least forms of the presentation operations the application core's match
// restart and return call, until the presentation's feed lifecycle lands:
// both do nothing. They are reached through their entries, so the real bodies
// replace them in place.

#include "generated/default/title_function.h"

namespace title {

// The presentation's part of a match restart.
void RestartMatchPresentation(Guest& g);
// Unlinks the followed effect, clears the overlay slots and the state record.
void ReleasePresentationOverlays(Guest& g);

}  // namespace title
