/*
 * Asks the player a question in a message scene and acts on the answer when the focus comes back.
 * A press notes the user and opens the message scene with a filled record. The answer is picked up
 * from the front-end flag, which OnPoll tests when the focus returns. The noted user, kept in the
 * scene object, links the two steps and is handed to the follow-up scene. Both creation records
 * are tracked blocks that are freed right after the open call.
 */
#include "generated/default/scenes/menu_scene09.h"

#include "generated/default/core/alloc.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/menus/menu_scene08.h"
#include "generated/default/scenes/localized_text.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_scene_files.h"

namespace title {

uint32_t MenuScene09::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            GuestPtr<MenuScene09Object>(object)->pressing_user = 0;
            return 0;
        case xui::kMsgNotify:
            if (MessageWord(message, 0) != 1) return 0;
            return OnPress(g, object, MessageWord(message, 1), MessageWord(message, 3), HandledWord(message));
        case xui::kMsgFocusReturned:
            return OnPoll(g, object);
        case xui::kMsgTransitionStart: {
            const uint32_t direction = MessageWord(message, 0);
            // Arriving with direction 1 or 3 makes this the current scene, which button handlers
            // such as the match options scene's check before they act.
            if (direction == 1 || direction == 3)
                SetCurrentSceneHandle(g, GuestPtr<SceneObject>(object)->element);
            return 0;
        }
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene09::ProcessMessage);

uint32_t MenuScene09::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t press_record,
                              uint32_t handled) {
    GuestPtr<MenuScene09Object> scene(object);
    // Stored before the id is checked, so a press on another control counts too; a press without a
    // record keeps the former user.
    if (press_record) scene->pressing_user = Load8(press_record);
    const uint32_t id = ElementIdOf(g, source);
    if (!IdIs(id, SceneText::kAskButtonId)) return 0;
    Store32(handled, 1);
    const uint32_t record = AllocTracked(g, sizeof(MessageSceneRecord));
    // The message scene cannot be opened without its record.
    if (record == 0) return 0;
    // Clears the fields that are not set below, where just the text and the kind are filled in.
    std::memset(GuestToHost(record), 0, sizeof(MessageSceneRecord));
    const uint32_t text =
        LookupLocalizedString(g, GetUiManager(g), SceneTextAddress(SceneText::kAskMessageKey));
    CopyLocalizedText(record, kMessageTextChars, text);
    GuestPtr<MessageSceneRecord>(record)->kind = kMessageTwoButtons;
    OpenSceneAndNavigate(g, scene->head.element, SceneText::kMessageSceneFile,
                         SceneHandleWord(g, SceneHandleName::kMessage), record, 1, kAnyUser);
    FreeTracked(g, record);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene09::OnPress);

uint32_t MenuScene09::OnPoll(Guest& g, uint32_t object) {
    // Testing also clears the flag, so one answer opens the follow-up once; focus that returns
    // without an answer ends here.
    if (TestAndClearFrontEndFlag(g) == 0) return 0;
    GuestPtr<MenuScene09Object> scene(object);
    const uint32_t record = AllocTracked(g, sizeof(FollowUpRecord));
    if (record == 0) return 0;
    GuestPtr<FollowUpRecord> follow_up(record);
    follow_up->first = 0;
    follow_up->second = 0;
    follow_up->user = scene->pressing_user;
    follow_up->flag = 1;
    OpenSceneAndNavigate(g, scene->head.element, SceneText::kAskFollowUpSceneFile,
                         SceneHandleWord(g, SceneHandleName::kPopup), record, 0, kFocusUser);
    FreeTracked(g, record);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene09::OnPoll);

KEL_SCENE_CLASS_BODY(MenuScene09, scenes_data::SceneVtable(7))

}  // namespace title
