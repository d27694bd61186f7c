/*
 * Runs the main menu: a press opens a scene, a message or a system screen, or first asks for a
 * sign-in or a storage device. In that case the wanted action is stored in the scene as a kind and
 * a stage, and the render message polls until the system screen has come and gone before it
 * resumes the action. The pressing user becomes the UI manager's active user, which the later
 * steps read again. The quit question is answered through the front-end flags when focus returns,
 * and transitions block and release the input.
 */
#include "generated/default/scenes/menu_scene03.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/system_services.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/menus/menu_scene08.h"
#include "generated/default/scenes/localized_text.h"
#include "generated/default/scenes/main_menu_texts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_tree_walks.h"
#include "generated/default/users/name_slot_table.h"
#include "generated/default/users/user_manager.h"

namespace title {

namespace {

// These two bits are tested in the user state. A state of 1 passes the check of buttons A, B and F
// but not that of the online buttons, which need bit 2.
constexpr uint32_t kMainMenuSignedInBit = 1;
constexpr uint32_t kMainMenuOnlineBit = 2;
constexpr uint32_t kSigninAnyProfile = 1;
constexpr uint32_t kSigninOnlineProfile = 2;
constexpr uint32_t kPlatformSignedInLocally = 1;  // signed in without online access
constexpr uint32_t kOnlinePrivilege = 254;
// Both slots are virtual methods of the name slot table: the first may open the device choice, the
// second is asked after that choice has closed.
constexpr uint32_t kDeviceChoiceSlot = 10;  // the save-game manager's user check
constexpr uint32_t kDeviceReadySlot = 2;
constexpr uint32_t kDeviceChoiceSize = 150;
constexpr uint32_t kMainMenuFontSet = 3;
constexpr uint8_t kEveryUser = 0xFF;
constexpr int32_t kMenuTimelineEnd = 100000;

GuestPtr<MenuScene03Object> MainMenu(uint32_t object) { return GuestPtr<MenuScene03Object>(object); }

uint32_t MainMenuTextOf(MainMenuText text) { return MainMenuTextAddress(text); }

// The fallback 99 matches none of the users 0 to 3, so a loop that skips the active user then
// skips nobody.
int32_t MainMenuActiveUser(Guest& g) {
    GuestPtr<UiManager> manager = GetUiManager(g);
    return manager ? int32_t(ActiveUserIndex(*manager)) : 99;
}

bool MainMenuUserHas(Guest& g, int32_t user, uint32_t bit) { return (GetUserState(g, user) & bit) != 0; }

uint32_t MainMenuSceneWord(Guest& g, SceneHandleName name) { return SceneHandleWord(g, name); }

// Zero-filled init data from AllocTracked, 0 when there is none: the scene
// that needs it is then not opened.
uint32_t MainMenuInitData(Guest& g, uint32_t size) {
    const uint32_t block = AllocTracked(g, size);
    if (block) std::memset(GuestToHost(block), 0, size);
    return block;
}

// The four-byte record carries the user in byte 2 and the alternative flag in byte 3; bytes 0 and
// 1 stay zero. It is freed as soon as the open call returns, so the selection scene must take what
// it needs during that call.
void OpenSelection(Guest& g, uint32_t element, uint8_t alternative, uint8_t user) {
    const uint32_t record = MainMenuInitData(g, 4);
    if (!record) return;
    Store8(record + 2, user);
    Store8(record + 3, alternative);
    OpenSceneAndNavigateAt(g, element, MainMenuTextOf(MainMenuText::kSelectionSceneFile),
                           MainMenuSceneWord(g, SceneHandleName::kPopup), record, 0, kFocusUser);
    FreeTracked(g, record);
}

void OpenOnlineScene(Guest& g, uint32_t element) {
    // The online scene gets a single zero byte as init data, and it too lives only until the open
    // call returns.
    const uint32_t record = MainMenuInitData(g, 1);
    if (!record) return;
    OpenSceneAndNavigateAt(g, element, MainMenuTextOf(MainMenuText::kOnlineSceneFile),
                           MainMenuSceneWord(g, SceneHandleName::kOnline), record, 0, kAnyUser);
    FreeTracked(g, record);
}

void OpenExtras(Guest& g, uint32_t element) {
    OpenSceneAndNavigateAt(g, element, MainMenuTextOf(MainMenuText::kExtrasSceneFile),
                           MainMenuSceneWord(g, SceneHandleName::kExtras), 0, 0, kAnyUser);
}

// The init data is a word of the title data, not an allocation, so there is nothing to free
// afterwards.
void OpenOnlineHub(Guest& g, uint32_t element) {
    OpenSceneAndNavigateAt(g, element, MainMenuTextOf(MainMenuText::kOnlineHubSceneFile),
                           MainMenuSceneWord(g, SceneHandleName::kOnlineHub),
                           main_menu_data::kOnlineHubInitValue, 0, kAnyUser);
}

// The message scene with the localized text of `key` (copied, never used as
// a format). A notice's record lives on the stack; the quit question's is
// allocated.
void MainMenuMessage(Guest& g, uint32_t element, uint32_t kind, MainMenuText key) {
    const uint32_t size = sizeof(MessageSceneRecord);
    StackBuffer local(g, size);
    uint32_t record = local.address();
    std::memset(GuestToHost(record), 0, size);
    // Every kind except the one-button notice takes the allocated record, which must then be freed
    // on the way out.
    const bool allocated = kind != kMessageOneButton;
    if (allocated) {
        record = MainMenuInitData(g, size);
        if (!record) return;
    }
    // The limit counts characters, so a long translation is cut to fit the record's text field.
    CopyLocalizedText(record, kMessageTextChars,
                      LookupLocalizedString(g, GetUiManager(g), MainMenuTextOf(key)));
    GuestPtr<MessageSceneRecord>(record)->kind = kind;
    OpenSceneAndNavigate(g, element, SceneText::kMessageSceneFile,
                         MainMenuSceneWord(g, SceneHandleName::kMessage), record, 1, kAnyUser);
    if (allocated) FreeTracked(g, record);
}

// Shows the sign-in screen and stores what to do after it. The stage makes ResumePendingAction
// test the user's state again, since the player may close the screen without signing in. The press
// is marked handled so that nothing else acts on it meanwhile.
void MainMenuSignin(GuestPtr<MenuScene03Object> scene, Guest& g, uint32_t flags, uint32_t panes,
                    uint32_t kind, uint32_t handled) {
    ShowSigninUI(g, flags, panes);
    scene->pending_stage = kStageAfterSignin;
    scene->awaiting_screen_open = 1;
    scene->pending_kind = kind;
    Store32(handled, 1);
}

// True when the storage-device choice opened for the active user: the menu
// then waits for it with `kind` pending. False when no choice is needed.
bool DeviceChoiceOpened(Guest& g, GuestPtr<MenuScene03Object> scene, uint32_t kind, uint32_t handled) {
    const uint32_t table = GetNameSlotTable(g);
    // Without a table the answer is the same as when no choice is needed, and the caller goes on
    // at once.
    if (!table) return false;
    const int32_t user = MainMenuActiveUser(g);
    // Only the low byte of the result counts, so a value such as 0x100 reads as no.
    if ((CallVirtual<uint32_t>(g, table, kDeviceChoiceSlot, uint32_t(user), kDeviceChoiceSize) & 0xFF) == 0)
        return false;
    // The manager learns which user the choice belongs to and that it is pending; the scene keeps
    // its own wait in the fields below.
    if (GuestPtr<UiManager> manager = GetUiManager(g)) {
        DeviceChoiceUser(*manager) = uint8_t(user);
        DeviceChoicePending(*manager) = 1;
    }
    Store32(handled, 1);
    scene->awaiting_screen_open = 1;
    scene->pending_stage = kStageAfterDeviceChoice;
    scene->pending_kind = kind;
    return true;
}

// Opens the scene of a kind that may have had to wait for a device. The online and achievements
// kinds fall to the default and open nothing here, because ResumePendingAction treats them itself.
void MainMenuPendingScene(Guest& g, uint32_t element, uint32_t kind) {
    const uint8_t user = uint8_t(MainMenuActiveUser(g));
    switch (kind) {
        case kPendingOnlineHub:
            OpenOnlineHub(g, element);
            break;
        case kPendingSelectionAlternative:
            OpenSelection(g, element, 1, user);
            break;
        case kPendingSelection:
            OpenSelection(g, element, 0, user);
            break;
        default:
            break;
    }
}

void MainMenuAchievements(uint8_t user) { xapi::XamShowAchievementsUI(user, 0); }

}  // namespace

uint32_t MenuScene03::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgRender:
            // Render messages keep arriving while the menu is shown, which makes them the poll for
            // a closed system screen.
            return ResumePendingAction(g, object);
        case xui::kMsgFocusReturned:
            return CheckQuitConfirmation(g, object, HandledWord(message));
        case xui::kMsgNotify:
            // Other notifications are left unhandled, with the handled word untouched.
            if (MessageWord(message, 0) != xui::kNotifyPress) return 0;
            return OnPress(g, object, MessageWord(message, 1), MessageWord(message, 3), HandledWord(message));
        case xui::kMsgInit:
            return OnInit(g, object);
        case xui::kMsgTransitionStart:
            return OnTransition(g, object, MessageData(message));
        case xui::kMsgTransitionEnd:
            if (MessageWord(message, 0) == 2) xui::UiSetElementFlag(MainMenu(object)->head.element, 1);
            return 0;
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene03::ProcessMessage);

uint32_t MenuScene03::OnInit(Guest& g, uint32_t object) {
    GuestPtr<MenuScene03Object> scene = MainMenu(object);
    // Only these three buttons are kept as fields. The others need no binding, since OnPress
    // recognizes a button by the identifier of the pressed element.
    const std::pair<uint32_t, uint32_t> children[] = {
        {scene.At(&MenuScene03Object::child_h).address(), MainMenuTextOf(MainMenuText::kButtonH)},
        {scene.At(&MenuScene03Object::child_b).address(), MainMenuTextOf(MainMenuText::kButtonB)},
        {scene.At(&MenuScene03Object::child_i).address(), MainMenuTextOf(MainMenuText::kButtonI)},
    };
    BindChildrenAt(g, scene->head.element, children);
    // The pending kind and stage are not reset here. They are read only while
    // awaiting_screen_close is set, and whoever starts a wait writes both.
    scene->pressing_user = 0;
    scene->awaiting_screen_open = 0;
    scene->awaiting_screen_close = 0;
    scene->input_blocked = 0;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene03::OnInit);

uint32_t MenuScene03::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t user_record,
                              uint32_t handled) {
    GuestPtr<MenuScene03Object> scene = MainMenu(object);
    // After the menu has left, a late press is swallowed: it counts as handled but changes neither
    // the active user nor a pending action.
    if (scene->input_blocked) {
        Store32(handled, 1);
        return 0;
    }
    // A press without a user record counts as one by user 0.
    const uint8_t user = user_record ? Load8(user_record) : 0;
    scene->pressing_user = user;
    GuestPtr<UiManager> manager = GetUiManager(g);
    // This store must come before the active user is read below, so that the sign-in checks
    // concern the player who pressed. Without a manager the active user is 99 instead.
    if (manager) ActiveUserIndex(*manager) = user;
    const int32_t active = MainMenuActiveUser(g);
    const uint32_t element = scene->head.element;

    const uint32_t id = ElementIdOf(g, source);
    // An element with a missing or empty identifier cannot be one of the buttons, and the press
    // stays unhandled.
    if (id == 0 || Load16(id) == 0) return 0;
    auto is = [&](MainMenuText text) { return IdIs(id, MainMenuTextOf(text)); };

    // A and B lead to the same selection scene and differ in the alternative flag, 0 for A and 1
    // for B. The pending kind records which one it was, so the flag survives a sign-in or a device
    // choice.
    if (is(MainMenuText::kButtonA) || is(MainMenuText::kButtonB)) {
        const bool a = is(MainMenuText::kButtonA);
        const uint32_t kind = a ? kPendingSelection : kPendingSelectionAlternative;
        if (!MainMenuUserHas(g, user, kMainMenuSignedInBit)) {
            MainMenuSignin(scene, g, kSigninAnyProfile, a ? 2 : 1, kind, handled);
        } else {
            Store32(handled, 1);
            // When the device choice opens, the selection scene must wait for it;
            // ResumePendingAction opens it later from the stored kind.
            if (!DeviceChoiceOpened(g, scene, kind, handled)) OpenSelection(g, element, a ? 0 : 1, user);
        }
    } else if (is(MainMenuText::kButtonC) || is(MainMenuText::kButtonD)) {
        Store32(handled, 1);
        // The answer does not come back here: CheckQuitConfirmation picks it up when the message
        // scene returns the focus.
        MainMenuMessage(g, element, kMessageQuit, MainMenuText::kQuitKey);
    } else if (is(MainMenuText::kButtonE)) {
        Store32(handled, 1);
        const uint32_t signin = xapi::UserGetSigninState(g, uint32_t(active));
        // A sign-in state of 1 gives the notice whatever the online bit says. A state of 0 without
        // the bit leads to the sign-in screen, and a state of 2 with the bit opens the online
        // scene.
        if (!MainMenuUserHas(g, user, kMainMenuOnlineBit) && signin != kPlatformSignedInLocally) {
            MainMenuSignin(scene, g, kSigninOnlineProfile, 1, kPendingOnline, handled);
        } else if (signin == kPlatformSignedInLocally) {
            MainMenuMessage(g, element, kMessageOneButton, MainMenuText::kOnlineRequiredKey);
        } else {
            OpenOnlineScene(g, element);
        }
    } else if (is(MainMenuText::kButtonF)) {
        if (!MainMenuUserHas(g, active, kMainMenuSignedInBit)) {
            MainMenuSignin(scene, g, kSigninAnyProfile, 1, kPendingAchievements, handled);
        } else {
            MainMenuAchievements(user);
            Store32(handled, 1);
        }
    } else if (is(MainMenuText::kButtonG)) {
        Store32(handled, 1);
        OpenExtras(g, element);
    } else if (is(MainMenuText::kButtonH)) {
        // This button does nothing by itself; marking the press handled ends it here.
        Store32(handled, 1);
    } else if (is(MainMenuText::kButtonI)) {
        // The checks run from the sign-in state over the online bit to the privilege, so each
        // notice names the first thing that is lacking.
        const bool local_only = xapi::UserGetSigninState(g, uint32_t(active)) == kPlatformSignedInLocally;
        if (local_only) {
            Store32(handled, 1);
            MainMenuMessage(g, element, kMessageOneButton, MainMenuText::kOnlineRequiredKey2);
        } else if (!MainMenuUserHas(g, user, kMainMenuOnlineBit)) {
            MainMenuSignin(scene, g, kSigninOnlineProfile, 1, kPendingOnlineHub, handled);
        } else {
            StackBuffer granted(g, 4);
            // The word starts at 1, so only a check that writes 0 refuses the player.
            Store32(granted.address(), 1);
            xapi::UserCheckPrivilege(uint32_t(active), kOnlinePrivilege, granted.address());
            if (Load32(granted.address()) == 0) {
                Store32(handled, 1);
                MainMenuMessage(g, element, kMessageOneButton, MainMenuText::kPrivilegeKey);
            } else {
                // With no choice to make the press is left to the button's own navigation.
                DeviceChoiceOpened(g, scene, kPendingOnlineHub, handled);
            }
        }
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene03::OnPress);

// Waits in two steps, because the system screen may not be up yet on the first render after it was
// asked for. For example, the screen byte reads 0, 0, 1, 1, 0: the first two renders change
// nothing, the third swaps the open wait for the close wait, and the fifth resumes the action.
// Testing only for a closed screen would resume on the first render.
uint32_t MenuScene03::ResumePendingAction(Guest& g, uint32_t object) {
    GuestPtr<MenuScene03Object> scene = MainMenu(object);
    const bool screen_up = GetServicesOptionByte(g) != 0;
    if (scene->awaiting_screen_open) {
        if (screen_up) {
            scene->awaiting_screen_close = 1;
            scene->awaiting_screen_open = 0;
        }
        return 0;
    }
    if (!scene->awaiting_screen_close || screen_up) return 0;

    const uint32_t element = scene->head.element;
    const uint32_t kind = scene->pending_kind;
    const int32_t active = MainMenuActiveUser(g);
    // The device-choice step may arm the wait again: its flags survive the
    // clearing below only through awaiting screen open.
    StackBuffer handled(g, 4);
    // kPendingAchievements is the highest valid kind. A larger one is reported, and the wait is
    // still cleared at the end, so the report does not repeat on each render.
    if (kind > kPendingAchievements) {
        AssertMsgValue(g, 0, MainMenuTextOf(MainMenuText::kBadPendingKind), kind);
    } else if (scene->pending_stage == kStageAfterSignin) {
        const bool needs_online = kind == kPendingOnlineHub || kind == kPendingOnline;
        // A player who closed the screen without the needed sign-in fails this test, and the
        // action is dropped without a message.
        if (MainMenuUserHas(g, active, needs_online ? kMainMenuOnlineBit : kMainMenuSignedInBit)) {
            if (kind == kPendingOnline) {
                OpenOnlineScene(g, element);
            } else if (kind == kPendingAchievements) {
                MainMenuAchievements(scene->pressing_user);
            } else if (!DeviceChoiceOpened(g, scene, kind, handled.address())) {
                MainMenuPendingScene(g, element, kind);
            }
        }
    } else if (kind != kPendingOnline && kind != kPendingAchievements) {
        StackBuffer result(g, 4);
        Store32(result.address(), 0);
        const uint32_t table = GetNameSlotTable(g);
        // The scene opens only if the table reports the device ready with a nonzero result;
        // otherwise the action is dropped. The result word is passed because the call takes it,
        // and its content is not used.
        if (table &&
            CallVirtual<uint32_t>(g, table, kDeviceReadySlot, uint32_t(active), result.address()) != 0)
            MainMenuPendingScene(g, element, kind);
    }
    scene->awaiting_screen_close = 0;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene03::ResumePendingAction);

uint32_t MenuScene03::CheckQuitConfirmation(Guest& g, uint32_t, uint32_t handled) {
    // The flag is tested first and cleared by the test, so one answer is used once. The word then
    // tells whether the answered message was the quit question, since other messages return the
    // focus here as well.
    if (TestAndClearFrontEndFlag(g) != 0 && GetFrontEndGlobalWord(g) == kMessageQuit) {
        Store32(handled, 1);
        CallGuest(g, GuestAddressOf<&RequestQuit>());
    }
    // The message kind is reset on every return of focus, whether or not the player chose to quit.
    SetMessageSceneKind(0);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene03::CheckQuitConfirmation);

uint32_t MenuScene03::OnTransition(Guest& g, uint32_t object, uint32_t data) {
    GuestPtr<MenuScene03Object> scene = MainMenu(object);
    const uint32_t element = scene->head.element;
    // Missing data gives direction 0, which matches neither branch and leaves the menu as it is.
    const uint32_t direction = data ? Load32(data) : 0;
    GuestPtr<UiManager> manager = GetUiManager(g);
    // Directions 1 and 3 bring the menu up: the layer is reset before the menu takes focus and
    // plays its timeline, and flags left by the online, schedule and options scenes are cleared.
    // The parts that need the manager are skipped without one, but the input is released in either
    // case.
    if (direction == 1 || direction == 3) {
        CallGuest(g, GuestAddressOf<&ResetUiLayer>(), kMainMenuFontSet);
        CallGuest(g, GuestAddressOf<&WalkUiTreeC>(), uint32_t(kEveryUser));
        xui::UiSetFocus(g, element, kAnyUser);
        RaiseUiWorkerRunBytes(g);
        if (manager) {
            OnlineSceneActive(*manager) = 0;
            ScheduleModeFlag(*manager) = 0;
        }
        GetSceneSideRecord()->menu_reset_flag = 0;
        xui::UiPlayTimeline(element, 0, 0, kMenuTimelineEnd, 1, 1);
        SetCurrentSceneHandle(g, element);
        scene->input_blocked = 0;
        if (manager) OptionsSceneFlag(*manager) = 0;
    } else if (direction == 2) {
        if (manager) OptionsSceneFlag(*manager) = 0;
        const int32_t active = MainMenuActiveUser(g);
        // The walk covers each of the four users except the active one; with the fallback 99 it
        // covers all four.
        for (int32_t user = 0; user < 4; ++user) {
            if (user != active) CallGuest(g, GuestAddressOf<&WalkUiTreeB>(), uint32_t(user));
        }
        // From here on OnPress swallows presses, until a transition with direction 1 or 3 releases
        // the input again.
        scene->input_blocked = 1;
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene03::OnTransition);

KEL_SCENE_CLASS_BODY(MenuScene03, scenes_data::SceneVtable(1))

}  // namespace title
