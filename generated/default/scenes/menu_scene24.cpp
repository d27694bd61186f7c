/*
 * Answers the framework's messages for a scene with a single button. ProcessMessage binds the
 * button's element into the object on the initial message, passes presses to OnPress and leaves
 * both transition messages to helpers shared with other scenes. The object's button field is
 * filled by the initial message alone. Other messages return 0 untouched.
 */
#include "generated/default/scenes/menu_scene24.h"

#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"

namespace title {

uint32_t MenuScene24::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit: {
            GuestPtr<MenuScene24Object> scene(object);
            BindChildren(g, scene->head.element,
                         {{scene.At(&MenuScene24Object::button).address(), SceneText::kSinkButtonId}});
            return 0;
        }
        case xui::kMsgNotify:
            // Word 0 of the notification is its code, and code 1 alone counts as a press; words 1
            // and 3 then carry the source element and the press record.
            if (MessageWord(message, 0) != 1) return 0;
            return OnPress(g, object, MessageWord(message, 1), MessageWord(message, 3), HandledWord(message));
        case xui::kMsgTransitionStart:
            return HandleTransitionStart(g, object, MessageData(message), HandledWord(message));
        case xui::kMsgTransitionEnd:
            EndLeavingTransition(object, MessageData(message));
            return 0;
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene24::ProcessMessage);

uint32_t MenuScene24::OnPress(Guest& g, uint32_t, uint32_t source, uint32_t, uint32_t handled) {
    // A press from another element leaves the handled word as it came.
    if (IdIs(ElementIdOf(g, source), SceneText::kSinkButtonId)) Store32(handled, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene24::OnPress);

KEL_SCENE_CLASS_BODY(MenuScene24, scenes_data::SceneVtable(22))

}  // namespace title
