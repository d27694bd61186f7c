/*
 * Two registered operations with empty bodies; the manager passed in is left untouched.
 */
#include "generated/default/ui/front_end_scenes_standin.h"

namespace title {

void LoadFrontEndScenes(Guest&, GuestPtr<UiManager>, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(LoadFrontEndScenes);

void ShowTitleScene(Guest&, GuestPtr<UiManager>, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(ShowTitleScene);

}  // namespace title
