#pragma once
// Shows a named panel on the in-match overlay, for the presentation's
// announcements. Callers reach it through its entry, so the overlay's own body
// serves them once it lands.

#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

// panel: the panel's key text.
void ShowHudPanelForCue(Guest& g, GuestPtr<UiManager> manager, GuestPtr<char> panel);

}  // namespace title
