#pragma once
// Stand-ins for the front end's scene-set loading and title-scene navigation,
// until their owner lands: each does nothing. Callers reach them through their
// entries, so the real operations replace these bodies in place.

#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

// Loads a scene set: 0 the in-match set, 1 the menu set.
void LoadFrontEndScenes(Guest& g, GuestPtr<UiManager> manager, uint32_t set);
// Navigates the front end to the named scene.
void ShowTitleScene(Guest& g, GuestPtr<UiManager> manager, uint32_t name);

}  // namespace title
