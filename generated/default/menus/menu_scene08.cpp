/*
 * Runs the message scene, whose kind decides its buttons, its focus and what happens when it is
 * pressed or left. OnInit reads the opener's record once, shows the text and puts the kind in a
 * shared word; the press and transition handlers read it from there and not from the scene object.
 * Leaving online play is spread over two steps: the press picks the way back and quits the
 * session, and the end of the transition finishes the resource work. The file also holds the pair
 * of functions that switch the run byte of the four UI worker objects.
 */
#include "generated/default/menus/menu_scene08.h"

#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/menus/message_2016.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/ui/ui_input_data.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_messages.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/users/game_pad.h"

namespace title {

namespace {

constexpr uint32_t kFontResourceSet = 3;
constexpr uint32_t kFrontEndSetUpValue = 99;

GuestPtr<MenuScene08Object> Scene(uint32_t object) { return GuestPtr<MenuScene08Object>(object); }

// For these three kinds OnInit sets the title scene byte. OnTeardown clears it whatever the kind
// was.
bool HoldsTheFrontEnd(uint32_t kind) {
    return kind == kMessageResourceReturn || kind == kMessageLeaveOnline || kind == kMessagePopupBack;
}

void Show(Guest& g, uint32_t element, uint32_t shown) { xui::UiSendShowMessage(g, element, shown); }

// When the lookup finds no text, the button keeps the one it already has.
void SetButtonText(Guest& g, uint32_t button, SceneText key) {
    const uint32_t text = LookupLocalizedString(g, GetUiManager(g), SceneTextAddress(key));
    if (text) UiSendMessage2016(g, button, text);
}

void OpenContinueScene(Guest& g, uint32_t element) {
    OpenSceneAndNavigate(g, element, SceneText::kContinueSceneFile,
                         SceneHandleWord(g, SceneHandleName::kContinue), 0, 0, kAnyUser);
}

// The run modes in which leaving online play goes back by the continue
// scene: a match running or held, or the front end once its entries are synced.
bool ReturnsByContinueScene(Guest& g, int32_t mode) {
    if (mode == 1 || mode == 2) return true;
    if (mode != 0) return false;
    GuestPtr<UiManager> manager = GetUiManager(g);
    // In mode 0 a missing manager counts as entries not synced.
    return manager && EntriesSynced(*manager) != 0;
}

// Calls the online manager through its virtual table; without a manager there is no session to
// quit and nothing happens.
void LeaveOnlineSession(Guest& g) {
    if (const uint32_t manager = GetOnlineManager(g)) CallVirtual(g, manager, kQuitSessionSlot);
}

// Gives 0 without an online manager, so callers see the same answer as for a manager whose state
// is 0.
uint32_t OnlineStateWord(Guest& g) {
    const uint32_t manager = GetOnlineManager(g);
    return manager ? uint32_t(OnlineManagerPtr(manager)->state) : 0;
}

// Resets the layer for the font set first and announces the same set after, so the two calls must
// keep this order.
void ReRegisterFrontEndResources(Guest& g) {
    CallGuest(g, GuestAddressOf<&ResetUiLayer>(), kFontResourceSet);
    CallGuest(g, GuestAddressOf<&NotifyUiLayer>(), 0u, 1u, kFontResourceSet);
}

}  // namespace

namespace {
// The table holds one 4-byte object address per user, so user 2 is read at offset 8.
void SetUiWorkerRunBytes(Guest& g, uint32_t value) {
    for (uint32_t user = 0; user < 4; ++user) {
        // A slot without its object (start-up did not make it) is passed over.
        const uint32_t worker = Load32(ui_data::kUiInputDeviceTable + 4 * user);
        if (worker) CallGuest(g, GuestAddressOf<&SetObjectByte64>(), worker, value);
    }
}
}  // namespace

void RaiseUiWorkerRunBytes(Guest& g) { SetUiWorkerRunBytes(g, 1); }

void LowerUiWorkerRunBytes(Guest& g) { SetUiWorkerRunBytes(g, 0); }

// Passes each message to its handler. Of the notifications only a press, first word 1, is taken;
// its second word is the pressed element.
uint32_t MenuScene08::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object, data);
        case xui::kMsgNotify:
            if (MessageWord(message, 0) != 1) return 0;
            return OnPress(g, object, MessageWord(message, 1), HandledWord(message));
        case xui::kMsgTransitionStart:
            return OnTransitionStart(g, object, data);
        case xui::kMsgTransitionEnd:
            return OnTransitionEnd(g, object, data);
        case xui::kMsgDestroy:
            return OnTeardown(g, object);
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene08::ProcessMessage);

// Binds the elements, shows the text and sets the buttons up for the kind. Without a record the
// kind is 0, which matches no case, so the text and buttons stay as they were.
uint32_t MenuScene08::OnInit(Guest& g, uint32_t object, uint32_t data) {
    GuestPtr<MenuScene08Object> scene = Scene(object);
    BindChildren(g, scene->head.element,
                 {{scene.At(&MenuScene08Object::text_element).address(), SceneText::kMessageTextId},
                  {scene.At(&MenuScene08Object::first_button).address(), SceneText::kMessageFirstButtonId},
                  {scene.At(&MenuScene08Object::second_button).address(), SceneText::kMessageSecondButtonId},
                  {scene.At(&MenuScene08Object::busy_indicator).address(), SceneText::kMessageBusyId}});
    const uint32_t record = data ? Load32(data) : 0;
    AssertMsgValue(g, record, SceneTextAddress(SceneText::kMessageNoRecord));
    uint32_t kind = 0;
    if (record) {
        // The opener's text is meant to end within the field; a copy that
        // surely ends there keeps an unterminated one from running on.
        StackBuffer text(g, sizeof(MessageSceneRecord::text));
        // Takes 298 of the field's 300 bytes, which is 149 characters; the 150th is never taken
        // from the record.
        std::memcpy(GuestToHost(text.address()), GuestToHost(record), sizeof(MessageSceneRecord::text) - 2);
        xui::UiSetControlText(scene->text_element, text.address());
        kind = GuestPtr<MessageSceneRecord>(record)->kind;
    }
    Show(g, scene->busy_indicator, 0);
    // One word serves every message scene, so opening a second one replaces the kind that the
    // first would read afterwards. It is also set without a record, which keeps an earlier scene's
    // kind from lingering.
    SetMessageSceneKind(kind);
    switch (kind) {
        case kMessageTwoButtons:
        case kMessageContinue:
        case kMessageQuit:
            SetButtonText(g, scene->first_button, SceneText::kMessageFirstButtonKey);
            SetButtonText(g, scene->second_button, SceneText::kMessageSecondButtonKey);
            break;
        case kMessageBusy:
        case kMessageOneButton:
        case kMessageResourceReturn:
        case kMessageLeaveOnline:
        case kMessagePopupBack:
        case kMessageSecondContinues:
            // The indicator was hidden for all kinds just above, so only the busy kind brings it
            // back.
            if (kind == kMessageBusy) Show(g, scene->busy_indicator, 1);
            // Kind 7 keeps its second button, because that is the one OnPress acts on. The other
            // kinds in this group are left with the first button alone.
            if (kind != kMessageSecondContinues) {
                Show(g, scene->second_button, 0);
                UiSendQuery2003(g, scene->second_button, 0);
                UiGetChildMessage2055(g, scene->second_button, 1);
            }
            // Focus goes to the first button for the whole group, kind 7 included, though there
            // the second button is the one that opens the continue scene.
            xui::UiSetFocus(g, scene->first_button, kAnyUser);
            break;
        default:
            break;
    }
    if (HoldsTheFrontEnd(kind)) SetTitleSceneByte(g, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene08::OnInit);

// Acts on the pressed button according to the stored kind. The handled word is set only for the
// kinds that open a scene of their own, go back to one or ask to quit; for the others the press
// stays unhandled here.
uint32_t MenuScene08::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t handled) {
    const uint32_t element = Scene(object)->head.element;
    const uint32_t id = ElementIdOf(g, source);
    if (id == 0) return 0;
    const uint32_t kind = MessageSceneKind();
    if (IdIs(id, SceneText::kMessageFirstButtonId)) {
        // Raised before the kind is looked at, so plain notices with no case below still report
        // the press.
        SetFrontEndRequestFlag(1);
        switch (kind) {
            case kMessageContinue:
                Store32(handled, 1);
                OpenContinueScene(g, element);
                // The online request is raised only when an online manager exists and its state is
                // not 0.
                if (OnlineStateWord(g) != 0) RaiseAppRequest(AppRequest::kOnline);
                break;
            case kMessageQuit:
                Store32(handled, 1);
                CallGuest(g, GuestAddressOf<&RequestQuit>());
                break;
            case kMessageLeaveOnline: {
                const int32_t mode = AppRunMode();
                // Three ways out: by the continue scene; in mode 0 with entries not synced, by
                // resetting the font set and setting up the UI resources at once; in any other
                // mode, by nothing but quitting the session. OnTransitionEnd asks the same
                // question again to do the continue scene's share of the resource work, so the two
                // tests must stay alike.
                if (ReturnsByContinueScene(g, mode)) {
                    OpenContinueScene(g, element);
                } else if (mode == 0) {
                    CallGuest(g, GuestAddressOf<&ResetUiLayer>(), kFontResourceSet);
                    CallGuest(g, GuestAddressOf<&InitUiResources>(), GetUiManager(g).address(), 0u,
                              kFrontEndSetUpValue);
                }
                // Runs on all three ways out, after the way has been chosen.
                LeaveOnlineSession(g);
                break;
            }
            case kMessageResourceReturn:
                ReRegisterFrontEndResources(g);
                // This gives the focus back to the scene underneath: OnTransitionStart does not
                // record a message of this kind as the current scene, so the handle still belongs
                // to the one below.
                xui::UiSetFocus(g, GetCurrentSceneHandle(g), kAnyUser);
                break;
            case kMessagePopupBack: {
                Store32(handled, 1);
                // The popup scene is asked where to go, and its answer is the scene navigated to.
                const uint32_t target = UiSendQuery27(g, SceneHandle(g, SceneHandleName::kPopup));
                xui::UiNavigateToScene(g, element, target, kAnyUser);
                break;
            }
            default:
                break;
        }
    } else if (IdIs(id, SceneText::kMessageSecondButtonId) && kind == kMessageSecondContinues) {
        // The second button does something here for kind 7 only. With any other kind its press is
        // ignored, and it never raises the request flag.
        Store32(handled, 1);
        OpenContinueScene(g, element);
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene08::OnPress);

// Acts on directions 1 and 3 only; missing data counts as direction 0 and does nothing.
uint32_t MenuScene08::OnTransitionStart(Guest& g, uint32_t object, uint32_t data) {
    const uint32_t direction = data ? Load32(data) : 0;
    if (direction != 1 && direction != 3) return 0;
    const uint32_t element = Scene(object)->head.element;
    const uint32_t kind = MessageSceneKind();
    // Kinds 4 and 8 show over a scene that stays the current one.
    if (kind != kMessageResourceReturn && kind != kMessageLeaveOnline) SetCurrentSceneHandle(g, element);
    xui::UiPlayTimeline(element, 0, 0, 10000, 1, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene08::OnTransitionStart);

// Finishes the work for the kind once a transition with first word 2 has ended, then sets the
// element's flag. Other transitions, and a message without data, change nothing.
uint32_t MenuScene08::OnTransitionEnd(Guest& g, uint32_t object, uint32_t data) {
    if (!data || Load32(data) != 2) return 0;
    const uint32_t kind = MessageSceneKind();
    // The kind alone decides this, not which button was pressed. For kind 5 the request can come
    // on top of the online one raised by the press.
    if (kind == kMessageContinue || kind == kMessageSecondContinues)
        RaiseAppRequest(AppRequest::kFrontEndReload);
    if (kind == kMessageLeaveOnline) {
        // On the other way out in mode 0 the press has already reset the font set, so it is done
        // here only for the continue scene.
        if (ReturnsByContinueScene(g, AppRunMode())) {
            RaiseAppRequest(AppRequest::kUiMode);
            ReRegisterFrontEndResources(g);
        }
        // Applies to both ways of leaving online play, whatever the test above gave.
        RaiseUiWorkerRunBytes(g);
    }
    xui::UiSetElementFlag(Scene(object)->head.element, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene08::OnTransitionEnd);

// Raises the run bytes only while the front-end hold flag is set, but clears the title scene byte
// every time, so a scene that never set it clears it too.
uint32_t MenuScene08::OnTeardown(Guest& g, uint32_t) {
    if (FrontEndHoldFlag() != 0) RaiseUiWorkerRunBytes(g);
    SetTitleSceneByte(g, 0);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene08::OnTeardown);

KEL_SCENE_CLASS_BODY(MenuScene08, scenes_data::SceneVtable(6))

}  // namespace title
