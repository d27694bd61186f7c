// Least forms of the presentation feed operations the match's rule checks and
// restart call, until their own bodies land: the match plays the same without
// the clock display, its overlays and the presentation reset.

#include "generated/default/title_function.h"

namespace title {

void UpdatePresentationFromMatch(Guest&, uint32_t, float) {}
TITLE_FUNCTION(0x820d9cf8, UpdatePresentationFromMatch);

void SpawnPresentationOverlay(Guest&, int32_t, int32_t, float, float, float, float, int32_t) {}
TITLE_FUNCTION(0x820d9f20, SpawnPresentationOverlay);

void ResetPresentationOnRestart(Guest&) {}
TITLE_FUNCTION(0x820da518, ResetPresentationOnRestart);

}  // namespace title
