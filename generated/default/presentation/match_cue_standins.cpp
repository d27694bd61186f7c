// Least forms of the presentation cues the match fires, until the
// presentation's own bodies land: a match plays the same without its cues.

#include "generated/default/title_function.h"

namespace title {

void FireMatchCueWithGroup(Guest&) {}
TITLE_FUNCTION(0x820db218, FireMatchCueWithGroup);

void StopGroupedCueAndReset(Guest&) {}
TITLE_FUNCTION(0x820db278, StopGroupedCueAndReset);

void FireGroupedCue(Guest&, uint32_t) {}
TITLE_FUNCTION(0x820db328, FireGroupedCue);

void ChooseAndFireMatchCue(Guest&, int32_t) {}
TITLE_FUNCTION(0x820db750, ChooseAndFireMatchCue);

void StopGroupedCue(Guest&) {}
TITLE_FUNCTION(0x820da3c8, StopGroupedCue);

void FireLevelCue(Guest&) {}
TITLE_FUNCTION(0x820dbd40, FireLevelCue);

void FireLevelChangeCue(Guest&, int32_t, int32_t, int32_t) {}
TITLE_FUNCTION(0x820dbdc0, FireLevelChangeCue);

}  // namespace title
