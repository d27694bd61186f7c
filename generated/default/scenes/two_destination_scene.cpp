/*
 * Implements two scene classes over one shared message switch. A message arrives at a class's
 * ProcessMessage, which passes it on with its own press handler; transitions go to the common
 * handlers, and other messages return 0 untouched. In MenuScene20 a press is turned into an
 * identifier, then into a scene file and a handle word, and the scene is opened there.
 */
#include "generated/default/scenes/two_destination_scene.h"

#include "generated/default/scenes/press_handler.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

// The messages both classes answer alike; a press goes to `on_press`.
template <class OnPress>
uint32_t TwoDestinationMessage(Guest& g, uint32_t object, uint32_t message, OnPress on_press) {
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgNotify:
            // Only notifications whose first word is 1 reach the press handler; word 1 is the
            // pressed element and word 3 the press record.
            if (MessageWord(message, 0) != 1) return 0;
            return on_press(g, object, MessageWord(message, 1), MessageWord(message, 3),
                            HandledWord(message));
        case xui::kMsgTransitionStart:
            return HandleTransitionStart(g, object, MessageData(message), HandledWord(message));
        case xui::kMsgTransitionEnd:
            EndLeavingTransition(object, MessageData(message));
            return 0;
        default:
            return 0;
    }
}

}  // namespace

uint32_t MenuScene20::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    return TwoDestinationMessage(g, object, message, &MenuScene20::OnPress);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene20::ProcessMessage);

uint32_t MenuScene20::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t, uint32_t handled) {
    const uint32_t id = ElementIdOf(g, source);
    if (id == 0) return 0;
    SceneText file;
    SceneHandleName slot;
    if (IdIs(id, SceneText::kTwoDestinationButton1Id)) {
        file = SceneText::kTwoDestinationFirstSceneFile;
        slot = SceneHandleName::kTwoDestinationFirst;
    } else if (IdIs(id, SceneText::kTwoDestinationButton2Id) ||
               IdIs(id, SceneText::kTwoDestinationButton3Id)) {
        // Buttons 2 and 3 share both file and handle word, so either one opens into the same
        // place.
        file = SceneText::kTwoDestinationSecondSceneFile;
        slot = SceneHandleName::kTwoDestinationSecond;
    } else {
        return 0;
    }
    // The press is claimed only once a button has matched; the earlier returns leave the handled
    // word as it was.
    Store32(handled, 1);
    // Both slots lie in the scene-side record, at 0x84768608 and 0x8476860C, so their address does
    // not depend on the manager existing.
    OpenSceneAndNavigate(g, GuestPtr<SceneObject>(object)->element, file, SceneHandleWord(g, slot), 0, 0,
                         kAnyUser);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene20::OnPress);

uint32_t MenuScene21::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    return TwoDestinationMessage(g, object, message, &HandlePressByElementId);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene21::ProcessMessage);

// The indexes must stay unique among scene classes, since each picks a 16-byte table: 18 gives
// 0x84768120 and 19 gives 0x84768130.
KEL_SCENE_CLASS_BODY(MenuScene20, scenes_data::SceneVtable(18))
KEL_SCENE_CLASS_BODY(MenuScene21, scenes_data::SceneVtable(19))

}  // namespace title
