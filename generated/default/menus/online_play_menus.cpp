/*
 * Runs the two online play menus through one shared message handler and one shared press handler,
 * told apart by a first_menu flag. Opening a menu writes the session kind and allocates the
 * selection record; a host or join press sends the request to the online manager, fills that
 * record and hands it to the team selection scene; the destroy message frees it. Transitions mark
 * in the UI manager whether an online scene is active. Both object types must keep the selection
 * record directly after the head, since the shared code reaches it through one of them.
 */
#include "generated/default/menus/online_play_menus.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/menus/message_2016.h"
#include "generated/default/menus/online_menus_texts.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/main_menu_texts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_scene_files.h"

namespace title {

namespace {

// The online manager's operations as the menus use them: host (user, mask,
// first count, second count), join (user, mask), select user (user).
static_assert(online_menus_data::kHostOperation == kHostSessionSlot);
// The operations are called by virtual slot number, so these checks stop the build if the
// manager's slots move, where otherwise a press would call a different operation.
static_assert(online_menus_data::kJoinOperation == kStartSessionSearchSlot);
static_assert(online_menus_data::kSelectUserOperation == kAcceptInvitationSlot);

uint32_t OnlineMenuTextOf(OnlineMenuText text) { return OnlineMenuTextAddress(text); }

// kNone stands for any other source; such a press is left unhandled.
enum class Button { kNone, kHostA, kJoinA, kJoinB, kHostB, kUser };

// The first menu alone knows the B buttons, so in the second menu their identifiers give kNone.
// The host A and join A identifiers are common to both menus.
Button Recognise(uint32_t id, bool first_menu) {
    if (IdIs(id, OnlineMenuTextOf(OnlineMenuText::kHostAId))) return Button::kHostA;
    if (IdIs(id, OnlineMenuTextOf(OnlineMenuText::kJoinAId))) return Button::kJoinA;
    if (first_menu && IdIs(id, OnlineMenuTextOf(OnlineMenuText::kJoinBId))) return Button::kJoinB;
    if (first_menu && IdIs(id, OnlineMenuTextOf(OnlineMenuText::kHostBId))) return Button::kHostB;
    // The user button has a different identifier in each menu, and the other menu's one is not
    // recognised.
    const OnlineMenuText user = first_menu ? OnlineMenuText::kCaptionButtonId : OnlineMenuText::kUserButtonId;
    if (IdIs(id, OnlineMenuTextOf(user))) return Button::kUser;
    return Button::kNone;
}

// One bit per user: user 0 gives 1, user 3 gives 8. A value with bit 0x20 set, such as 32 or 255,
// gives 0, and the shift count is kept below 32 because C++ leaves larger shifts of a 32-bit value
// undefined.
uint32_t UserMask(uint32_t user) { return (user & 0x20) ? 0 : 1u << (user & 0x1F); }

// Returns a cleared record, or 0 if the allocation fails. The menu object owns it until
// ReleaseRecord.
uint32_t NewSelectionRecord(Guest& g) {
    const uint32_t record = AllocTracked(g, sizeof(SelectionRecord));
    if (record) std::memset(GuestToHost(record), 0, sizeof(SelectionRecord));
    return record;
}

// Both menus' press: the head and the selection record lie at the same place.
uint32_t PressOnlineMenu(Guest& g, uint32_t object, uint32_t source, uint32_t user_record, uint32_t handled,
                         bool first_menu) {
    // Only the head and the selection record may be reached through this type, as the second
    // menu's object has no caption word.
    GuestPtr<MenuScene15Object> menu(object);
    const uint32_t id = ElementIdOf(g, source);
    if (id == 0) return 0;
    const Button button = Recognise(id, first_menu);
    // Up to here nothing is written, so the handled word of a foreign press stays as it was.
    if (button == Button::kNone) return 0;
    // The player index is the first byte of the user record; without a record the press counts as
    // user 0.
    const uint32_t user = user_record ? Load8(user_record) : 0;
    const uint32_t manager = GetOnlineManager(g);
    // Choosing the user opens no scene and leaves the selection record alone. The UI manager's
    // active user is set even when there is no online manager.
    if (button == Button::kUser) {
        if (GuestPtr<UiManager> ui = GetUiManager(g)) ActiveUserIndex(*ui) = int32_t(user);
        if (manager) CallVirtual(g, manager, online_menus_data::kSelectUserOperation, user);
        Store32(handled, 1);
        return 0;
    }
    const bool hosts = button == Button::kHostA || button == Button::kHostB;
    if (manager) {
        // The two counts tell the host buttons apart. For user 1, host A sends user 1, mask 2,
        // counts 2 and 0; host B sends the same with counts 0 and 2.
        if (button == Button::kHostA)
            CallVirtual(g, manager, online_menus_data::kHostOperation, user, UserMask(user), 2u, 0u);
        if (button == Button::kHostB)
            CallVirtual(g, manager, online_menus_data::kHostOperation, user, UserMask(user), 0u, 2u);
        // Both join buttons send the same request, with no counts.
        if (!hosts) CallVirtual(g, manager, online_menus_data::kJoinOperation, user, UserMask(user));
    }
    // Set before the record is looked at, so the press is consumed even if the team selection
    // cannot open.
    Store32(handled, 1);
    const uint32_t record = menu->selection_record;
    // The word is 0 when the allocation at opening failed; the press then ends with a report and
    // no scene.
    if (!record) {
        AssertMsgValue(g, 0, OnlineMenuTextOf(OnlineMenuText::kNoSelectionRecord));
        return 0;
    }
    GuestPtr<SelectionRecord> selection(record);
    // All four bytes are written at each press, so nothing remains from an earlier choice. This
    // has to happen before the scene opens, because the record is its init data.
    selection->online = 1;
    selection->side_flag = hosts ? 1 : 0;
    selection->alternative_layout = 0;
    // The cast loses nothing: the value was read from a single byte or is 0.
    selection->user = uint8_t(user);
    OpenSceneAndNavigateAt(g, menu->head.element, MainMenuTextAddress(MainMenuText::kSelectionSceneFile),
                           SceneHandleWord(g, SceneHandleName::kPopup), record, 0, kFocusUser);
    return 0;
}

// Init and press go to each menu's own method; the transition and destroy handlers are shared and
// work for either object.
uint32_t OnlineMenuMessage(Guest& g, uint32_t object, uint32_t message, bool first_menu) {
    const uint32_t data = MessageData(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return first_menu ? MenuScene14::OnInit(g, object) : MenuScene15::OnInit(g, object);
        case xui::kMsgNotify:
            if (MessageWord(message, 0) != xui::kNotifyPress) return 0;
            return first_menu ? MenuScene14::OnPress(g, object, MessageWord(message, 1),
                                                     MessageWord(message, 3), HandledWord(message))
                              : MenuScene15::OnPress(g, object, MessageWord(message, 1),
                                                     MessageWord(message, 3), HandledWord(message));
        case xui::kMsgTransitionStart:
            return MenuScene14::OnTransitionStart(g, object, data);
        case xui::kMsgTransitionEnd:
            // Undoes the mark that OnTransitionStart sets for directions 1 and 3; an end with
            // another value in word 0 changes nothing.
            if (MessageWord(message, 0) == 2) {
                xui::UiSetElementFlag(GuestPtr<SceneObject>(object)->element, 1);
                if (GuestPtr<UiManager> ui = GetUiManager(g)) OnlineSceneActive(*ui) = 0;
            }
            return 0;
        case xui::kMsgDestroy:
            return MenuScene15::ReleaseRecord(g, object);
        default:
            return 0;
    }
}

}  // namespace

// Writes the manager's ranked byte and does nothing without a manager. The first menu writes 0 and
// the second 1 as they open, before any button is pressed.
void SetOnlineSessionKind(Guest& g, uint8_t kind) {
    if (const uint32_t manager = GetOnlineManager(g)) OnlineManagerPtr(manager)->ranked = kind;
}

uint32_t MenuScene14::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    return OnlineMenuMessage(g, object, message, true);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene14::ProcessMessage);

uint32_t MenuScene15::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    return OnlineMenuMessage(g, object, message, false);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene15::ProcessMessage);

uint32_t MenuScene14::OnInit(Guest& g, uint32_t object) {
    GuestPtr<MenuScene14Object> menu(object);
    SetOnlineSessionKind(g, 0);
    menu->selection_record = NewSelectionRecord(g);
    const std::pair<uint32_t, uint32_t> children[] = {
        {menu.At(&MenuScene14Object::caption_button).address(),
         OnlineMenuTextOf(OnlineMenuText::kCaptionButtonId)},
    };
    // Binding must come before the caption is sent, as it fills the caption_button word that the
    // message is addressed to.
    BindChildrenAt(g, menu->head.element, children);
    // If the lookup yields no string, no message is sent and the button keeps its text.
    if (const uint32_t caption =
            LookupLocalizedString(g, GetUiManager(g), OnlineMenuTextOf(OnlineMenuText::kCaptionKey)))
        UiSendMessage2016(g, menu->caption_button, caption);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene14::OnInit);

// Binds no children, since this object has no word for a child handle.
uint32_t MenuScene15::OnInit(Guest& g, uint32_t object) {
    SetOnlineSessionKind(g, 1);
    GuestPtr<MenuScene15Object>(object)->selection_record = NewSelectionRecord(g);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene15::OnInit);

uint32_t MenuScene14::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t user_record,
                              uint32_t handled) {
    return PressOnlineMenu(g, object, source, user_record, handled, true);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene14::OnPress);

uint32_t MenuScene15::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t user_record,
                              uint32_t handled) {
    return PressOnlineMenu(g, object, source, user_record, handled, false);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene15::OnPress);

uint32_t MenuScene14::OnTransitionStart(Guest& g, uint32_t object, uint32_t data) {
    // Missing data reads as direction 0, which the next test rejects.
    const uint32_t direction = data ? Load32(data) : 0;
    if (direction != 1 && direction != 3) return 0;
    const uint32_t element = GuestPtr<SceneObject>(object)->element;
    SetCurrentSceneHandle(g, element);
    xui::UiPlayTimeline(element, 0, 0, 10000, 1, 1);
    if (GuestPtr<UiManager> ui = GetUiManager(g)) OnlineSceneActive(*ui) = 1;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene14::OnTransitionStart);

uint32_t MenuScene15::ReleaseRecord(Guest& g, uint32_t object) {
    GuestPtr<MenuScene15Object> menu(object);
    if (const uint32_t record = menu->selection_record) {
        FreeTracked(g, record);
        // Clearing the word makes a second destroy message do nothing instead of freeing the
        // record again.
        menu->selection_record = 0;
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene15::ReleaseRecord);

KEL_SCENE_CLASS_BODY(MenuScene14, scenes_data::SceneVtable(12))
KEL_SCENE_CLASS_BODY(MenuScene15, scenes_data::SceneVtable(13))

}  // namespace title
