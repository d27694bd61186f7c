/*
 * Handles the two ends of a scene transition, choosing by the direction in the first data word:
 * entering and returning act at the start, leaving acts at the end.
 */
#include "generated/default/scenes/transition_handler.h"

#include "generated/default/scenes/scene_object.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/ui_scene_files.h"

namespace title {

uint32_t HandleTransitionStart(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    // Missing data reads as direction 0, which matches neither case and changes nothing.
    const uint32_t direction = data ? Load32(data) : 0;
    if (direction != 1 && direction != 3) return 0;
    const uint32_t element = GuestPtr<SceneObject>(object)->element;
    SetCurrentSceneHandle(g, element);
    xui::UiPlayTimeline(element, 0, 0, 10000, 1, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(HandleTransitionStart);

void EndLeavingTransition(uint32_t object, uint32_t data) {
    if (data && Load32(data) == 2) xui::UiSetElementFlag(GuestPtr<SceneObject>(object)->element, 1);
}

}  // namespace title
