/*
 * Drives a scene whose buttons quit, return or open the marketplace. OnInit binds two of the
 * buttons and keeps one byte of the init record; OnPress tells the buttons apart by identifier and
 * acts at once. That byte is not looked at again until OnTransitionEnd, where it decides whether
 * the application is asked to reload the front end.
 */
#include "generated/default/menus/menu_scene27.h"

#include "generated/default/core/assert.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/menus/online_menus_texts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/users/user_manager.h"

namespace title {

namespace {

// A mask and not a bit number: 2 tests the second lowest bit of the word GetUserState returns.
constexpr uint32_t kQuitSceneOnlineBit = 2;
constexpr int32_t kQuitSceneSetUpValue = 99;
constexpr uint32_t kMarketplaceEntryPoint = 1;
// All 32 bits are set, so the marketplace screen is not narrowed to certain kinds of content.
constexpr uint32_t kAllContentCategories = 0xFFFFFFFF;

GuestPtr<MenuScene27Object> QuitScene(uint32_t object) { return GuestPtr<MenuScene27Object>(object); }
uint32_t QuitSceneText(OnlineMenuText text) { return OnlineMenuTextAddress(text); }

}  // namespace

uint32_t MenuScene27::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object, data);
        case xui::kMsgNotify:
            if (MessageWord(message, 0) != xui::kNotifyPress) return 0;
            return OnPress(g, object, MessageWord(message, 1), MessageWord(message, 3), HandledWord(message));
        case xui::kMsgTransitionStart:
            HandleTransitionStart(g, object, data, HandledWord(message));
            return 0;
        case xui::kMsgTransitionEnd:
            return OnTransitionEnd(g, object, data);
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene27::ProcessMessage);

uint32_t MenuScene27::OnInit(Guest& g, uint32_t object, uint32_t data) {
    GuestPtr<MenuScene27Object> scene = QuitScene(object);
    // The data points to a word holding the record's address, not to the record itself. With no
    // data the address is taken as 0.
    const uint32_t init = data ? Load32(data) : 0;
    AssertMsgValue(g, init, QuitSceneText(OnlineMenuText::kNoInitData));
    // The marketplace button has no field in the object and is not bound here; OnPress recognises
    // it by its identifier alone.
    const std::pair<uint32_t, uint32_t> children[] = {
        {scene.At(&MenuScene27Object::quit_button).address(), QuitSceneText(OnlineMenuText::kQuitButtonId)},
        {scene.At(&MenuScene27Object::return_button).address(),
         QuitSceneText(OnlineMenuText::kReturnButtonId)},
    };
    BindChildrenAt(g, scene->head.element, children);
    // Without its record the scene never reloads the front end on its own.
    scene->reload_flag = init ? Load8(init) : 0;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene27::OnInit);

uint32_t MenuScene27::OnPress(Guest& g, uint32_t, uint32_t source, uint32_t user_record, uint32_t handled) {
    const uint32_t id = ElementIdOf(g, source);
    // Elements with no identifier or an empty one are ignored before the comparisons.
    if (id == 0 || Load16(id) == 0) return 0;
    if (IdIs(id, QuitSceneText(OnlineMenuText::kQuitButtonId))) {
        CallGuest(g, GuestAddressOf<&RequestQuit>());
        Store32(handled, 1);
    } else if (IdIs(id, QuitSceneText(OnlineMenuText::kReturnButtonId))) {
        // Only run modes 0 and 2 have an action here: mode 0 sets up the UI resources directly,
        // mode 2 leaves the switch to the application through a request. In other modes the press
        // does nothing.
        const int32_t mode = AppRunMode();
        if (mode == 0) {
            CallGuest(g, GuestAddressOf<&InitUiResources>(), GetUiManager(g).address(), 0u,
                      uint32_t(kQuitSceneSetUpValue));
        } else if (mode == 2) {
            RaiseAppRequest(AppRequest::kUiMode);
        }
    } else if (IdIs(id, QuitSceneText(OnlineMenuText::kMarketplaceButtonId))) {
        Store32(handled, 1);
        const uint8_t user = user_record ? Load8(user_record) : 0;
        // The pressing player becomes the active user before the state is checked, so the change
        // holds even when the sign-in screen is shown instead of the marketplace.
        if (GuestPtr<UiManager> manager = GetUiManager(g)) ActiveUserIndex(*manager) = user;
        // The marketplace opens only for a user whose state has the online bit; others are sent to
        // the sign-in screen, and must press again afterwards to reach it.
        if (GetUserState(g, user) & kQuitSceneOnlineBit) {
            xapi::XamShowMarketplaceUI(user, kMarketplaceEntryPoint, 0, kAllContentCategories);
        } else {
            ShowSigninUI(g, 2, 1);
        }
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene27::OnPress);

uint32_t MenuScene27::OnTransitionEnd(Guest&, uint32_t object, uint32_t data) {
    // Direction 2 is the closing transition. The end of any other one, or a message without data,
    // leaves the scene alone.
    if (!data || Load32(data) != 2) return 0;
    GuestPtr<MenuScene27Object> scene = QuitScene(object);
    if (scene->reload_flag) RaiseAppRequest(AppRequest::kFrontEndReload);
    // Set on closing whatever the reload flag says.
    xui::UiSetElementFlag(scene->head.element, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene27::OnTransitionEnd);

KEL_SCENE_CLASS_BODY(MenuScene27, scenes_data::SceneVtable(25))

}  // namespace title
