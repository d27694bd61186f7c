/*
 * Runs a prompt scene from the messages sent to ProcessMessage, which sorts them by id. Init binds
 * two children, sets the UI manager's online-scene byte and zeroes the stored user; destroy clears
 * that byte again, so it follows the scene's life. A press stores its user in the scene and is
 * then judged by the identifier of the pressed element: one button is merely consumed, the other
 * hands the user to the UI manager and the online manager.
 */
#include "generated/default/menus/menu_scene25.h"

#include "generated/default/menus/online_menus_texts.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/main_menu_texts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

namespace {

// Does nothing when there is no UI manager, so init and destroy can call it without a check of
// their own.
void SetPromptSceneActive(Guest& g, uint8_t value) {
    if (GuestPtr<UiManager> ui = GetUiManager(g)) OnlineSceneActive(*ui) = value;
}

}  // namespace

uint32_t MenuScene25::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgDestroy:
            SetPromptSceneActive(g, 0);
            return 0;
        case xui::kMsgNotify:
            // Word 0 of a notification is its kind, word 1 the pressed element and word 3 the
            // address of the user record.
            if (MessageWord(message, 0) != xui::kNotifyPress) return 0;
            return OnPress(g, object, MessageWord(message, 1), MessageWord(message, 3), HandledWord(message));
        case xui::kMsgInit:
            return OnInit(g, object);
        case xui::kMsgTransitionStart:
            return HandleTransitionStart(g, object, MessageData(message), HandledWord(message));
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene25::ProcessMessage);

uint32_t MenuScene25::OnInit(Guest& g, uint32_t object) {
    GuestPtr<MenuScene25Object> scene(object);
    const std::pair<uint32_t, uint32_t> children[] = {
        {scene.At(&MenuScene25Object::first_child).address(),
         OnlineMenuTextAddress(OnlineMenuText::kPromptFirstChildId)},
        {scene.At(&MenuScene25Object::second_child).address(),
         OnlineMenuTextAddress(OnlineMenuText::kPromptSecondChildId)},
    };
    BindChildrenAt(g, scene->head.element, children);
    SetPromptSceneActive(g, 1);
    scene->pressing_user = 0;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene25::OnInit);

uint32_t MenuScene25::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t user_record,
                              uint32_t handled) {
    GuestPtr<MenuScene25Object> scene(object);
    // A press that carries no user record counts as one by user 0.
    const uint8_t user = user_record ? Load8(user_record) : 0;
    scene->pressing_user = user;
    const uint32_t id = ElementIdOf(g, source);
    // An element without an identifier, or with one whose first 16-bit character is zero, is no
    // button of this scene; the handled word stays untouched.
    if (id == 0 || Load16(id) == 0) return 0;
    // The inert button shares the main menu's identifier.
    if (IdIs(id, MainMenuTextAddress(MainMenuText::kButtonH))) {
        Store32(handled, 1);
    } else if (IdIs(id, OnlineMenuTextAddress(OnlineMenuText::kPromptUserButtonId))) {
        Store32(handled, 1);
        // The active user is written before the online manager is called, so the new index is
        // already in place during that call.
        if (GuestPtr<UiManager> ui = GetUiManager(g)) ActiveUserIndex(*ui) = user;
        if (const uint32_t manager = GetOnlineManager(g))
            CallVirtual(g, manager, online_menus_data::kSelectUserOperation, uint32_t(user));
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene25::OnPress);

KEL_SCENE_CLASS_BODY(MenuScene25, scenes_data::SceneVtable(23))

}  // namespace title
