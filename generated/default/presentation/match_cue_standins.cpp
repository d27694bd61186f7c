// Least forms of the presentation cues the match fires, until their own
// bodies land: a match plays the same without its cues.

#include "generated/default/title_function.h"

namespace title {

void ChooseAndFireMatchCue(Guest&, int32_t) {}
TITLE_FUNCTION(0x820db750, ChooseAndFireMatchCue);

// The shot's cue, kind 3 or 4.
void FireShotKindCue(Guest&, int32_t) {}
TITLE_FUNCTION(0x820d9d78, FireShotKindCue);

}  // namespace title
