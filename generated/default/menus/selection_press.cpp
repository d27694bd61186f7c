// The selection's six buttons, and the release of its registrations when the
// framework lets the scene go.

#include "generated/default/app/entry_call.h"
#include "generated/default/menus/menu_scene06.h"
#include "generated/default/menus/selection_press_steps.h"
#include "generated/default/menus/selection_scene_callbacks.h"
#include "generated/default/menus/selection_scene_parts.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/front_end_callbacks.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/ui/text_format.h"

namespace title {

namespace sel = selection;

namespace {

constexpr uint32_t kOnlineSeventhSlot = kStartMatchSlot;  // the manager's seventh operation

// Sets the side's confirmed state and plays its mark's animation, nothing more: the side's team
// record, its lock and the prompt are left to the button that calls it.
void Confirm(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t side) {
    sel::Confirmed(s, side) = 1;
    sel::PlayOnElement(g, sel::Child(s, side == 0 ? kConfirmMarkA : kConfirmMarkB),
                       SelectionText::kMarkConfirmAnimation);
}

void Release(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t side) {
    sel::Confirmed(s, side) = 0;
    sel::PlayOnElement(g, sel::Child(s, side == 0 ? kConfirmMarkA : kConfirmMarkB),
                       SelectionText::kMarkReleaseAnimation);
}

// Side B's label and code from the side B record's short name.
void TakeSideBCodeFromRecord(Guest& g, GuestPtr<MenuScene06Object> s) {
    // The code is an address inside the team record, not a copy, and is zero only when side B has
    // no record. The label and the stored code then keep what they had.
    const uint32_t code = sel::TeamCode(sel::SideRecord(g, 1));
    if (code == 0) return;
    // Text is in 16-bit units, hence the factor of two; the extra unit leaves room for a
    // terminator beyond the limit given to FormatText.
    StackBuffer text(g, 2 * (sel::kLabelChars + 1));
    FormatText(g, text.address(), int32_t(sel::kLabelChars), sel::Text(SelectionText::kLabelFormatB), code);
    xui::UiSetText(sel::Child(s, kCodeLabelB), text.address());
    sel::CopyCode(sel::CodeOf(s, 1), code);
}

// The end of a side A confirmation in the alt layout, for buttons 2 and 3. Both write side A's
// record first. The last argument of RefreshSideMark is 1 for side A and 0 for side B in these
// handlers, the reverse of the side index that Confirm and Release take.
void ConfirmATail(Guest& g, GuestPtr<MenuScene06Object> s) {
    s->confirmed_a = 1;
    MenuScene06::RefreshSideMark(g, s.address(), 1, 1);
    sel::PlayOnElement(g, sel::Child(s, kConfirmMarkA), SelectionText::kMarkConfirmAnimation);
    sel::Prompt(g, s, SelectionText::kReadyKey);
    sel::ShowElement(g, sel::Child(s, kTakeHint), 0);
}

bool BothConfirmed(GuestPtr<MenuScene06Object> s) { return s->confirmed_a != 0 && s->confirmed_b != 0; }

void PressButton1(Guest& g, GuestPtr<MenuScene06Object> s) {
    if (s->online != 0) {
        Confirm(g, s, 0);
        return;
    }
    // Offline the presser decides the side. The first player with side A unconfirmed gives side 0;
    // the same player pressing again gives -1, and nothing more is confirmed. The second player
    // maps to side 1 in the same way.
    const int32_t user = s->pressing_user;
    int32_t side = -1;
    if (user == sel::FirstPlayer(g))
        side = s->confirmed_a == 0 ? 0 : -1;
    else if (user == sel::SecondPlayer(g))
        side = s->confirmed_b == 0 ? 1 : -1;
    if (side >= 0) {
        Confirm(g, s, uint32_t(side));
        StackBuffer code(g, 2 * kSelectionCodeChars);
        // When the element has no readable code, the side stays confirmed but keeps its earlier
        // code and record.
        if (sel::ItemCode(g, s->clash_element, code.address())) {
            sel::CopyCode(sel::CodeOf(s, uint32_t(side)), code.address());
            sel::SetSideRecordFromCode(g, uint32_t(side), sel::CodeOf(s, uint32_t(side)));
        }
    }
    // A press by either player has confirmed a side or found it confirmed, so this holds only for
    // a presser who is neither. It sets the flag that button 4 needs offline.
    if (s->confirmed_a == 0 && s->confirmed_b == 0) {
        s->wait_shown = 1;
        sel::ShowElement(g, sel::Child(s, kWaitIndicator), 1);
    }
    if (BothConfirmed(s)) {
        sel::ShowElement(g, sel::Child(s, kTakeHint), 0);
        sel::Prompt(g, s, SelectionText::kReadyKey);
    }
}

// Buttons 2 and 3 share their offline steps 1 to 4.
void ConfirmSteps(Guest& g, GuestPtr<MenuScene06Object> s, bool lock) {
    // With both sides browsing and no prompt flag set, the first press confirms side A and ends
    // side B's browsing, and the second confirms side B. Only a third press starts with both
    // confirmed and sets ready_prompt_shown here, which also keeps the side B branch below from
    // running again.
    if (BothConfirmed(s) || s->second_joined != 0) {
        s->ready_prompt_shown = 1;
        if (!lock) sel::ShowElement(g, sel::Child(s, kTakeHint), 0);
        if (s->second_joined != 0) {
            sel::SetSideRecordFromCode(g, 1, sel::CodeOf(s, 1));
            MenuScene06::RefreshSideMark(g, s.address(), 1, 0);
        }
    }
    if (s->browse_a != 0 && s->browse_b != 0) {
        // Clearing this sends the next press to the side B branch; left set, each press would
        // confirm side A again.
        s->browse_b = 0;
        sel::SetSideRecordFromCode(g, 0, sel::CodeOf(s, 0));
        if (lock) {
            sel::SetLocked(g, 0, 1);
            s->take_flag1 = 0;
            sel::ShowElement(g, sel::Child(s, kTakeHint), 0);
        }
        // The cursor of the scene's user goes to the item of side B's recorded team, so the same
        // user can choose for side B next.
        sel::FocusFor(g, sel::ItemOfTeam(g, s, sel::SideRecord(g, 1)), s->user_index);
        MenuScene06::RefreshSideMark(g, s.address(), 1, 1);
        TakeSideBCodeFromRecord(g, s);
        s->confirmed_a = 1;
        if (!lock) sel::Prompt(g, s, SelectionText::kChooseKey);
        sel::PlayOnElement(g, sel::Child(s, kConfirmMarkA), SelectionText::kMarkConfirmAnimation);
    } else if (s->browse_a != 0 && s->browse_b == 0 && s->ready_prompt_shown == 0) {
        sel::SetSideRecordFromCode(g, 1, sel::CodeOf(s, 1));
        if (lock) {
            sel::SetLocked(g, 1, 1);
            s->take_flag0 = 0;
            sel::ShowElement(g, sel::Child(s, kTakeHint), 0);
        }
        MenuScene06::RefreshSideMark(g, s.address(), 1, 0);
        Confirm(g, s, 1);
    }
    // Tested again because the branch above may just have confirmed side B.
    if (BothConfirmed(s)) {
        sel::ShowElement(g, sel::Child(s, kTakeHint), 0);
        sel::Prompt(g, s, SelectionText::kReadyKey);
    }
}

void PressButton2(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t handled) {
    if (s->online != 0) {
        const uint32_t local = sel::LocalSide(s);
        sel::SetSideRecordFromCode(g, local, sel::CodeOf(s, local));
        sel::SetLocked(g, local, 1);
        (s->side_flag != 0 ? s->take_flag1 : s->take_flag0) = 0;
        sel::ShowElement(g, sel::Child(s, kTakeHint), 0);
        MenuScene06::RefreshSideMark(g, s.address(), 1, s->side_flag);
        Confirm(g, s, 0);  // side A's, whichever side is local
        Store32(handled, 1);
        return;
    }
    if (s->alt_layout != 0) {
        // Marked handled before the test, so a repeated press on a confirmed side A is consumed
        // without any other effect.
        Store32(handled, 1);
        if (s->confirmed_a != 0) return;
        sel::SetSideRecordFromCode(g, 0, sel::CodeOf(s, 0));
        sel::SetLocked(g, 0, 1);
        s->take_flag1 = 0;
        ConfirmATail(g, s);
        return;
    }
    ConfirmSteps(g, s, true);
    Store32(handled, 1);
}

void PressButton3(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t user_record, uint32_t handled) {
    if (s->online != 0) {
        const uint32_t local = sel::LocalSide(s);
        sel::SetSideRecordFromCode(g, local, sel::CodeOf(s, local));
        MenuScene06::RefreshSideMark(g, s.address(), 1, s->side_flag);
        Confirm(g, s, 0);  // side A's, whichever side is local
        Store32(handled, 1);
        return;
    }
    if (s->alt_layout != 0) {
        Store32(handled, 1);
        sel::SetSideRecordFromCode(g, 0, sel::CodeOf(s, 0));
        // In the alt layout the first press confirms side A and a second one opens the layout
        // scene. Side A's record is rewritten from its code in both cases.
        if (s->confirmed_a != 0) {
            OpenSceneAndNavigateAt(g, s->head.element, sel::Text(SelectionText::kLayoutSceneFile),
                                   SceneHandleWord(g, SceneHandleName::kLayout), 0, 0, kAnyUser);
            CallEntryOf<&NotifyUiLayer>(g, 0u, 1u, 0u);
        } else {
            ConfirmATail(g, s);
        }
        return;
    }
    ConfirmSteps(g, s, false);
    // A missing user record gives -1 here, whereas OnNotifyPress stores 0 in pressing_user, so
    // this test does not mistake it for user 0.
    const int32_t presser = user_record ? int32_t(Load8(user_record)) : -1;
    // ConfirmSteps sets ready_prompt_shown only on a press that begins with both sides confirmed
    // or the second side joined. The press that confirms the last side therefore does not also
    // advance.
    if (s->ready_prompt_shown != 0 && presser == sel::FirstPlayer(g) && BothConfirmed(s)) {
        sel::AdvanceToMatchOptions(g, s, handled);
        return;
    }
    Store32(handled, 1);
}

// Has no handled word to write, so the caller's value stands. Offline it does nothing until button
// 1 has set wait_shown.
void PressButton4(Guest& g, GuestPtr<MenuScene06Object> s) {
    if (s->online != 0) {
        if (const uint32_t manager = GetOnlineManager(g)) CallVirtual(g, manager, kOnlineSeventhSlot);
        return;
    }
    if (s->wait_shown == 0) return;
    sel::EnterSecondJoined(g, s);
    TakeSideBCodeFromRecord(g, s);
}

void PressButton5(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t handled) {
    const int32_t first = sel::FirstPlayer(g);
    if (s->online != 0) {
        // Written before the checks, so the press is consumed even when the state is not the lobby
        // or the local side is already confirmed.
        Store32(handled, 1);
        const uint32_t manager = GetOnlineManager(g);
        if (!manager || uint32_t(OnlineManagerPtr(manager)->state) != kOnlineLobby) return;
        if (sel::Confirmed(s, sel::LocalSide(s)) != 0) return;
        // The value is 0 only for the host of an existing session; with no session it stays 1.
        uint8_t value = 1;
        SessionBasePtr session(uint32_t(OnlineManagerPtr(manager)->session));
        if (session && SessionIsHost(g, session) != 0) value = 0;
        sel::SetSideRecordFromCode(g, 0, sel::CodeOf(s, 0));
        sel::SetSideRecordFromCode(g, 1, sel::CodeOf(s, 1));
        sel::OpenAuxScene(g, s, value, uint32_t(first) & 0xFF);
        return;
    }
    // Both records are brought in line with the codes before the scene opens; a code that names no
    // team leaves its record as it was.
    sel::SetSideRecordFromCode(g, 0, sel::CodeOf(s, 0));
    sel::SetSideRecordFromCode(g, 1, sel::CodeOf(s, 1));
    Store32(handled, 1);
    if (s->browse_a != 0) {
        // While side A browses, the value is 0 if side B browses too and 1 once side B has
        // stopped.
        sel::OpenAuxScene(g, s, s->browse_b == 0 ? 1 : 0, uint32_t(first) & 0xFF);
        return;
    }
    sel::OpenAuxScene(g, s, sel::AuxValueTwoPlayers(g, s, s->pressing_user), kAnyUser);
}

// Takes back one step at a time: the joined second side first, then side B's confirmation, then
// side A's. When no step applies, the handled word is left as it came.
void PressButton6(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t handled) {
    if (s->online != 0) {
        if (s->confirmed_a == 0) return;
        Release(g, s, 0);
        MenuScene06::RefreshSideMark(g, s.address(), 0, s->side_flag);
        Store32(handled, 1);
        return;
    }
    // Control goes on to the chain below, where BothConfirmed no longer holds because side A has
    // just been released.
    if (s->alt_layout != 0 && s->confirmed_a != 0) {
        Store32(handled, 1);
        Release(g, s, 0);
        MenuScene06::RefreshSideMark(g, s.address(), 0, 1);
        sel::Prompt(g, s, SelectionText::kReleaseKey);
    }
    if (s->second_joined != 0) {
        uint32_t item_a = 0, item_b = 0;
        // Marks the press handled and hands back both items, which the focus step after it needs.
        sel::ResetTwoPlayers(g, s, handled, &item_a, &item_b);
        sel::FocusSecondPlayerOrClash(g, item_a, item_b);
        MenuScene06::RefreshSideMark(g, s.address(), 1, 0);
        s->second_joined = 0;
    } else if (s->browse_a != 0 && BothConfirmed(s)) {
        Store32(handled, 1);
        s->confirmed_b = 0;
        // If this stayed set, ConfirmSteps would skip its side B branch and side B could not be
        // confirmed again by buttons 2 and 3.
        s->ready_prompt_shown = 0;
        sel::PlayOnElement(g, sel::Child(s, kConfirmMarkB), SelectionText::kMarkReleaseAnimation);
        sel::SetLocked(g, 1, 0);
        sel::FocusFor(g, sel::ItemOfTeam(g, s, sel::SideRecord(g, 1)), s->user_index);
        MenuScene06::RefreshSideMark(g, s.address(), 0, 0);
        sel::Prompt(g, s, SelectionText::kChooseKey);
    } else if (s->browse_a != 0 && s->browse_b == 0) {
        Store32(handled, 1);
        // Both sides count as browsing again, so the next press in ConfirmSteps starts over with
        // side A.
        s->browse_b = 1;
        Release(g, s, 0);
        sel::ShowElement(g, sel::Child(s, kStatusText), 0);
        sel::SetLocked(g, 0, 0);
        sel::FocusFor(g, sel::ItemOfTeam(g, s, sel::SideRecord(g, 0)), s->user_index);
        MenuScene06::RefreshSideMark(g, s.address(), 0, 1);
        sel::Prompt(g, s, SelectionText::kReleaseKey);
    }
}

}  // namespace

// The result is 0 on every path; a button reports through the handled word instead. The pressed
// element's id is compared with the six button ids in turn, and the first match picks the routine.
uint32_t MenuScene06::OnNotifyPress(Guest& g, uint32_t object, uint32_t pressed, uint32_t user_record,
                                    uint32_t handled) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    // Stored before the buttons run because buttons 1 and 5 read it from the scene object.
    s->pressing_user = user_record ? Load8(user_record) : 0;
    const uint32_t id = ElementIdOf(g, pressed);
    if (id == 0) return 0;
    uint32_t button = 0;
    for (uint32_t b = 1; b <= 6 && button == 0; ++b) {
        if (!IdIs(id, sel::Text(SelectionButtonId(b)))) continue;
        // Button 2 counts only while its take flag is set; the search then finds nothing.
        if (b == 2 && (s->browse_b != 0 ? s->take_flag0 : s->take_flag1) == 0) return 0;
        button = b;
    }
    switch (button) {
        case 1:
            PressButton1(g, s);
            break;
        case 2:
            PressButton2(g, s, handled);
            break;
        case 3:
            PressButton3(g, s, user_record, handled);
            break;
        case 4:
            PressButton4(g, s);
            break;
        case 5:
            PressButton5(g, s, handled);
            break;
        case 6:
            PressButton6(g, s, handled);
            break;
        default:
            break;
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnNotifyPress);

uint32_t MenuScene06::OnRelease(Guest& g, uint32_t object, uint32_t) {
    GuestPtr<MenuScene06Object> s = sel::Scene(object);
    if (GuestPtr<UiManager> m = GetUiManager(g)) OptionsSceneFlag(*m) = 0;
    // The application callbacks are tracked apart: the match options scene
    // may have removed them already.
    RemoveSelectionSceneAppCallbacksOf(g, object);
    // The flag guards the removal and is cleared after it, so a second release does not remove the
    // start key callback again.
    if (s->callbacks_registered == 1) {
        RemoveFrontEndCallback(g, GuestAddressOf<&MenuScene06::OnStartKey>());
        s->callbacks_registered = 0;
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnRelease);

}  // namespace title
