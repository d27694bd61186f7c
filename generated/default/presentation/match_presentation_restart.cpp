#include "generated/default/presentation/match_presentation_restart.h"

namespace title {

// The presentation's reset on a restart (overlay hidden, state count, the
// restart cue) runs inside the match restart that follows this call; nothing
// more of this step is known, and doing that reset here too would fire the
// restart cue twice. So the step itself changes nothing.
void RestartMatchPresentation(Guest&) {}
TITLE_FUNCTION(0x820d6f40, RestartMatchPresentation);

}  // namespace title
