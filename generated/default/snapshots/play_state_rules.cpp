// Least form of the per-step play-state rules the match step runs, until
// their own body lands: a step leaves the play state as it is.

#include "generated/default/snapshots/play_state.h"

namespace title {

void UpdatePlayStateRules(Guest&, GuestPtr<PlayState>) {}
TITLE_FUNCTION(0x8209ff10, UpdatePlayStateRules);

}  // namespace title
