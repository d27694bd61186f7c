// Least form of the overlay's named panels until the in-match overlay scene
// lands: a match plays the same without them.

#include "generated/default/ui/hud_panel.h"

namespace title {

void ShowHudPanelForCue(Guest&, GuestPtr<UiManager>, GuestPtr<char>) {}
TITLE_FUNCTION_SYNTHETIC(ShowHudPanelForCue);

}  // namespace title
