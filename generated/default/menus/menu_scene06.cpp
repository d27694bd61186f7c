/*
 * Builds the team selection scene, routes its messages and restores its cursors when the focus
 * comes back. Construct publishes the object in a global instance word, through which grid items
 * reach its state, and Destruct gives the word up. OnInit resets the flags, reads the start
 * record, binds the children and only then dresses the screen for online or offline play, ending
 * with the default teams in the two side records. OnRefreshFocus later works out the cursor
 * positions from those records and the confirmed flags, while OnTransitionStart makes the scene
 * current and, online, adds the session callbacks.
 */
#include "generated/default/menus/menu_scene06.h"

#include <cstring>

#include "generated/default/app/entry_call.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/menus/message_2016.h"
#include "generated/default/menus/selection_scene_callbacks.h"
#include "generated/default/menus/selection_scene_parts.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scene_instance_word.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/progress_storage.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_messages.h"
#include "generated/default/ui/ui_scene_files.h"

namespace title {

namespace sel = selection;

namespace {

// `code` is the guest address of a text, handed to the format as its single argument. The buffer
// has room for kLabelChars 16-bit characters and the terminator.
void SetCodeLabel(Guest& g, uint32_t label, SelectionText format, uint32_t code) {
    StackBuffer text(g, 2 * (sel::kLabelChars + 1));
    FormatText(g, text.address(), int32_t(sel::kLabelChars), sel::Text(format), code);
    xui::UiSetText(label, text.address());
}

// No argument is passed, so the text behind `format` must not contain a conversion.
void SetFixedLabel(Guest& g, uint32_t label, SelectionText format) {
    StackBuffer text(g, 2 * (sel::kLabelChars + 1));
    FormatText(g, text.address(), int32_t(sel::kLabelChars), sel::Text(format));
    xui::UiSetText(label, text.address());
}

// Builds a look-up table of 31 entries: the 30 children and local_confirm_hint, which lies outside
// the array. A target is the address of the word to fill, so entry 5, kCurrentB, points 20 bytes
// into the array, at offset 28 of the object. The order of the identifiers must therefore match
// SelectionChild.
void BindSelectionChildren(Guest& g, GuestPtr<MenuScene06Object> s) {
    constexpr uint32_t kCount = kSelectionChildCount + 1;
    StackBuffer table(g, uint32_t(sizeof(NamedElementEntry) * kCount));
    GuestPtr<NamedElementEntry> entries = table.As<NamedElementEntry>();
    const uint32_t children = s.At(&MenuScene06Object::children).address();
    for (uint32_t i = 0; i < kSelectionChildCount; ++i) {
        entries[i].target = children + 4 * i;
        entries[i].identifier = sel::Text(SelectionChildId(i));
    }
    entries[kSelectionChildCount].target = s.At(&MenuScene06Object::local_confirm_hint).address();
    entries[kSelectionChildCount].identifier = sel::Text(SelectionText::kLocalConfirmHintId);
    BindNamedElements(g, s->head.element, entries, int32_t(kCount), 1, 1);
}

void WriteDefaultCodes(GuestPtr<MenuScene06Object> s) {
    sel::CopyCode(sel::CodeOf(s, 0), sel::Text(SelectionText::kDefaultCodeA));
    sel::CopyCode(sel::CodeOf(s, 1), sel::Text(SelectionText::kDefaultCodeB));
}

// The local user's name on side B's name panel.
void ShowLocalName(Guest& g, GuestPtr<MenuScene06Object> s) {
    // The name is fetched as narrow text and widened for the controls. The panel is child 13 and
    // its two text controls are 14 and 15, just before kConfirmMarkA at 16, so these places must
    // stay together.
    StackBuffer narrow(g, sel::kNameChars + 1);
    StackBuffer wide(g, 2 * (sel::kNameChars + 1));
    xapi::UserGetName(s->user_index, narrow.address(), sel::kNameChars + 1);
    sel::WidenName(narrow.address(), wide.address());
    sel::ShowElement(g, sel::Child(s, kNamePanelB), 1);
    xui::UiSetControlText(sel::Child(s, kNamePanelB + 1), wide.address());
    xui::UiSetControlText(sel::Child(s, kNamePanelB + 2), wide.address());
}

}  // namespace

uint32_t SelectionSceneInstance() { return Load32(selection_data::kSelectionInstance); }

uint32_t MenuScene06::Construct(Guest&, uint32_t object) {
    std::memset(GuestToHost(object), 0, kSize);
    Store32(object, scenes_data::SceneVtable(4));
    // From here on SelectionSceneInstance returns this object, although its children remain zero
    // until OnInit binds them.
    Store32(selection_data::kSelectionInstance, object);
    return object;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::Construct);

void MenuScene06::Destruct(Guest& g, uint32_t object) {
    Store32(object, scenes_data::SceneVtable(4));
    // A newer selection scene that took the word over keeps it.
    ClearInstanceWordIfOwn(g, selection_data::kSelectionInstance, object);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::Destruct);

uint32_t MenuScene06::CreateInstance(Guest& g, uint32_t element, uint32_t out) {
    return CreateSceneInstance(g, element, out, kSize, GuestAddressOf<&MenuScene06::Construct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::CreateInstance);

uint32_t MenuScene06::DestroyInstance(Guest& g, uint32_t object) {
    return DestroySceneInstance(g, object, GuestAddressOf<&MenuScene06::Destruct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::DestroyInstance);

namespace {
// The index 4 must agree with the one Construct and Destruct store in the object, since
// ProcessMessage is entered in that vtable.
const TitleDatum kMenuScene06TableData[] = {
    DatumU32("MenuScene06 vtable: message map", scenes_data::SceneVtable(4),
             GuestAddressOf<&MenuScene06::ProcessMessage>(), data_origin::C),
};
TITLE_DATA_TABLE(kMenuScene06TableData);
}  // namespace

uint32_t MenuScene06::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    const uint32_t handled = HandledWord(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object, data, handled);
        case xui::kMsgNotify:
            // Word 0 of a notification is its code. A press goes on with word 1 as the pressed
            // element and word 3 as the user record; any other code is treated as an item focus
            // change and gets the whole data block.
            if (MessageWord(message, 0) == xui::kNotifyPress)
                return OnNotifyPress(g, object, MessageWord(message, 1), MessageWord(message, 3), handled);
            return OnItemFocus(g, object, data, handled);
        case xui::kMsgKeyDown:
            return OnKey(g, object, data, handled);
        case xui::kMsgFocusReturned:
            return OnRefreshFocus(g, object, MessageWord(message, 0), handled);
        case xui::kMsgDestroy:
            return OnRelease(g, object, message);
        case xui::kMsgRender:
            return OnUpdate(g, object, data, handled);
        case xui::kMsgTransitionStart:
            return OnTransitionStart(g, object, data, handled);
        case xui::kMsgTransitionEnd:
            return OnTransitionEnd(g, object, data, handled);
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::ProcessMessage);

uint32_t MenuScene06::OnInit(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    const uint32_t init = data ? Load32(data) : 0;
    AssertMsg(g, init != 0, sel::Text(SelectionText::kNoInitData));

    // online, side_flag and user_index are not reset here. When no start record arrives they keep
    // the zeros from Construct, which is what makes the fallback offline with controller 0.
    s->alt_layout = 0;
    s->browse_a = 1;
    s->browse_b = 1;
    s->ready_prompt_shown = 0;
    s->clash_pending = 0;
    // 0 is a valid controller index, so an unset user needs kNoUser instead.
    s->clash_user = uint8_t(sel::kNoUser);
    s->clash_element = 0;
    s->pressing_user = 0;
    s->confirmed_a = 0;
    s->confirmed_b = 0;
    s->wait_shown = 0;
    s->second_joined = 0;
    s->session_busy_shown = 0;
    s->remote_current = 0;
    s->take_flag0 = 0;
    s->take_flag1 = 0;
    s->back_pending = 0;
    for (uint32_t i = kPeerPanel; i < kSelectionChildCount; ++i) s->children[i] = 0;
    s->callbacks_registered = 0;
    s->active_flag = 1;
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (manager) {
        SideLockedByte(*manager, 0) = 0;
        SideLockedByte(*manager, 1) = 0;
    }

    // Without its data the scene goes on as an offline one of controller 0.
    if (init != 0) {
        GuestPtr<SelectionInit> bytes(init);
        s->online = bytes->online;
        s->side_flag = bytes->side_flag;
        s->user_index = bytes->user;
        s->alt_layout = bytes->alt_layout;
    }
    s->back_pending = 0;
    s->peer_changed = 0;

    // Has to run before the first use of sel::Child below, because the child handles are filled in
    // here.
    BindSelectionChildren(g, s);

    // The mode panel is shown only offline in the normal layout. The layout byte becomes 1 for
    // alt_layout and 0 for that offline case; an online scene without alt_layout leaves it as it
    // was.
    if (s->alt_layout != 0 || s->online != 0) {
        sel::ShowElement(g, sel::Child(s, kModePanel), 0);
        if (s->alt_layout != 0) {
            GetSceneSideRecord()->layout_byte = 1;
            for (uint32_t list : {sel::Child(s, kAltListA), sel::Child(s, kAltListB)}) {
                UiSendQuery2003(g, list, 0);
                UiGetChildMessage2055(g, list, 1);
            }
        }
    } else {
        GetSceneSideRecord()->layout_byte = 0;
        sel::ShowElement(g, sel::Child(s, kModePanel), 1);
    }
    sel::ShowElement(g, sel::Child(s, kTakeHint), 0);
    sel::PlayOnElement(g, sel::Child(s, kConfirmMarkA), SelectionText::kIdleAnimation);
    sel::PlayOnElement(g, sel::Child(s, kConfirmMarkB), SelectionText::kIdleAnimation);

    // The same two codes serve the headings here and the side records at the end, so the screen
    // and the records start with the same teams.
    const uint32_t default_a = sel::Text(SelectionText::kDefaultCodeA);
    const uint32_t default_b = sel::Text(SelectionText::kDefaultCodeB);
    if (s->online != 0) {
        sel::ShowElement(g, sel::Child(s, kNamePanelA), 0);
        sel::ShowElement(g, sel::Child(s, kNamePanelB), 0);
        if (s->side_flag != 0) {
            SetCodeLabel(g, sel::Child(s, kCodeLabelA), SelectionText::kHeadingFormatA, default_a);
            sel::ShowElement(g, sel::Child(s, kCodeLabelB), 0);
            WriteDefaultCodes(s);
            // remote_current holds the item of the side the local user does not drive: B's here,
            // A's in the other branch.
            s->remote_current = sel::Child(s, kCurrentB);
            sel::ShowElement(g, sel::Child(s, kStatusPanel), 0);
            if (s->extra_a != 0) sel::ShowElement(g, sel::Child(s, kMemberLabelA), 1);
        } else {
            sel::ShowElement(g, sel::Child(s, kCodeLabelA), 0);
            SetCodeLabel(g, sel::Child(s, kCodeLabelB), SelectionText::kHeadingFormatB, default_b);
            WriteDefaultCodes(s);
            s->remote_current = sel::Child(s, kCurrentA);
            sel::ShowElement(g, sel::Child(s, kStatusText), 0);
            ShowLocalName(g, s);
            if (s->extra_b != 0) sel::ShowElement(g, sel::Child(s, kMemberLabelB), 1);
            sel::ShowElement(g, s->local_confirm_hint, 0);
        }
    } else {
        const uint32_t passes = sel::AppFlagByte() != 0 ? 2 : 1;
        for (uint32_t pass = 0; pass < passes; ++pass) {
            SetCodeLabel(g, sel::Child(s, kCodeLabelA), SelectionText::kHeadingFormatA, default_a);
            SetFixedLabel(g, sel::Child(s, kCodeLabelB), SelectionText::kSideBOfflineText);
            WriteDefaultCodes(s);
            sel::ShowElement(g, sel::Child(s, kNamePanelA), 0);
            sel::ShowElement(g, sel::Child(s, kNamePanelB), 0);
        }
        // With the application flag set, the two fixed items take the place of the current items.
        // This must precede the label, focus and state calls below, which reach the items through
        // kCurrentA.
        if (sel::AppFlagByte() != 0) {
            s->children[kCurrentA] = sel::Child(s, kFixedItemA);
            s->children[kCurrentB] = sel::Child(s, kFixedItemB);
        }
    }

    sel::ShowElement(g, sel::Child(s, kWaitIndicator), 0);
    s->second_joined = 0;
    s->wait_shown = 0;

    if (s->online != 0) {
        if (s->side_flag != 0) {
            SetItemOwnerLabel(g, object, sel::Child(s, kCurrentA), 0);
            sel::FocusFor(g, sel::Child(s, kCurrentA), s->user_index);
            sel::SetLocalizedText(g, sel::Child(s, kStatusText), SelectionText::kStatusKey);
            sel::ShowElement(g, sel::Child(s, kStatusText), 1);
        } else {
            SetItemOwnerLabel(g, object, sel::Child(s, kCurrentB), 1);
            sel::FocusFor(g, sel::Child(s, kCurrentB), s->user_index);
            sel::ShowElement(g, sel::Child(s, kStatusPanel), 1);
        }
        const uint32_t online_manager = GetOnlineManager(g);
        const uint8_t joined_session = online_manager ? OnlineManagerPtr(online_manager)->ranked : 0;
        // The wait indicator shows only when the local user drives side A and the manager's ranked
        // byte is 0. A missing manager counts as 0, so side_flag 1 without a manager shows it,
        // while side_flag 0 hides it whatever the byte says.
        if (joined_session != 0 || s->side_flag == 0) {
            sel::ShowElement(g, sel::Child(s, kWaitIndicator), 0);
            UiSendQuery2003(g, sel::Child(s, kWaitIndicator), 0);
        } else {
            sel::ShowElement(g, sel::Child(s, kWaitIndicator), 1);
        }
        // Set in both cases, so a hidden indicator already has its text if it is shown later.
        sel::SetLocalizedText(g, sel::Child(s, kWaitIndicator), SelectionText::kWaitKey);
    } else {
        SetItemOwnerLabel(g, object, sel::Child(s, kCurrentA), s->user_index);
        sel::FocusFor(g, sel::Child(s, kCurrentA), s->user_index);
        sel::ShowElement(g, sel::Child(s, kStatusPanel), 0);
        sel::ShowElement(g, sel::Child(s, kStatusText), 0);
    }

    // OnRefreshFocus and the grid items' clash checks read these records, so both sides need a
    // team before the player has chosen one.
    sel::SetSideRecordFromCode(g, 0, default_a);
    sel::SetSideRecordFromCode(g, 1, default_b);

    if (manager) CallEntryOf<&LoadProgressRecords>(g, manager, s->user_index);
    UpdateItemState(g, object, sel::Child(s, kCurrentA), s->user_index);
    // Cleared last, so the scene starts with it off whatever the focus and label calls above did.
    s->clash_enabled = 0;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnInit);

uint32_t MenuScene06::OnRefreshFocus(Guest& g, uint32_t object, uint32_t, uint32_t handled) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    uint32_t item_a = 0, item_b = 0;
    // The items are looked up again from the teams in the side records; a result can be 0, which
    // the clash test below allows for.
    sel::ItemsOfTeams(g, s, sel::SideRecord(g, 0), sel::SideRecord(g, 1), &item_a, &item_b);
    s->ready_prompt_shown = 0;

    // With browse_a set there is a single cursor: online it returns to the local side's item,
    // offline to A's while browse_b is set and to B's after that. Otherwise second_joined puts the
    // user on B's item alone, and without it both players get their cursors back.
    if (s->browse_a != 0) {
        if (s->online != 0)
            sel::FocusFor(g, s->side_flag != 0 ? item_a : item_b, s->user_index);
        else
            sel::FocusFor(g, s->browse_b != 0 ? item_a : item_b, s->user_index);
    } else if (s->second_joined != 0) {
        sel::FocusFor(g, item_b, s->user_index);
    } else {
        sel::FocusFor(g, item_a, s->user_index);
        const int32_t second = sel::SecondPlayer(g);
        // When both sides hold the same team, the two cursors would share one item, so the second
        // player's is parked as a clash instead of focused. The zero test keeps two missing items
        // from passing as the same one.
        if (item_a != 0 && item_a == item_b)
            SetSelectionClash(g, 1, uint32_t(second), item_b);
        else
            sel::FocusFor(g, item_b, uint32_t(second));
    }

    if (s->confirmed_a != 0) RefreshSideMark(g, object, 1, 1);
    if (s->confirmed_b != 0) RefreshSideMark(g, object, 1, 0);
    // The same condition under which OnKey of the grid items stops browsing keys: both sides
    // confirmed, or A alone with alt_layout. The flag was cleared above, so it ends up set only if
    // the prompt is really shown again.
    if ((s->confirmed_a != 0 && s->confirmed_b != 0) || (s->alt_layout != 0 && s->confirmed_a != 0)) {
        s->ready_prompt_shown = 1;
        sel::Prompt(g, s, SelectionText::kReadyKey);
    }
    Store32(handled, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnRefreshFocus);

uint32_t MenuScene06::OnTransitionStart(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    const uint32_t kind = data ? Load32(data) : 0;
    // Only kind 1 adds the callbacks. Kind 3 shares the steps below but adds none, so it does not
    // register them a second time. Without data the kind is 0 and nothing happens.
    if (kind == 1 && s->online != 0) AddSelectionSessionCallbacks(g, object);
    if (kind == 1 || kind == 3) {
        SetCurrentSceneHandle(g, s->head.element);
        xui::UiPlayTimeline(s->head.element, 0, 0, 10000, 1, 1);
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnTransitionStart);

}  // namespace title
