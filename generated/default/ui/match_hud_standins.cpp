// Least forms of the HUD calls the match makes, until the HUD's own bodies land.

#include "generated/default/title_function.h"

namespace title {

void HudOnMatchEvent(Guest&, uint32_t, int32_t) {}
TITLE_FUNCTION(0x820a7180, HudOnMatchEvent);

}  // namespace title
