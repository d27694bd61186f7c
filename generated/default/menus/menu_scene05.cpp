/*
 * Decides what a directional key does to a cursor on the team selection grid. ProcessMessage
 * passes key-down messages to OnKey, which finds the live selection scene, refuses keys of a side
 * that has confirmed, and asks the element for its neighbour in that direction. OnKey then parks
 * the cursor, moves the focus itself, or leaves the handled word alone so that the move stays with
 * the framework. The confirmed and clash fields it works from belong to the scene object, not to
 * the grid item, so they carry over from one key to the next.
 */
#include "generated/default/menus/menu_scene05.h"

#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/menus/menu_scene06.h"
#include "generated/default/menus/selection_scene_parts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_messages.h"

namespace title {

namespace sel = selection;

namespace {

constexpr uint32_t kGridDataBase = selection_data::kSelectionDataBase + 0x10;
constexpr uint32_t kNavigationFailed = kGridDataBase;  // narrow, 32 bytes


// Marks the key as handled and returns status 0, so OnKey can refuse a key in one return
// statement.
uint32_t Swallow(uint32_t handled) {
    Store32(handled, 1);
    return 0;
}

// The identifier of the item a side's record names, into `out` (11 characters).
void SideItemId(Guest& g, uint32_t side, uint32_t out) {
    // Terminated first, so a side without a team record leaves an empty string instead of whatever
    // the stack buffer held.
    Store16(out, 0);
    if (const uint32_t team = sel::SideRecord(g, side))
        FormatText(g, out, int32_t(sel::kItemIdChars), sel::Text(SelectionText::kItemIdFormat),
                   sel::TeamCode(team));
}

// A confirmed side's item under `target` becomes the pending clash; false
// when the target is no confirmed side's item.
void NoteClashOnConfirmedItem(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t target) {
    // One buffer holds both identifiers as 16-bit text: 11 characters and a terminator take 24
    // bytes, so side B's starts at byte 24 of 48.
    StackBuffer ids(g, 4 * (sel::kItemIdChars + 1));
    const uint32_t id_a = ids.address(), id_b = ids.address() + 2 * (sel::kItemIdChars + 1);
    SideItemId(g, 0, id_a);
    SideItemId(g, 1, id_b);
    const uint32_t id = ElementIdOf(g, target);
    // Items are matched by identifier text, and a side counts only once it has confirmed. Without
    // a match the clash fields keep their earlier values.
    if ((s->confirmed_a != 0 && sel::WideEquals(id, id_a)) ||
        (s->confirmed_b != 0 && sel::WideEquals(id, id_b))) {
        s->clash_pending = 1;
        s->clash_element = target;
    }
}

// The last argument of the refresh selects the side: A when A has confirmed, even if B has too,
// otherwise B.
void FocusAndReplayMark(Guest& g, GuestPtr<MenuScene06Object> s, uint32_t target, uint32_t user) {
    xui::UiSetFocus(g, target, user);
    MenuScene06::RefreshSideMark(g, s.address(), 1, s->confirmed_a != 0 ? 1 : 0);
}

}  // namespace

uint32_t MenuScene05::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    if (uint32_t(GuestPtr<xui::UiMessage>(message)->id) == xui::kMsgKeyDown)
        return OnKey(g, object, MessageData(message), HandledWord(message));
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene05::ProcessMessage);

uint32_t MenuScene05::OnKey(Guest& g, uint32_t object, uint32_t data, uint32_t handled) {
    const uint32_t element = GuestPtr<SceneObject>(object)->element;
    if (data == 0 || xui::UiContainsFocus(element) == 0) return 0;
    const int32_t direction = xui::KeyDirection(Load32(data));
    if (direction < 0) return 0;
    // Grid items live only inside the selection scene; a stray one does nothing.
    const uint32_t scene = SelectionSceneInstance();
    if (scene == 0) return 0;
    GuestPtr<MenuScene06Object> s = sel::Scene(scene);
    uint32_t user = Load8(data + 12);
    if (user == sel::kNoUser) user = kAnyUser;

    const bool confirmed_a = s->confirmed_a != 0, confirmed_b = s->confirmed_b != 0;
    // While browse_a is set the user does not matter: keys stop once A has confirmed and either
    // alt_layout is set or B has confirmed as well. With only A confirmed in the normal layout
    // they still pass. Otherwise a player is stopped by the confirmation of their own side alone.
    if (s->browse_a != 0) {
        if (confirmed_a && (s->alt_layout != 0 || confirmed_b)) return Swallow(handled);
    } else if ((confirmed_a && int32_t(user) == sel::FirstPlayer(g)) ||
               (confirmed_b && int32_t(user) == sel::SecondPlayer(g))) {
        return Swallow(handled);
    }
    // Online only the local side's confirmation blocks keys: with side_flag 0 the local side is B,
    // so a confirmed A changes nothing here.
    if (s->online != 0 && ((confirmed_a && s->side_flag != 0) || (confirmed_b && s->side_flag == 0)))
        return Swallow(handled);

    StackBuffer message(g, sizeof(xui::UiMessage) + 16);
    const uint32_t block = message.address() + sizeof(xui::UiMessage);
    UiMessageInit(g, message.address(), xui::kMsgNeighbour);
    UiMessageInitWithData(g, message.address(), block, 16);
    Store32(block, uint32_t(direction));
    Store32(block + 4, element);
    const uint32_t status = xui::UiSendMessage(g, element, message.address());
    if (int32_t(status) < 0) {
        AssertMsg(g, 0, kNavigationFailed, status);
        return status;
    }
    // The start element is read back from the block, not reused from above, so a receiver that
    // rewrites it is followed.
    const uint32_t from = Load32(block + 4);
    const uint32_t neighbour = Load32(block + 8);
    const bool app_flag = sel::AppFlagByte() != 0;
    const uint32_t fixed_a = sel::Child(s, kFixedItemA), fixed_b = sel::Child(s, kFixedItemB);

    if (neighbour == 0) {
        // A cursor parked on the focus group has no neighbour. In the two-item layout it goes to
        // the item opposite the clash, so a clash on fixed_a sends it to fixed_b. The clash
        // element is copied before the reset, which passes 0 for it.
        const uint32_t clash = s->clash_element;
        if (from == sel::Child(s, kFocusGroup) && app_flag && (clash == fixed_a || clash == fixed_b)) {
            SetSelectionClash(g, 0, sel::kNoUser, 0);
            return xui::UiSetFocus(g, clash == fixed_a ? fixed_b : fixed_a, user);
        }
        return 0;
    }

    const bool any_confirmed = confirmed_a || confirmed_b;
    if (!app_flag || Load32(handled) == 1) {
        // Focus on the neighbour means that a cursor is already there, so this one is parked and
        // the key swallowed to keep the framework from moving it.
        if (xui::UiHasFocus(neighbour) != 0) {
            SetSelectionClash(g, 1, user, neighbour);
            return Swallow(handled);
        }
        // Tested before NoteClashOnConfirmedItem, which sets the same flag. The key that reaches a
        // confirmed item only records the clash; a later key finds the flag and moves the focus
        // here, replaying the mark.
        if (any_confirmed && s->clash_pending != 0) {
            FocusAndReplayMark(g, s, neighbour, user);
            return Swallow(handled);
        }
        if (any_confirmed) {
            NoteClashOnConfirmedItem(g, s, neighbour);
            return 0;
        }
        if (s->second_joined == 0) return 0;
        if (s->clash_pending != 0) {
            xui::UiSetFocus(g, neighbour, user);
            MenuScene06::RefreshSideMark(g, scene, 1, 1);
            Store32(handled, 1);
        }
        // Also runs after the move above, so landing on side A's item records a new clash for the
        // next key.
        StackBuffer id_a(g, 2 * (sel::kItemIdChars + 1));
        SideItemId(g, 0, id_a.address());
        if (sel::WideEquals(ElementIdOf(g, neighbour), id_a.address())) {
            s->clash_pending = 1;
            s->clash_element = neighbour;
        }
        return 0;
    }

    // The two-item layout: a move from one fixed item goes to the other.
    if (from != fixed_a && from != fixed_b) return 0;
    const uint32_t target = from == fixed_a ? fixed_b : fixed_a;
    if (xui::UiHasFocus(target) != 0) {
        SetSelectionClash(g, 1, user, target);
        return Swallow(handled);
    }
    if (any_confirmed && s->clash_pending != 0) {
        FocusAndReplayMark(g, s, target, user);
        return Swallow(handled);
    }
    if (any_confirmed) NoteClashOnConfirmedItem(g, s, target);
    // A negative result is an error and goes back to the caller, 1 moves the focus, and anything
    // else leaves the key unhandled.
    const uint32_t takes = xui::UiCanTakeFocus(g, target);
    if (int32_t(takes) < 0) return takes;
    if (takes == 1) {
        xui::UiSetFocus(g, target, user);
        Store32(handled, 1);
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene05::OnKey);

uint32_t MenuScene05::Construct(Guest&, uint32_t object) {
    // The clear has to come first, or it would wipe the vtable word and the two 99s.
    std::memset(GuestToHost(object), 0, kSize);
    GuestPtr<MenuScene05Object> item(object);
    item->head.vtable = scenes_data::SceneVtable(3);
    item->spare_value_a = 99;
    item->spare_value_b = 99;
    return object;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene05::Construct);

void MenuScene05::Destruct(Guest&, uint32_t object) { Store32(object, scenes_data::SceneVtable(3)); }
TITLE_FUNCTION_SYNTHETIC(MenuScene05::Destruct);

uint32_t MenuScene05::CreateInstance(Guest& g, uint32_t element, uint32_t out) {
    return CreateSceneInstance(g, element, out, kSize, GuestAddressOf<&MenuScene05::Construct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene05::CreateInstance);

uint32_t MenuScene05::DestroyInstance(Guest& g, uint32_t object) {
    return DestroySceneInstance(g, object, GuestAddressOf<&MenuScene05::Destruct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene05::DestroyInstance);

void InitMessage17(Guest& g, uint32_t message, uint32_t block) {
    UiMessageInit(g, message, xui::kMsgListQuery17);
    UiMessageInitWithData(g, message, block, 4);
}
TITLE_FUNCTION_SYNTHETIC(InitMessage17);

// The answer comes back in the block placed right behind the message in the same buffer; the send
// status is not reported to the caller.
uint32_t UiSendMessage17(Guest& g, uint32_t element) {
    StackBuffer message(g, sizeof(xui::UiMessage) + 4);
    const uint32_t block = message.address() + sizeof(xui::UiMessage);
    InitMessage17(g, message.address(), block);
    xui::UiSendMessage(g, element, message.address());
    return Load32(block);
}
TITLE_FUNCTION_SYNTHETIC(UiSendMessage17);

namespace {
using data_origin::C;
// The assert text has 28 characters, 29 bytes with its terminator, and must stay within the 32
// bytes set aside at kNavigationFailed.
const TitleDatum kMenuScene05Data[] = {
    DatumU32("MenuScene05 vtable: message map", scenes_data::SceneVtable(3),
             GuestAddressOf<&MenuScene05::ProcessMessage>(), C),
    DatumText("selection grid: navigation failed", kNavigationFailed, "grid item: no neighbour %08x", C),
};
TITLE_DATA_TABLE(kMenuScene05Data);
}  // namespace

}  // namespace title
