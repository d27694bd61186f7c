/*
 * Registers an operation with an empty body, so calling it changes nothing.
 */
#include "generated/default/presentation/match_side_cues_standin.h"

namespace title {

void FireMatchCueWithSides(Guest&) {}
TITLE_FUNCTION_SYNTHETIC(FireMatchCueWithSides);

}  // namespace title
