// The selection's item helpers: the focus handler of its grid items, and the
// owner labels, code labels, take flags, marks and clashes of one item.

#include "generated/default/core/assert.h"
#include "generated/default/menus/menu_scene06.h"
#include "generated/default/menus/selection_scene_parts.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/text_format.h"

namespace title {

namespace sel = selection;

namespace {

// The ids the selection never offers, and ids whose team is missing.
bool Offered(Guest& g, int32_t name_id) {
    // The range test comes first so that a negative or too large id reaches neither the team
    // lookup nor the record array, which is indexed by name_id without another check.
    if (name_id < 0 || name_id >= int32_t(sel::kOfferedTeams) || sel::TeamOfNameId(name_id) == 0)
        return false;
    GuestPtr<UiManager> m = GetUiManager(g);
    if (!m) return false;
    // A missing manager or record counts as not offered. An id passes only when its schedule
    // record exists and its completed flag is non-zero.
    GuestPtr<ScheduleRecord> record(ScheduleRecords(*m)[uint32_t(name_id)]);
    return record && record->flags[kScheduleCompleted] != 0;
}

// Both take flags share the one hint element, so the hint shows the value of the latest call,
// whichever side it was for. A `which` other than 0 writes take_flag1.
void SetTakeFlag(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t which, uint8_t value) {
    (which == 0 ? s->take_flag0 : s->take_flag1) = value;
    sel::ShowElement(g, sel::Child(s, kTakeHint), value);
}

bool CodeIsSideTeam(Guest& g, uint32_t code, uint32_t side) {
    return sel::WideEquals(code, sel::TeamCode(sel::SideRecord(g, side)));
}

// A side without a lock byte reads as unlocked. The raw byte is returned, and callers test it both
// against 1 and against non-zero, so keep it from being reduced to a bool.
uint8_t Locked(Guest& g, uint32_t side) {
    const uint8_t* locked = sel::LockedByte(g, side);
    return locked ? *locked : 0;
}

// Releases the clash the local cursor left: the item goes back to its owner.
void ReleaseLocalClash(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t owner) {
    // Does nothing without a pending clash. The label call needs clash_element, so both clash
    // fields are cleared last; clash_user keeps its old value.
    if (s->clash_pending == 0) return;
    const uint32_t object = s.address();
    MenuScene06::SetItemOwnerLabel(g, object, s->clash_element, owner);
    sel::PlayOnVisual(g, s->clash_element, SelectionText::kCursorAnimation);
    s->clash_element = 0;
    s->clash_pending = 0;
}

}  // namespace

// The result is cut to one byte, which is also the form sent to the peer. An item without a code
// gives 0xFF, and a lookup result of -1 would be cut to the same 255.
uint32_t MenuScene06::GetItemNameId(Guest& g, uint32_t, uint32_t element) {
    StackBuffer code(g, 2 * kSelectionCodeChars);
    if (!sel::ItemCode(g, element, code.address())) return 0xFF;
    return uint32_t(uint8_t(sel::NameIdOfCode(g, code.address())));
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::GetItemNameId);

uint32_t MenuScene06::OnItemFocus(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    // Only a notification whose first word is 2 is served; its second word is the element that
    // took the focus.
    if (data == 0 || Load32(data) != 2) return 0;
    const uint32_t element = Load32(data + 4);
    const uint32_t user = xui::UiGetFocusUser(element);

    if (s->online != 0) {
        // Only grid items are sent to the peer or become a side's current item.
        StackBuffer code(g, 2 * kSelectionCodeChars);
        if (!sel::ItemCode(g, element, code.address())) return 0;
        const uint32_t name_id = GetItemNameId(g, object, element);
        sel::SendPeerEntry(g, s, 0, uint8_t(name_id));
        const uint32_t local = sel::LocalSide(s);
        const uint32_t who = local;  // online, who names the side: 0 A, 1 B
        // Online, `who` is a side number, while the offline calls below pass a user index to the
        // same three helpers. Each helper tests `online` or compares with the player indexes to
        // interpret it.
        UpdateItemState(g, object, element, who);
        ShowItemCode(g, object, element, who);
        SetItemOwnerLabel(g, object, element, who);
        const uint32_t peer = 1 - local;
        // The old clash is released before the new item is tested, because the test below may
        // reuse the same fields. The released item gets the peer's owner label.
        ReleaseLocalClash(g, s, peer);
        // Both ids are compared as bytes. ShowItemCode has just stored the new code for the local
        // side, so the peer's stored code is still the peer's own. This clash only sets the
        // fields: unlike SetClash, it moves no focus and shows no wait indicator.
        if (name_id == uint32_t(uint8_t(sel::NameIdOfCode(g, sel::CodeOf(s, peer)))) &&
            s->clash_enabled != 0) {
            s->clash_pending = 1;
            s->clash_element = element;
        }
        s->children[local == 0 ? kCurrentA : kCurrentB] = element;
        // An id with no team leaves the side's record as it was.
        if (GuestPtr<UiManager> m = GetUiManager(g)) {
            if (const uint32_t team = sel::TeamOfNameId(int32_t(name_id))) SideTeamRecord(*m, local) = team;
        }
        return 0;
    }

    UpdateItemState(g, object, element, user);
    ShowItemCode(g, object, element, user);
    SetItemOwnerLabel(g, object, element, user);
    // A clash ends when the other user moves on. If user 1 is parked over item X and user 0 then
    // focuses item Y, user 1 gets the focus on X and the clash is cleared. Focus on the parking
    // element is excluded, since SetClash itself puts the parked user there. The focus call
    // precedes the clearing because it reads the clash fields.
    if (s->clash_pending != 0 && element != sel::Child(s, kFocusGroup) && element != s->clash_element &&
        user != s->clash_user) {
        xui::UiSetFocus(g, s->clash_element, s->clash_user);
        SetSelectionClash(g, 0, sel::kNoUser, 0);
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnItemFocus);

// Writes the item's code into one side's label and into that side's stored code. The key handlers
// later turn the stored code into the side's team record, so a confirm takes whatever item was
// last shown here.
void MenuScene06::ShowItemCode(Guest& g, uint32_t object, uint32_t element, uint32_t who) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    StackBuffer code(g, 2 * kSelectionCodeChars);
    if (!sel::ItemCode(g, element, code.address())) return;
    // The modes are tested in order of priority. With browse_a set, browse_b chooses side 0 and
    // its absence side 1, whatever `who` is; a joined second side also overrides `who`. Only after
    // that do the player indexes decide, and a user who is neither player changes nothing.
    uint32_t side = 0;
    if (s->online != 0) {
        side = who == 0 ? 0 : 1;
    } else if (s->browse_a != 0) {
        side = s->browse_b != 0 ? 0 : 1;
    } else if (s->second_joined != 0 && s->browse_b == 0) {
        side = 1;
    } else if (int32_t(who) == sel::FirstPlayer(g)) {
        side = 0;
    } else if (int32_t(who) == sel::SecondPlayer(g)) {
        side = 1;
    } else {
        return;
    }
    StackBuffer text(g, 2 * (sel::kLabelChars + 1));
    FormatText(g, text.address(), int32_t(sel::kLabelChars),
               sel::Text(side == 0 ? SelectionText::kLabelFormatA : SelectionText::kLabelFormatB),
               code.address());
    xui::UiSetText(sel::Child(s, side == 0 ? kCodeLabelA : kCodeLabelB), text.address());
    sel::CopyCode(sel::CodeOf(s, side), code.address());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::ShowItemCode);

// Finds the label inside the item's visual and derives the item's code from the visual's
// identifier, so it works for an item that no side currently holds.
void MenuScene06::SetItemOwnerLabel(Guest& g, uint32_t object, uint32_t element, uint32_t who) {
    if (SelectionSceneInstance() == 0) return;
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    const uint32_t visual = sel::VisualOf(g, element);
    if (visual == 0) return;
    // The first word receives the bound label handle and the second the address of the visual's
    // identifier.
    StackBuffer words(g, 8);
    StackBuffer table(g, sizeof(NamedElementEntry));
    GuestPtr<NamedElementEntry> entry = table.As<NamedElementEntry>();
    entry->target = words.address();
    entry->identifier = sel::Text(SelectionText::kOwnerLabelId);
    BindNamedElements(g, visual, entry, 1, 1, 1);
    const uint32_t label = Load32(words.address());

    if (int32_t(xui::UiGetElementId(visual, words.address() + 4)) < 0) return;
    const uint32_t id = Load32(words.address() + 4);
    const uint32_t prefix_length = sel::WideLength(sel::Text(SelectionText::kVisualPrefix));
    // An identifier shorter than the prefix is rejected, because the code is read from just past
    // the prefix. Characters are two bytes wide: a prefix of 5 characters puts the code 10 bytes
    // in.
    if (id == 0 || sel::WideLength(id) < prefix_length) return;
    StackBuffer code(g, 2 * kSelectionCodeChars);
    FormatText(g, code.address(), int32_t(kSelectionCodeChars), sel::Text(SelectionText::kCodeFormat),
               id + 2 * prefix_length);

    StackBuffer text(g, 2 * (sel::kOwnerChars + 1));
    if (who == sel::kFreeItemOwner) {
        FormatText(g, text.address(), int32_t(sel::kOwnerChars), sel::Text(SelectionText::kFixedOwnerText));
    } else {
        // Online, 0 means side A; offline, the first player's index does. Any other value apart
        // from the free owner gets side B's format.
        const bool side_a = s->online != 0 ? who == 0 : int32_t(who) == sel::FirstPlayer(g);
        FormatText(g, text.address(), int32_t(sel::kOwnerChars),
                   sel::Text(side_a ? SelectionText::kOwnerFormatA : SelectionText::kOwnerFormatB),
                   code.address());
    }
    xui::UiSetText(label, text.address());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::SetItemOwnerLabel);

// Decides whether the focused item may be taken with the right shoulder key, by setting a take
// flag and the hint. An item without a code leaves both as they were.
void MenuScene06::UpdateItemState(Guest& g, uint32_t object, uint32_t element, uint32_t who) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    StackBuffer code_block(g, 2 * kSelectionCodeChars);
    const uint32_t code = code_block.address();
    if (!sel::ItemCode(g, element, code)) return;
    const int32_t name_id = sel::NameIdOfCode(g, code);
    const bool first = int32_t(who) == sel::FirstPlayer(g);
    const bool second = int32_t(who) == sel::SecondPlayer(g);

    if (!Offered(g, name_id)) {
        SetTakeFlag(g, s, first ? 0 : 1, 0);
        return;
    }
    if (s->browse_a != 0) {
        if (s->browse_b != 0)
            SetTakeFlag(g, s, 0, 1);
        else
            SetTakeFlag(g, s, 1, CodeIsSideTeam(g, code, 0) && Locked(g, 0) != 0 ? 0 : 1);
        return;
    }
    if (s->second_joined != 0) {
        // Here side A's team is refused to side B even when it is not locked.
        SetTakeFlag(g, s, 1, CodeIsSideTeam(g, code, 0) ? 0 : 1);
        return;
    }

    int check = 0;  // 1 the first check, 2 the second
    if (s->online != 0) {
        if (who == 1)
            check = 1;
        else if (who == 0)
            check = 2;
        else
            SetTakeFlag(g, s, s->side_flag == 0 ? 1 : 0, 0);
    } else {
        if (first)
            check = 1;
        else if (second)
            check = 2;
        else
            SetTakeFlag(g, s, 1, 0);
    }
    if (check == 1) {
        // A lock value of exactly 1 on side B's team clears the flag. With another non-zero lock
        // value, and side A already confirmed, neither branch runs and the flag keeps its value;
        // all other cases set it.
        const bool held_by_b = CodeIsSideTeam(g, code, 1);
        if (held_by_b && Locked(g, 1) == 1)
            SetTakeFlag(g, s, 0, 0);
        else if (!(s->confirmed_a != 0 && held_by_b && Locked(g, 1) != 0))
            SetTakeFlag(g, s, 0, 1);
    } else if (check == 2) {
        // Once side B is confirmed, the flag is set only if side A is confirmed too and holds
        // another team. With confirmed_b 1 and confirmed_a 0, an item that is not locked by side A
        // leaves the flag unchanged.
        const bool held_by_a = CodeIsSideTeam(g, code, 0);
        if (held_by_a && Locked(g, 0) == 1)
            SetTakeFlag(g, s, 1, 0);
        else if (s->confirmed_b == 0)
            SetTakeFlag(g, s, 1, 1);
        else if (s->confirmed_a != 0 && !held_by_a)
            SetTakeFlag(g, s, 1, 1);
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::UpdateItemState);

void MenuScene06::RefreshSideMark(Guest& g, uint32_t object, uint32_t confirmed, uint32_t side_a) {
    if (SelectionSceneInstance() == 0) return;
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    const uint32_t side = side_a != 0 ? 0 : 1;
    const uint32_t team = sel::SideRecord(g, side);
    // The side must already have a team record, since the item is found through it. The return
    // still protects the lookup if the assertion lets execution continue.
    Assert(g, team != 0);
    if (team == 0) return;
    const uint32_t item = sel::ItemOfTeam(g, s, team);
    if (confirmed != 0) {
        sel::PlayOnVisual(g, item, SelectionText::kItemConfirmAnimation);
    } else {
        // Only a release rewrites the owner label, with the player's user index as owner; a
        // confirm leaves the label alone and just plays its animation.
        SetItemOwnerLabel(g, object, item, uint32_t(side == 0 ? sel::FirstPlayer(g) : sel::SecondPlayer(g)));
        sel::PlayOnVisual(g, item, SelectionText::kHoldAnimation);
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::RefreshSideMark);

void MenuScene06::SetClash(Guest& g, uint32_t object, uint32_t pending, uint32_t user, uint32_t element) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    // The fields are stored first because the steps below read them back. User and pending state
    // are cut to one byte.
    s->clash_pending = uint8_t(pending);
    s->clash_user = uint8_t(user);
    s->clash_element = element;
    const bool confirmed = s->confirmed_a != 0 || s->confirmed_b != 0;
    if (pending != 0) {
        // The wait indicator needs a confirmed side and browse_a clear. The X key relies on
        // wait_shown to let the first player take over the second side.
        if (confirmed && s->browse_a == 0) {
            s->wait_shown = 1;
            sel::ShowElement(g, sel::Child(s, kWaitIndicator), 1);
            SetItemOwnerLabel(g, object, s->clash_element, s->clash_user);
        }
        // The user's cursor leaves the grid for the parking element.
        xui::UiSetFocus(g, sel::Child(s, kFocusGroup), s->clash_user);
        if (confirmed) sel::PlayOnVisual(g, s->clash_element, SelectionText::kHoldAnimation);
    } else {
        s->wait_shown = 0;
        sel::ShowElement(g, sel::Child(s, kWaitIndicator), 0);
    }
    UpdateItemState(g, object, s->clash_element, s->clash_user);
    ShowItemCode(g, object, s->clash_element, s->clash_user);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::SetClash);

// Lets callers without the scene's address change the clash; it does nothing when no selection
// scene is live.
void SetSelectionClash(Guest& g, uint32_t pending, uint32_t user, uint32_t element) {
    if (const uint32_t scene = SelectionSceneInstance())
        MenuScene06::SetClash(g, scene, pending, user, element);
}
TITLE_FUNCTION_SYNTHETIC(SetSelectionClash);

}  // namespace title
