/*
 * Runs the scene that shows one entry of a roster and lets the player step through ten of them.
 * The message procedure unpacks each message's data and passes it to a handler. Init binds the
 * scene's elements into its child array and has to succeed first, since the texts, animations and
 * steps all reach their elements through that array. Key presses and the two direction buttons end
 * in the same step, which plays the arrow animation and shows the neighbouring entry.
 */
#include "generated/default/ui/roster_entry_scene.h"

#include <cstddef>

#include "generated/default/app/roster_team.h"
#include "generated/default/core/assert.h"
#include "generated/default/menus/menu_scene10.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/roster_data.h"
#include "generated/default/ui/text_format.h"

namespace title {

using namespace roster_data;

namespace {

// Counted in wide characters; the buffer that uses it takes two bytes for each, 510 in all.
constexpr uint32_t kTeamTextCapacity = 255;
constexpr int32_t kEntryCount = 10;

uint32_t EntrySceneChild(GuestPtr<MenuScene10Object> scene, uint32_t i) { return scene->children[i]; }

// The arrow animation, then the neighbouring entry (wrapping at both ends).
void StepEntry(Guest& g, GuestPtr<MenuScene10Object> scene, bool forward) {
    PlayNamedAnimation(g, EntrySceneChild(scene, kEntrySceneArrowElement), kEntrySceneStepAnimation, 0);
    const int32_t current = scene->current_entry;
    // Going back is done by adding 9, which is the same as subtracting 1 modulo 10 and avoids a
    // negative sum.
    const int32_t step = forward ? 1 : kEntryCount - 1;
    // From entry 0 back gives (0 + 10 + 9) % 10 = 9, and from 9 forward gives (9 + 10 + 1) % 10 =
    // 0. The extra 10 covers a negative current entry: -3 forward gives (-3 + 10 + 1) % 10 = 8.
    const int32_t next = int32_t(((int64_t(current) % kEntryCount) + kEntryCount + step) % kEntryCount);
    MenuScene10UpdateEntryText(g, scene.address(), next, forward ? 1 : 0);
}

// Word i of the message's data block, or 0 when it has none.
uint32_t EntrySceneDataWord(GuestPtr<xui::UiMessage> message, uint32_t i) {
    const uint32_t data = message->data;
    return data == 0 ? 0 : Load32(data + 4 * i);
}

}  // namespace

uint32_t MenuScene10Proc(Guest& g, uint32_t scene, uint32_t message) {
    GuestPtr<xui::UiMessage> m(message);
    // This is the address of the message's handled word, not its value, so a handler can mark the
    // message by storing through it.
    const uint32_t handled = message + uint32_t(offsetof(xui::UiMessage, handled));
    switch (uint32_t(m->id)) {
        case xui::kMsgInit:
            return MenuScene10OnInit(g, scene, EntrySceneDataWord(m, 0), handled);
        case xui::kMsgRender:
            MenuScene10::RefreshRatings(g, scene);
            return 0;
        case xui::kMsgKeyDown:
            // The key handler gets the address of the data block rather than its first word, and
            // so checks for null itself.
            return MenuScene10OnKeyDown(g, scene, m->data, handled);
        case xui::kMsgNotify:
            // Only notifications whose first word is 1 count as presses; the second word is then
            // the pressed element. A message without data reads as 0 and is ignored.
            if (EntrySceneDataWord(m, 0) == 1)
                return MenuScene10OnPress(g, scene, EntrySceneDataWord(m, 1), handled);
            return 0;
        case xui::kMsgTimelineEnd:
            return MenuScene10::OnTimelineEnd(g, scene, EntrySceneDataWord(m, 0), handled);
        case xui::kMsgDestroy:
            return 0;
        case xui::kMsgTransitionStart:
            return MenuScene10::OnTransitionStart(g, scene, m->data, handled);
        case xui::kMsgTransitionEnd:
            if (EntrySceneDataWord(m, 0) == 2) {
                xui::UiSetElementFlag(GuestPtr<MenuScene10Object>(scene)->head.element, 1);
            }
            return 0;
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10Proc);

uint32_t MenuScene10OnInit(Guest& g, uint32_t object, uint32_t selection, uint32_t) {
    // Without a selection the scene is left unbound: the return comes before any child or state
    // field is written.
    if (selection == 0) {
        AssertMsg(g, 0, kEntrySceneNoSelectionMessage);
        return 0;
    }
    GuestPtr<MenuScene10Object> scene(object);
    GuestPtr<EntrySceneSelection> chosen(selection);
    const uint32_t roster = chosen->roster_index;
    // An index outside the table gives team 0 instead of a read past its end, and the team texts
    // are then skipped.
    scene->team = roster < kRosterTeamCount ? Load32(kGroupRecordTable + 4 * roster) : 0u;

    {
        StackBuffer table(g, uint32_t(sizeof(NamedElementEntry)) * kEntrySceneElementCount);
        GuestPtr<NamedElementEntry> rows = table.As<NamedElementEntry>();
        for (uint32_t i = 0; i < kEntrySceneElementCount; ++i) {
            // Each target is the address of a word in the scene's child array, so binding writes
            // the handles straight into the scene: row 20, the arrow, fills children[20], 80 bytes
            // into the array.
            rows[i].target = scene.address() + uint32_t(offsetof(MenuScene10Object, children)) + 4 * i;
            rows[i].identifier = EntrySceneElementId(i);
        }
        // The table is needed only during this call, hence the inner scope. The search covers
        // nested elements and reports each one it fails to find.
        BindNamedElements(g, scene->head.element, rows, int32_t(kEntrySceneElementCount), 1, 1);
    }

    if (scene->team != 0u) {
        StackBuffer text(g, 2 * kTeamTextCapacity);
        const uint32_t short_name = GuestPtr<RosterTeam>(scene->team).At(&RosterTeam::short_name).address();
        // The first three children are the team texts, so one index picks both format and element.
        // A short name ABC gives "ABC", "ABC roster" and "(ABC)".
        for (uint32_t i = 0; i < kEntrySceneTeamTextCount; ++i) {
            FormatText(g, text.address(), int32_t(kTeamTextCapacity), EntrySceneTeamFormat(i), short_name);
            xui::UiSetText(EntrySceneChild(scene, i), text.address());
        }
    }

    scene->current_entry = int32_t(chosen->entry_index);
    scene->picture_pending = 0;
    // -1 lies outside the five slots, numbered from 0, and is set before the first entry update
    // below.
    scene->current_position = -1;
    for (uint32_t i = 0; i < kEntrySceneSlotCount; ++i) {
        PlayNamedAnimation(g, EntrySceneChild(scene, kEntrySceneFirstSlotElement + i),
                           kEntrySceneIdleAnimation, 0);
    }
    MenuScene10UpdateEntryText(g, object, scene->current_entry, 0);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10OnInit);

uint32_t MenuScene10OnKeyDown(Guest& g, uint32_t object, uint32_t key, uint32_t handled) {
    GuestPtr<MenuScene10Object> scene(object);
    // A scene without focus leaves the key alone, and the handled word stays unchanged.
    if (xui::UiElementHasFocus(xui::UiLookupHandle(scene->head.element)) == 0) return 0;
    if (key == 0) return 0;
    const uint32_t code = Load32(key);
    bool forward;
    if (code == kKeyPadLeft || code == kKeyStickLeft) {
        forward = false;
    } else if (code == kKeyPadRight || code == kKeyStickRight) {
        forward = true;
    } else {
        // Other keys also return without touching the handled word; only a key that caused a step
        // marks the message.
        return 0;
    }
    StepEntry(g, scene, forward);
    Store32(handled, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10OnKeyDown);

uint32_t MenuScene10OnPress(Guest& g, uint32_t object, uint32_t element, uint32_t) {
    StackBuffer id_word(g, 4);
    // A negative status means the id could not be read, so the word is not looked at.
    if (int32_t(xui::UiGetElementId(element, id_word.address())) < 0) return 0;
    const uint32_t id = Load32(id_word.address());
    if (id == 0) return 0;
    GuestPtr<MenuScene10Object> scene(object);
    // The ids are compared as text, not by address, so an element's own copy of the string matches
    // too. An element with another id does nothing.
    if (crt::Wcscmp(id, kEntrySceneNextButtonId) == 0) {
        StepEntry(g, scene, true);
    } else if (crt::Wcscmp(id, kEntrySceneBackButtonId) == 0) {
        StepEntry(g, scene, false);
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene10OnPress);

namespace {
using data_origin::C;
// The class's table word points at the message map registered above.
const TitleDatum kMenuScene10TableData[] = {
    DatumU32("MenuScene10 vtable: message map", kMenuScene10Vtable, GuestAddressOf<&MenuScene10Proc>(), C),
};
TITLE_DATA_TABLE(kMenuScene10TableData);

// The order of the ids fixes the roles: the text at index i is bound to children[i], so "arrow",
// "back", "forward" and "slot_1" must stay at indices 20 to 23 to match the role constants.
constexpr TitleDatum kEntrySceneData[] = {
    DatumText("ui: roster entry scene without a selection", kEntrySceneNoSelectionMessage,
              "MenuScene10: no selection at init\n", C),
    DatumWide("ui: entry scene id 1", EntrySceneElementId(0), u"team_text_1", C),
    DatumWide("ui: entry scene id 2", EntrySceneElementId(1), u"team_text_2", C),
    DatumWide("ui: entry scene id 3", EntrySceneElementId(2), u"team_text_3", C),
    DatumWide("ui: entry scene id 4", EntrySceneElementId(3), u"picture_slide", C),
    DatumWide("ui: entry scene id 5", EntrySceneElementId(4), u"picture_sliding", C),
    DatumWide("ui: entry scene id 6", EntrySceneElementId(5), u"picture_main", C),
    DatumWide("ui: entry scene id 7", EntrySceneElementId(6), u"first_name", C),
    DatumWide("ui: entry scene id 8", EntrySceneElementId(7), u"last_name", C),
    DatumWide("ui: entry scene id 9", EntrySceneElementId(8), u"jersey", C),
    DatumWide("ui: entry scene id 10", EntrySceneElementId(9), u"tag", C),
    DatumWide("ui: entry scene id 11", EntrySceneElementId(10), u"value", C),
    DatumWide("ui: entry scene id 12", EntrySceneElementId(11), u"rating_1", C),
    DatumWide("ui: entry scene id 13", EntrySceneElementId(12), u"rating_2", C),
    DatumWide("ui: entry scene id 14", EntrySceneElementId(13), u"rating_3", C),
    DatumWide("ui: entry scene id 15", EntrySceneElementId(14), u"rating_4", C),
    DatumWide("ui: entry scene id 16", EntrySceneElementId(15), u"rating_5", C),
    DatumWide("ui: entry scene id 17", EntrySceneElementId(16), u"rating_6", C),
    DatumWide("ui: entry scene id 18", EntrySceneElementId(17), u"badge", C),
    DatumWide("ui: entry scene id 19", EntrySceneElementId(18), u"position_label", C),
    DatumWide("ui: entry scene id 20", EntrySceneElementId(19), u"position_anim", C),
    DatumWide("ui: entry scene id 21", EntrySceneElementId(20), u"arrow", C),
    DatumWide("ui: entry scene id 22", EntrySceneElementId(21), u"back", C),
    DatumWide("ui: entry scene id 23", EntrySceneElementId(22), u"forward", C),
    DatumWide("ui: entry scene id 24", EntrySceneElementId(23), u"slot_1", C),
    DatumWide("ui: entry scene id 25", EntrySceneElementId(24), u"slot_2", C),
    DatumWide("ui: entry scene id 26", EntrySceneElementId(25), u"slot_3", C),
    DatumWide("ui: entry scene id 27", EntrySceneElementId(26), u"slot_4", C),
    DatumWide("ui: entry scene id 28", EntrySceneElementId(27), u"slot_5", C),
    DatumWide("ui: entry scene team format 1", EntrySceneTeamFormat(0), u"%s", C),
    DatumWide("ui: entry scene team format 2", EntrySceneTeamFormat(1), u"%s roster", C),
    DatumWide("ui: entry scene team format 3", EntrySceneTeamFormat(2), u"(%s)", C),
    DatumWide("ui: entry scene idle animation", kEntrySceneIdleAnimation, u"idle", C),
    DatumWide("ui: entry scene step animation", kEntrySceneStepAnimation, u"step", C),
};
TITLE_DATA_TABLE(kEntrySceneData);
}  // namespace

}  // namespace title
