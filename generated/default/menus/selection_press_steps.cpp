/*
 * Carries out the state changes behind the selection's buttons and opens the scenes they lead to.
 * The state lies in the scene object's confirmed, browse and joined fields and in the side records
 * and control words reached through the UI manager. EnterSecondJoined and ResetTwoPlayers are
 * opposites, but only the first writes second_joined: after the reset the caller passes the two
 * items to FocusSecondPlayerOrClash and then clears the flag itself.
 */
#include "generated/default/menus/selection_press_steps.h"

#include "generated/default/core/alloc.h"
#include "generated/default/menus/selection_scene_parts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/text_format.h"

namespace title::selection {

void AdvanceToMatchOptions(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t handled) {
    // With side A browsing, the first player's scene writes control words 0 and 2 and opens with
    // value 1; another user's writes 2 and 0 and opens with 5. Otherwise side A gets 0, side B
    // gets 1, or 0 once the second side has joined, and the value stays 2.
    uint32_t side_a = 0, side_b = 0, value = 2;
    if (s->browse_a != 0) {
        const bool first = int32_t(s->user_index) == FirstPlayer(g);
        side_a = first ? 0 : 2;
        side_b = first ? 2 : 0;
        value = first ? 1 : 5;
    } else {
        side_b = s->second_joined != 0 ? 0 : 1;
    }
    // Without a manager or a control word the write is skipped, yet the scene still opens.
    if (GuestPtr<UiManager> m = GetUiManager(g)) {
        if (const uint32_t word = SideControlPtr(*m, 0)) Store32(word, side_a);
        if (const uint32_t word = SideControlPtr(*m, 1)) Store32(word, side_b);
    }
    Store32(handled, 1);
    OpenSceneAndNavigateAt(g, s->head.element, Text(SelectionText::kMatchOptionsSceneFile),
                           SceneHandleWord(g, SceneHandleName::kScheduleGame), value, 0, kAnyUser);
}

void EnterSecondJoined(Guest& g, GuestPtr<MenuScene06Object> s) {
    const uint32_t object = s.address();
    SetSelectionClash(g, 0, kNoUser, 0);
    xui::UiSetFocus(g, 0, uint32_t(SecondPlayer(g)) & 0xFF);
    s->second_joined = 1;
    if (s->confirmed_a != 0) {
        s->confirmed_a = 0;
        MenuScene06::RefreshSideMark(g, object, 1, 1);
        PlayOnElement(g, Child(s, kConfirmMarkA), SelectionText::kMarkConfirmAnimation);
    }
    if (s->confirmed_b != 0) {
        s->confirmed_b = 0;
        MenuScene06::RefreshSideMark(g, object, 1, 1);
        MenuScene06::RefreshSideMark(g, object, 0, 0);
        PlayOnElement(g, Child(s, kConfirmMarkA), SelectionText::kMarkConfirmAnimation);
        PlayOnElement(g, Child(s, kConfirmMarkB), SelectionText::kMarkReleaseAnimation);
    }
    s->browse_b = 0;
    SetSideRecordFromCode(g, 0, CodeOf(s, 0));
    StackBuffer id(g, 2 * (kItemIdChars + 1));
    StackBuffer word(g, 4);
    StackBuffer table(g, sizeof(NamedElementEntry));
    FormatText(g, id.address(), int32_t(kItemIdChars), Text(SelectionText::kButton4TargetId));
    GuestPtr<NamedElementEntry> entry = table.As<NamedElementEntry>();
    // The entry pairs an identifier with the address of a result word; binding puts the element
    // found there, and the focus call reads it back.
    entry->target = word.address();
    entry->identifier = id.address();
    BindNamedElements(g, s->head.element, entry, 1, 1, 1);
    FocusFor(g, Load32(word.address()), s->user_index);
}

void ResetTwoPlayers(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t handled, uint32_t* item_a,
                     uint32_t* item_b) {
    const uint32_t object = s.address();
    s->confirmed_a = 0;
    s->confirmed_b = 0;
    PlayOnElement(g, Child(s, kConfirmMarkA), SelectionText::kMarkReleaseAnimation);
    PlayOnElement(g, Child(s, kConfirmMarkB), SelectionText::kMarkReleaseAnimation);
    Store32(handled, 1);
    ShowElement(g, Child(s, kStatusText), 0);
    // Must come before the item lookup, which reads side B's record.
    SetSideRecordFromCode(g, 1, CodeOf(s, 1));
    // Side B's team is passed first, so the first item returned is side B's.
    ItemsOfTeams(g, s, SideRecord(g, 1), SideRecord(g, 0), item_b, item_a);
    const uint32_t second = uint32_t(SecondPlayer(g)) & 0xFF;
    MenuScene06::UpdateItemState(g, object, *item_b, second);
    MenuScene06::ShowItemCode(g, object, *item_b, second);
    FocusFor(g, *item_a, s->user_index);
}

void FocusSecondPlayerOrClash(Guest& g, uint32_t item_a, uint32_t item_b) {
    const uint32_t second = uint32_t(SecondPlayer(g)) & 0xFF;
    // Two items of zero are not a clash; they mean that neither was found.
    if (item_a != 0 && item_a == item_b)
        SetSelectionClash(g, 1, second, item_b);
    else
        FocusFor(g, item_b, second);
}

uint8_t AuxValueTwoPlayers(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t user) {
    if (s->second_joined != 0) return 1;
    const int32_t u = s->user_index;
    // Gives 0 only when the presser is the scene's own user and also the first or second player.
    // With user_index 0 as first player, a press by user 0 gives 0 and one by user 1 gives 1.
    return u == int32_t(user) && (u == FirstPlayer(g) || u == SecondPlayer(g)) ? 0 : 1;
}

void OpenAuxScene(Guest& g, GuestPtr<MenuScene06Object> s, uint8_t value, uint32_t user) {
    // Without its block the aux scene is not opened.
    const uint32_t block = AllocTracked(g, 1);
    if (block == 0) return;
    Store8(block, value);
    OpenSceneAndNavigateAt(g, s->head.element, Text(SelectionText::kAuxSceneFile),
                           SceneHandleWord(g, SceneHandleName::kAux), block, 0, user);
    // The block lasts only for the opening call, so its address must not be kept beyond it.
    FreeTracked(g, block);
}

}  // namespace title::selection
