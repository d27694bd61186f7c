/*
 * Runs the roster scene: ProcessMessage hands each framework message to a handler, and the
 * handlers share the scene object. OnInit has to come first, because it stores the team's address
 * and the row elements that the later handlers read. Player data flows from the team record
 * through FillRow into the row objects, and each filled row also keeps its player's slot word. A
 * focus notification copies that word back into the scene, and a press then uses it to open the
 * follow-up scene on that player. The run mode decides the extras: pictures are registered and
 * released in mode 0, live status is shown in mode 2.
 */
#include "generated/default/menus/menu_scene07.h"

#include <cstring>

#include "generated/default/app/front_end_texts.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/menus/lineup_sync.h"
#include "generated/default/menus/menu_scene16.h"
#include "generated/default/menus/menus_texts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/ui/roster_entry_scene.h"
#include "generated/default/ui/roster_images.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_scene_files.h"

namespace title {

namespace {

// Values compared with AppRunMode(). Any other mode still gets names and numbers, but neither the
// pictures nor the status.
constexpr int32_t kFrontEndMode = 0;
constexpr int32_t kHeldMode = 2;
constexpr int32_t kHeaderChars = 255;
constexpr int32_t kRowNameChars = 55;
constexpr int32_t kRowShortChars = 3;

GuestPtr<MenuScene07Object> Roster(uint32_t object) { return GuestPtr<MenuScene07Object>(object); }

// Gives 0 when the lookup reports failure, a negative result, so callers test for 0 and pass over
// an element without an object.
uint32_t ObjectOfElement(Guest& g, uint32_t element) {
    StackBuffer out(g, 4);
    if (int32_t(xui::UiLookupObject(element, out.address())) < 0) return 0;
    return Load32(out.address());
}

// Relies on the ten row ids standing one after another in MenuText: row 9 is kRosterRow0Id + 9.
// Putting another id between them would bind the wrong elements.
MenuText RowId(uint32_t row) { return MenuText(uint32_t(MenuText::kRosterRow0Id) + row); }

// Replaces each row's hosted scene by one built with the row property set.
void RebuildRows(Guest& g, GuestPtr<MenuScene07Object> roster) {
    for (uint32_t i = 0; i < kRosterRows; ++i) {
        const uint32_t row = roster->rows[i];
        StackBuffer out(g, 4);
        // A row that has no child scene yet is prepared first and asked again, so that the code
        // below works on a child where one can be had.
        if (int32_t(xui::UiGetFirstSceneChild(row, out.address())) < 0 || Load32(out.address()) == 0) {
            xui::UiPrepareElement(row);
            xui::UiGetFirstSceneChild(row, out.address());
        }
        if (const uint32_t child = Load32(out.address())) xui::UiDestroySceneChild(g, child);
        // The property goes in while the old child is gone and before the row is prepared again,
        // so the new child is built with the value in place. A row that does not know the property
        // is only rebuilt. From here on the out buffer holds the property's id, no longer the
        // child.
        if (int32_t(xui::UiGetPropertyId(row, MenuTextAddress(MenuText::kRosterRowProperty),
                                         out.address())) >= 0) {
            StackBuffer value(g, sizeof(xui::UiPropertyValue));
            GuestPtr<xui::UiPropertyValue> property = value.As<xui::UiPropertyValue>();
            property->type = xui::kPropertyString;
            property->string = MenuTextAddress(MenuText::kRosterRowPropertyValue);
            xui::UiSetProperty(g, row, Load32(out.address()), 0, value.address());
        }
        xui::UiPrepareElement(row);
    }
}

// The short name is written twice through two different formats, while the long name goes to both
// elements unchanged. One buffer serves both formats, since each result is handed over before the
// next is written; it has room for 255 16-bit characters and an end mark.
void ShowTeamHeader(Guest& g, GuestPtr<MenuScene07Object> roster, GuestPtr<RosterTeam> team) {
    StackBuffer text(g, 2 * (kHeaderChars + 1));
    const uint32_t short_name = team.At(&RosterTeam::short_name).address();
    FormatText(g, text.address(), kHeaderChars, MenuTextAddress(MenuText::kRosterShortNameAFormat),
               short_name);
    xui::UiSetText(roster->short_name_a, text.address());
    FormatText(g, text.address(), kHeaderChars, MenuTextAddress(MenuText::kRosterShortNameBFormat),
               short_name);
    xui::UiSetText(roster->short_name_b, text.address());
    xui::UiSetControlText(roster->long_name_a, team.At(&RosterTeam::name).address());
    xui::UiSetControlText(roster->long_name_b, team.At(&RosterTeam::name).address());
}

// Writes one player into a row object: full name, jersey number, status text and slot word, and in
// the held mode the live record's values as well. The player must not be null; OnInit checks that.
// The text buffer is sized for the longest of the three texts and reused, so each text is passed
// on before the next is formatted.
void FillRow(Guest& g, uint32_t row_object, uint32_t i, GuestPtr<RosterPlayer> player, uint32_t status_base,
             bool held) {
    if (held) MenuScene16::BindAndRefresh(g, row_object);
    StackBuffer text(g, 2 * (kRowNameChars + 1));
    FormatText(g, text.address(), kRowNameChars, MenuTextAddress(MenuText::kRosterNameFormat),
               player.At(&RosterPlayer::first_name).address(), player.At(&RosterPlayer::last_name).address());
    MenuScene16::SetFirstText(g, row_object, text.address());
    FormatText(g, text.address(), kRowShortChars, MenuTextAddress(MenuText::kRosterNumberFormat),
               int32_t(player->jersey));
    MenuScene16::SetSecondText(g, row_object, text.address());
    const uint32_t slot = uint32_t(int32_t(player->choice_a));
    // The first five rows are labelled by their place in the list, the others by the player's own
    // choice_a. Row 2 passes 2 whatever its player holds, while row 7 with choice_a 3 passes 3.
    FormatStatusText(g, i < 5 ? i : slot, text.address(), kRowShortChars);
    MenuScene16::SetThirdText(g, row_object, text.address());
    // OnNotify reads this word back when the row gets the focus, so it has to be the player's slot
    // and not the row number.
    MenuScene16::SetSlotWord(g, row_object, slot);
    if (held) {
        // The two sides share one run of status records, ten apart: slot 3 is record 3 with base 0
        // and record 13 with base 10. Without a record the row keeps the values it had.
        GuestPtr<SharedRecord28> status(GetSharedRecord28(g, int32_t(slot + status_base)));
        if (status) {
            MenuScene16::SetEnabledCount(g, row_object, status->fouls);
            MenuScene16::SetValue(g, row_object, status->value4);
        }
    }
}

}  // namespace

// Reads the message id and passes on the data words the handler needs. Ids without a case give 0.
uint32_t MenuScene07::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object, data, HandledWord(message));
        case xui::kMsgRender:
            return RefreshTeamValues(g, object);
        case xui::kMsgNotify:
            // A first word of 1 is a press, with the pressed element in the second word. Other
            // notifications go to OnNotify, which picks out the one it wants.
            if (MessageWord(message, 0) == 1)
                return OnPress(g, object, MessageWord(message, 1), HandledWord(message));
            return OnNotify(g, object, data);
        case xui::kMsgFocusReturned:
            return RefreshRowStatus(g, object);
        case xui::kMsgTransitionStart:
            return HandleTransitionStart(g, object, data, HandledWord(message));
        case xui::kMsgTransitionEnd:
            if (MessageWord(message, 0) == 2) xui::UiSetElementFlag(Roster(object)->head.element, 1);
            return 0;
        case xui::kMsgDestroy:
            return ReleaseTeamResources(g, object);
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene07::ProcessMessage);

// Stores the team, binds the elements, then fills the header and the rows. The order matters: the
// team must be stored before SyncLineup and RefreshTeamValues read it, and the rows must be bound
// before RebuildRows and the fill loop use them. Without a team it stops after the binding and the
// held-mode work, leaving the header and rows unfilled.
uint32_t MenuScene07::OnInit(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    GuestPtr<MenuScene07Object> roster = Roster(object);
    // The data is reached in two steps: the message data holds the address of the opener's block,
    // and that block's first byte is the side. A missing block is reported and then treated as
    // side 0.
    const uint32_t init = data ? Load32(data) : 0;
    AssertMsg(g, init != 0, MenuTextAddress(MenuText::kRosterNoInitData));
    const uint8_t side_byte = init ? Load8(init) : 0;
    GuestPtr<UiManager> manager = GetUiManager(g);
    roster->team = manager ? uint32_t(SideTeamRecord(*manager, side_byte)) : 0u;

    // The row words lie 4 bytes apart, so row i is bound at rows + 4 * i, up to rows + 36 for row
    // 9.
    const uint32_t rows = roster.At(&MenuScene07Object::rows).address();
    BindMenuChildren(g, roster->head.element,
                     {{roster.At(&MenuScene07Object::short_name_a).address(), MenuText::kRosterShortNameAId},
                      {roster.At(&MenuScene07Object::long_name_a).address(), MenuText::kRosterLongNameAId},
                      {roster.At(&MenuScene07Object::long_name_b).address(), MenuText::kRosterLongNameBId},
                      {roster.At(&MenuScene07Object::short_name_b).address(), MenuText::kRosterShortNameBId},
                      {roster.At(&MenuScene07Object::value_a).address(), MenuText::kRosterValueAId},
                      {roster.At(&MenuScene07Object::value_b).address(), MenuText::kRosterValueBId},
                      {rows + 0, RowId(0)},
                      {rows + 4, RowId(1)},
                      {rows + 8, RowId(2)},
                      {rows + 12, RowId(3)},
                      {rows + 16, RowId(4)},
                      {rows + 20, RowId(5)},
                      {rows + 24, RowId(6)},
                      {rows + 28, RowId(7)},
                      {rows + 32, RowId(8)},
                      {rows + 36, RowId(9)},
                      {roster.At(&MenuScene07Object::title).address(), MenuText::kRosterTitleId}});

    const int32_t mode = AppRunMode();
    const bool held = mode == kHeldMode;
    if (held) {
        if (manager) {
            xui::UiSetControlText(
                roster->title,
                LookupLocalizedString(g, manager, MenuTextAddress(MenuText::kRosterCaptionKey)));
        }
        // The lineup is synced only while the option word, the side's stop word and its synced
        // byte are all 0. The flag is the reverse of the side: side 0 passes 1, side 1 passes 0.
        // This has to stay ahead of the fill loop below, which reads the players in the order the
        // team then has.
        if (manager && Load32(kOptionWord) == 0) {
            if (side_byte == 0 && SideStopWord(*manager, 0) == 0 && SideSyncedByte(*manager, 0) == 0) {
                SyncLineup(g, object, 1);
            } else if (side_byte == 1 && SideStopWord(*manager, 1) == 0 && SideSyncedByte(*manager, 1) == 0) {
                SyncLineup(g, object, 0);
            }
        }
        // Comes before any row is filled, because rebuilding destroys the child scene a row had.
        RebuildRows(g, roster);
    }

    GuestPtr<RosterTeam> team(roster->team);
    if (!team) return 0;
    ShowTeamHeader(g, roster, team);
    RefreshTeamValues(g, object);
    // Start of this side's ten status records: 0 for side 0, 10 for any other.
    const uint32_t status_base = side_byte != 0 ? 10 : 0;
    for (uint32_t i = 0; i < kRosterRows; ++i) {
        const uint32_t row_object = ObjectOfElement(g, roster->rows[i]);
        GuestPtr<RosterPlayer> player(team->players[i]);
        // An empty place in the team or a row without an object is passed over, and the rows after
        // it keep their own index.
        if (row_object == 0 || !player) continue;
        FillRow(g, row_object, i, player, status_base, held);
    }
    // Reached only with a team, which can only have come from the manager, so both addresses are
    // set here. ReleaseTeamResources is the counterpart and tests for the same mode.
    if (mode == kFrontEndMode) {
        CallGuest(g, GuestAddressOf<&RegisterRosterImages>(), manager.address(), team.address());
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene07::OnInit);

// Runs on every render message as well as from OnInit, so a change to the team's two values shows
// without reopening the scene.
uint32_t MenuScene07::RefreshTeamValues(Guest&, uint32_t object) {
    GuestPtr<MenuScene07Object> roster = Roster(object);
    GuestPtr<RosterTeam> team(roster->team);
    if (!team) return 0;
    xui::UiSetElementValue(roster->value_a, team->values[0]);
    xui::UiSetElementValue(roster->value_b, team->values[1]);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene07::RefreshTeamValues);

// Opens the follow-up scene for the player whose row last had the focus. Only the action element
// counts; a press on another element is left unhandled.
uint32_t MenuScene07::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t handled) {
    const uint32_t id = ElementIdOf(g, source);
    if (!IdIsMenuText(id, MenuText::kRosterActionId)) return 0;
    // Set before the checks below, so the press counts as handled even when the scene cannot be
    // opened.
    Store32(handled, 1);
    GuestPtr<MenuScene07Object> roster = Roster(object);
    GuestPtr<UiManager> manager = GetUiManager(g);
    const uint32_t handle_word = SceneHandleWord(g, SceneHandleName::kFollowUp);
    const uint32_t block = AllocTracked(g, sizeof(EntrySceneSelection));
    if (block == 0 || handle_word == 0 || !manager) {
        FreeTracked(g, block);
        return 0;
    }
    // The player card's selection: the row's slot and the team's index.
    GuestPtr<EntrySceneSelection> init(block);
    init->entry_index = int32_t(uint32_t(roster->focused_slot));
    // Only the low 8 bits of the team's first word are kept, and 0 stands in when there is no
    // team.
    init->roster_index = roster->team != 0u ? uint8_t(Load32(roster->team)) : 0;
    // The block goes to the opening call as its init data. The scene's handle is loaded from
    // handle_word only after this call, so opening has to stay ahead of the navigation and the
    // focus.
    BuildResourcePathAndOpen(g, MenuTextAddress(MenuText::kRosterFollowUpSceneFile), handle_word, block);
    xui::UiNavigateForward(g, roster->head.element, 0, Load32(handle_word), kAnyUser);
    xui::UiSetInitialFocus(g, Load32(handle_word), kAnyUser, 0);
    // The block lives only as long as this press, so the opened scene must copy what it needs from
    // it and not keep its address.
    FreeTracked(g, block);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene07::OnPress);

// Follows the focus: a notification whose first word is 2 and whose source id contains either of
// the two focus texts updates focused_slot. Other sources leave it alone, so it still names the
// last row when the action element is pressed.
uint32_t MenuScene07::OnNotify(Guest& g, uint32_t object, uint32_t data) {
    if (data == 0 || Load32(data) != 2) return 0;
    const uint32_t source = Load32(data + 4);
    const uint32_t id = ElementIdOf(g, source);
    if (!IdContainsMenuText(id, MenuText::kRosterFocusPart1) &&
        !IdContainsMenuText(id, MenuText::kRosterFocusPart2))
        return 0;
    // The word read here is the choice_a value that FillRow stored, so it follows the player and
    // not the row's place.
    if (const uint32_t row = ObjectOfElement(g, source))
        Roster(object)->focused_slot = MenuScene16::GetSlotWord(g, row);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene07::OnNotify);

// Has an effect only in the held mode, where each row that has an object binds and refreshes its
// status again after the focus comes back. Names and numbers are not written anew.
uint32_t MenuScene07::RefreshRowStatus(Guest& g, uint32_t object) {
    GuestPtr<MenuScene07Object> roster = Roster(object);
    const bool held = AppRunMode() == kHeldMode;
    for (uint32_t i = 0; i < kRosterRows; ++i) {
        const uint32_t row = ObjectOfElement(g, roster->rows[i]);
        if (held && row) MenuScene16::BindAndRefresh(g, row);
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene07::RefreshRowStatus);

// Undoes the picture registration from OnInit, for the same stored team, and then notifies the UI
// layer. In modes other than 0 nothing was registered, so it returns at once.
uint32_t MenuScene07::ReleaseTeamResources(Guest& g, uint32_t object) {
    if (AppRunMode() != kFrontEndMode) return 0;
    CallGuest(g, GuestAddressOf<&ReleaseRosterImages>(), GetUiManager(g).address(),
              uint32_t(Roster(object)->team));
    CallGuest(g, GuestAddressOf<&NotifyUiLayer>(), 0u, 1u, 0u);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene07::ReleaseTeamResources);

void MenuScene07::SyncLineup(Guest& g, uint32_t object, uint32_t side_flag) {
    // The title:: prefix is needed: without it the name would find this member, whose parameters
    // also fit, and the call would repeat without end.
    title::SyncLineup(g, Roster(object)->team, side_flag);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene07::SyncLineup);

KEL_SCENE_CLASS_BODY(MenuScene07, scenes_data::SceneVtable(5))

}  // namespace title
