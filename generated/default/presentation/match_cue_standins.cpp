// Least form of the presentation cue chooser the match fires, until its own
// body lands: a match plays the same without its cues.

#include "generated/default/title_function.h"

namespace title {

void ChooseAndFireMatchCue(Guest&, int32_t) {}
TITLE_FUNCTION(0x820db750, ChooseAndFireMatchCue);

}  // namespace title
