/*
 * Lets a user exchange an on-court player with a bench player in a private copy of a side's team.
 * OnInit makes that copy and fills the rows. OnPress walks two steps, first the starter and then
 * the bench row, tracked by choosing_starter, chosen_starter and chosen_bench; SwapPlayers
 * exchanges the two records and raises the side's changed byte. At the destroy message StoreLineup
 * reads that byte, hands the manager its own copy as the pending lineup and frees the scene's. A
 * swap therefore leaves the manager's team records alone until teardown, though SyncLineup may
 * replace one during OnInit.
 */
#include "generated/default/menus/menu_scene12.h"

#include <cstring>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/front_end_texts.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/menus/lineup_sync.h"
#include "generated/default/menus/menu_scene08.h"
#include "generated/default/menus/menu_scene16.h"
#include "generated/default/menus/message_2016.h"
#include "generated/default/menus/substitution_texts.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

namespace {

constexpr int32_t kSubsHeaderChars = 255;
constexpr int32_t kSubsCaptionChars = 65;
constexpr int32_t kSubsNameChars = 55;
constexpr int32_t kSubsShortChars = 3;

GuestPtr<MenuScene12Object> Subs(uint32_t object) { return GuestPtr<MenuScene12Object>(object); }

uint32_t SubsText(SubstitutionText text) { return SubstitutionTextAddress(text); }

uint32_t RowObjectOf(Guest& g, uint32_t element) {
    StackBuffer out(g, 4);
    if (int32_t(xui::UiLookupObject(element, out.address())) < 0) return 0;
    return Load32(out.address());
}

// A side word other than 0 is side 1 (the UI manager's accessors agree).
uint32_t SideOf(uint32_t side) { return side == 0 ? 0 : 1; }

// A new deep copy of `source`, 0 when there is none or it cannot be made.
uint32_t NewTeamCopy(Guest& g, uint32_t source) {
    if (source == 0) return 0;
    const uint32_t copy = AllocTracked(g, sizeof(RosterTeam));
    if (copy != 0) CloneRosterTeam(g, GuestPtr<RosterTeam>(copy), GuestPtr<RosterTeam>(source));
    return copy;
}

// Counterpart of NewTeamCopy. The record list goes first because it is reached through the team
// block; 0 is accepted, so unset team words can be passed.
void FreeTeam(Guest& g, uint32_t team) {
    if (team == 0) return;
    FreeRecordList10(g, GuestPtr<RosterTeam>(team));
    FreeTracked(g, team);
}

// The animation goes to the row's first scene child, not to the row itself; a row without one is
// skipped.
void PlayOnHostedChild(Guest& g, uint32_t row, SubstitutionText animation) {
    StackBuffer out(g, 4);
    if (int32_t(xui::UiGetFirstSceneChild(row, out.address())) < 0) return;
    if (const uint32_t child = Load32(out.address())) PlayNamedAnimation(g, child, SubsText(animation), 0);
}

// Formats into the same buffer twice, so each text is set on the row before the next overwrites
// it. The buffer needs room for 56 16-bit characters, terminator included.
void ShowNameAndNumber(Guest& g, uint32_t row_object, GuestPtr<RosterPlayer> player, uint32_t buffer) {
    FormatText(g, buffer, kSubsNameChars, SubsText(SubstitutionText::kNameFormat),
               player.At(&RosterPlayer::first_name).address(), player.At(&RosterPlayer::last_name).address());
    MenuScene16::SetFirstText(g, row_object, buffer);
    FormatText(g, buffer, kSubsShortChars, SubsText(SubstitutionText::kNumberFormat),
               int32_t(player->jersey));
    MenuScene16::SetSecondText(g, row_object, buffer);
}

// The second step: the chosen starter's row picked, the focus on the bench
// row beside it, and the on-court rows marked.
void EnterBenchStep(Guest& g, GuestPtr<MenuScene12Object> subs) {
    // Needs chosen_starter to be a valid on-court row, as it indexes the rows unchecked. Starter 2
    // moves the focus to row kSubstitutionOnCourt + 2.
    const uint32_t starter = uint32_t(int32_t(subs->chosen_starter));
    PlayNamedAnimation(g, subs->rows[starter], SubsText(SubstitutionText::kPickAnimation), 0);
    xui::UiSetFocus(g, subs->rows[kSubstitutionOnCourt + starter], subs->user);
    subs->choosing_starter = 0;
    for (uint32_t r = 0; r < kSubstitutionOnCourt; ++r) {
        PlayOnHostedChild(
            g, subs->rows[r],
            r == starter ? SubstitutionText::kMarkedAnimation : SubstitutionText::kUnmarkedAnimation);
    }
}

void ClearMarks(Guest& g, GuestPtr<MenuScene12Object> subs) {
    for (uint32_t r = 0; r < kSubstitutionOnCourt; ++r)
        PlayOnHostedChild(g, subs->rows[r], SubstitutionText::kClearAnimation);
}

void BindSubstitutionChildren(Guest& g, GuestPtr<MenuScene12Object> subs) {
    constexpr uint32_t kChildren = 3 + kSubstitutionRows;
    StackBuffer table(g, uint32_t(sizeof(NamedElementEntry) * kChildren));
    GuestPtr<NamedElementEntry> entries = table.As<NamedElementEntry>();
    const uint32_t headers[3] = {subs.At(&MenuScene12Object::header_a).address(),
                                 subs.At(&MenuScene12Object::header_b).address(),
                                 subs.At(&MenuScene12Object::header_c).address()};
    for (uint32_t i = 0; i < 3; ++i) {
        entries[i].target = headers[i];
        // The text enumerators of the three headers must stay consecutive, as the identifiers are
        // reached by counting up from kHeaderAId.
        entries[i].identifier = SubsText(SubstitutionText(uint32_t(SubstitutionText::kHeaderAId) + i));
    }
    const uint32_t rows = subs.At(&MenuScene12Object::rows).address();
    for (uint32_t r = 0; r < kSubstitutionRows; ++r) {
        // Rows follow the three headers in the table and are neighbouring words in the object: row
        // 2 takes entry 5 and is stored at rows + 8.
        entries[3 + r].target = rows + 4 * r;
        entries[3 + r].identifier = SubsText(SubstitutionRowId(r));
    }
    BindNamedElements(g, subs->head.element, entries, int32_t(kChildren), 1, 1);
}

}  // namespace

uint32_t MenuScene12::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object, data, HandledWord(message));
        case xui::kMsgNotify:
            if (MessageWord(message, 0) == 1)
                return OnPress(g, object, MessageWord(message, 1), HandledWord(message));
            return OnNotify(g, object, data, HandledWord(message));
        case xui::kMsgTransitionStart:
            return HandleTransitionStart(g, object, data, HandledWord(message));
        case xui::kMsgTransitionEnd:
            if (MessageWord(message, 0) == 2) xui::UiSetElementFlag(Subs(object)->head.element, 1);
            return 0;
        case xui::kMsgDestroy:
            return StoreLineup(g, object);
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene12::ProcessMessage);

uint32_t MenuScene12::OnInit(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    GuestPtr<MenuScene12Object> subs = Subs(object);
    // The first data word is the address of a SubstitutionInit. Without it the failure is reported
    // and the scene left unset, so no rows are bound and no team is copied.
    const uint32_t init_address = data ? Load32(data) : 0;
    AssertMsg(g, init_address != 0, SubsText(SubstitutionText::kNoInitData));
    if (init_address == 0) return 0;
    GuestPtr<SubstitutionInit> init(init_address);
    subs->user = init->user;
    // The raw side word is kept as well as the folded one: a word of 3 uses side 1's records, but
    // fails the test for syncing below.
    subs->side = uint32_t(init->side);
    const uint32_t side = SideOf(subs->side);

    GuestPtr<UiManager> manager = GetUiManager(g);
    if (manager) {
        // A pending lineup from an earlier visit is preferred to the manager's record, so
        // substitutions build on each other. The copy keeps edits away from both.
        const uint32_t pending = SidePendingTeamRecord(*manager, side);
        subs->team = NewTeamCopy(g, pending != 0 ? pending : uint32_t(SideTeamRecord(*manager, side)));
        // Only sides 0 and 1 are synced with the match; another side word
        // edits side 1's records as they are.
        if (Load32(kOptionWord) == 0 && subs->side < 2 && SideStopWord(*manager, side) == 0 &&
            SideSyncedByte(*manager, side) == 0) {
            // The flag is the reverse of the side: side 0 passes 1, and SyncLineup turns it back.
            // The stop word that StoreLineup sets keeps this call from replacing a pending lineup
            // with the manager's record.
            SyncLineup(g, object, side == 0 ? 1 : 0);
        }
    }

    BindSubstitutionChildren(g, subs);
    subs->chosen_starter = -1;
    subs->chosen_bench = -1;
    subs->choosing_starter = 1;
    subs->preselected = 0;

    // A copy that could not be made leaves nothing to show or publish.
    GuestPtr<RosterTeam> team(subs->team);
    if (!team) return 0;

    StackBuffer text(g, 2 * (kSubsHeaderChars + 1));
    const uint32_t short_name = team.At(&RosterTeam::short_name).address();
    const uint32_t headers[3] = {subs->header_a, subs->header_b, subs->header_c};
    for (uint32_t i = 0; i < 3; ++i) {
        FormatText(g, text.address(), kSubsHeaderChars,
                   SubsText(SubstitutionText(uint32_t(SubstitutionText::kHeaderAFormat) + i)), short_name);
        xui::UiSetText(headers[i], text.address());
    }
    for (uint32_t r = 0; r < kSubstitutionRows; ++r) {
        GuestPtr<RosterPlayer> player(team->players[r]);
        if (!player) continue;
        FormatText(g, text.address(), kSubsCaptionChars, SubsText(SubstitutionText::kNameFormat),
                   player.At(&RosterPlayer::first_name).address(),
                   player.At(&RosterPlayer::last_name).address());
        UiSendMessage2016(g, subs->rows[r], text.address());
    }

    // Status records of side 1 start at 10: slot 3 is record 3 on side 0 and record 13 on side 1.
    const uint32_t status_base = side != 0 ? 10 : 0;
    for (uint32_t r = 0; r < kSubstitutionRows; ++r) {
        const uint32_t row_object = RowObjectOf(g, subs->rows[r]);
        GuestPtr<RosterPlayer> player(team->players[r]);
        if (row_object == 0 || !player) continue;
        ShowNameAndNumber(g, row_object, player, text.address());
        // The slot belongs to the player and moves with the record in a swap, so fouls and value
        // are looked up by it. The status text of an on-court row depends on the row number
        // instead, and that stays put.
        const uint32_t slot = uint32_t(int32_t(player->choice_a));
        FormatStatusText(g, r < kSubstitutionOnCourt ? r : slot, text.address(), kSubsShortChars);
        MenuScene16::SetThirdText(g, row_object, text.address());
        GuestPtr<SharedRecord28> status(GetSharedRecord28(g, int32_t(slot + status_base)));
        if (status) {
            MenuScene16::SetEnabledCount(g, row_object, status->fouls);
            MenuScene16::SetValue(g, row_object, status->value4);
        }
    }

    const int32_t row = init->row;
    // A preselection with a row off the court is ignored, and the scene starts with the choice of
    // a starter.
    if (init->preselected != 0 && row >= 0 && row < int32_t(kSubstitutionOnCourt)) {
        subs->preselected = 1;
        subs->chosen_starter = row;
        // The player who goes off cannot come back in during this scene.
        if (GuestPtr<RosterPlayer> leaving{team->players[uint32_t(row)]}) leaving->flag = 1;
        // Comes last, since it needs the rows bound and chosen_starter set.
        EnterBenchStep(g, subs);
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene12::OnInit);

uint32_t MenuScene12::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t handled) {
    GuestPtr<MenuScene12Object> subs = Subs(object);
    const uint32_t id = ElementIdOf(g, source);
    if (id == 0) return 0;
    const bool back = IdIs(id, SubsText(SubstitutionText::kBackId));

    if (subs->choosing_starter != 0) {
        for (uint32_t k = 0; k < kSubstitutionOnCourt; ++k) {
            if (IdIs(id, SubsText(SubstitutionRowId(k)))) {
                subs->chosen_starter = int32_t(k);
                break;
            }
        }
        if (int32_t(subs->chosen_starter) == -1 || back) return 0;
        Store32(handled, 1);
        EnterBenchStep(g, subs);
        return 0;
    }

    for (uint32_t j = 0; j < kSubstitutionOnCourt; ++j) {
        if (!IdIs(id, SubsText(SubstitutionRowId(kSubstitutionOnCourt + j)))) continue;
        subs->chosen_bench = int32_t(j);
        GuestPtr<RosterTeam> team(subs->team);
        GuestPtr<RosterPlayer> bench(team ? uint32_t(team->players[kSubstitutionOnCourt + j]) : 0u);
        // A flagged player, such as the one sent off by a preselected start, cannot be chosen: the
        // choice falls back to -1 and the swap below is not reached.
        if (bench && bench->flag != 0) subs->chosen_bench = -1;
        break;
    }
    // Back returns to the first step unless the starter was fixed on opening. The focus is moved
    // before chosen_starter is cleared, because the row to focus is found from it.
    if (back && subs->preselected == 0) {
        ClearMarks(g, subs);
        Store32(handled, 1);
        subs->choosing_starter = 1;
        const int32_t starter = subs->chosen_starter;
        if (starter >= 0 && starter < int32_t(kSubstitutionOnCourt))
            xui::UiSetFocus(g, subs->rows[uint32_t(starter)], subs->user);
        subs->chosen_starter = -1;
        subs->chosen_bench = -1;
    }
    if (int32_t(subs->chosen_starter) != -1 && int32_t(subs->chosen_bench) != -1) {
        SwapPlayers(g, object);
        Store32(handled, 1);
    }
    // With a fixed starter there is no first step to return to, so back is swallowed.
    if (back && subs->preselected != 0) Store32(handled, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene12::OnPress);

uint32_t MenuScene12::OnNotify(Guest&, uint32_t, uint32_t, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(MenuScene12::OnNotify);

// Exchanges the contents of two player records and keeps the addresses in team->players, so a row
// number still leads to the same record.
void MenuScene12::SwapPlayers(Guest& g, uint32_t object) {
    GuestPtr<MenuScene12Object> subs = Subs(object);
    const int32_t starter = subs->chosen_starter;
    const int32_t bench = subs->chosen_bench;
    GuestPtr<RosterTeam> team(subs->team);
    if (!team || starter < 0 || starter >= int32_t(kSubstitutionOnCourt) || bench < 0 ||
        bench >= int32_t(kSubstitutionOnCourt))
        return;
    const uint32_t starter_row = uint32_t(starter);
    const uint32_t bench_row = kSubstitutionOnCourt + uint32_t(bench);
    const uint32_t starter_record = team->players[starter_row];
    const uint32_t bench_record = team->players[bench_row];
    const uint32_t starter_object = RowObjectOf(g, subs->rows[starter_row]);
    const uint32_t bench_object = RowObjectOf(g, subs->rows[bench_row]);
    const uint32_t old_starter = AllocTracked(g, sizeof(RosterPlayer));
    const uint32_t old_bench = AllocTracked(g, sizeof(RosterPlayer));
    // Without both records, both rows and both copies the swap is abandoned
    // before anything changes, so rows, records and starter words stay in step.
    if (starter_record == 0 || bench_record == 0 || starter_object == 0 || bench_object == 0 ||
        old_starter == 0 || old_bench == 0) {
        FreeTracked(g, old_starter);
        FreeTracked(g, old_bench);
        return;
    }

    ClearMarks(g, subs);
    // Both records are saved before either is written. With ids 4 on court and 17 on the bench,
    // the on-court record ends with 17 and the bench record with 4, and the copies still hold the
    // old pair for the texts below.
    std::memcpy(GuestToHost(old_starter), GuestToHost(starter_record), sizeof(RosterPlayer));
    std::memcpy(GuestToHost(old_bench), GuestToHost(bench_record), sizeof(RosterPlayer));
    std::memcpy(GuestToHost(starter_record), GuestToHost(old_bench), sizeof(RosterPlayer));
    std::memcpy(GuestToHost(bench_record), GuestToHost(old_starter), sizeof(RosterPlayer));

    GuestPtr<RosterPlayer> went_off(old_starter);
    GuestPtr<RosterPlayer> came_on(old_bench);
    StackBuffer text(g, 2 * (kSubsNameChars + 1));
    ShowNameAndNumber(g, starter_object, came_on, text.address());
    // All four values are read before the first is set; otherwise a write would destroy what the
    // other row still needs. Counts 2 and 0 become 0 and 2.
    const int32_t starter_count = MenuScene16::GetEnabledCount(g, starter_object);
    const int32_t bench_count = MenuScene16::GetEnabledCount(g, bench_object);
    const float starter_value = MenuScene16::GetValue(g, starter_object);
    const float bench_value = MenuScene16::GetValue(g, bench_object);
    MenuScene16::SetEnabledCount(g, starter_object, bench_count);
    MenuScene16::SetValue(g, starter_object, bench_value);
    MenuScene16::SetEnabledCount(g, bench_object, starter_count);
    MenuScene16::SetValue(g, bench_object, starter_value);
    ShowNameAndNumber(g, bench_object, went_off, text.address());
    // Just the bench row gets a new third text: it follows the player's slot, while the on-court
    // text follows the row number and was set in OnInit.
    FormatStatusText(g, uint32_t(int32_t(went_off->choice_a)), text.address(), kSubsShortChars);
    MenuScene16::SetThirdText(g, bench_object, text.address());

    xui::UiSetFocus(g, subs->rows[starter_row], subs->user);
    subs->choosing_starter = 1;
    const uint32_t side = SideOf(subs->side);
    // The remainder of a division truncated toward zero: a negative id gives a negative slot.
    Store32(TitleAppStarterWord(side, starter_row), uint32_t(int32_t(came_on->id) % 10));
    // StoreLineup tests this byte; without it the swap would be dropped with the scene's copy.
    Store8(TitleAppChangedByte(side), 1);
    FreeTracked(g, old_starter);
    FreeTracked(g, old_bench);

    // A preselected start allows one swap and then leaves for the overlay scene; an ordinary one
    // stays in the first step for more.
    if (subs->preselected != 0) {
        LowerUiWorkerRunBytes(g);
        RefreshUserSlotsFromUi(g, TheTitleApp(), 1);
        xui::UiNavigateToScene(g, subs->head.element, OverlaySceneHandle(), kAnyUser);
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene12::SwapPlayers);

uint32_t MenuScene12::StoreLineup(Guest& g, uint32_t object) {
    GuestPtr<MenuScene12Object> subs = Subs(object);
    const uint32_t side = SideOf(subs->side);
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (Load8(TitleAppChangedByte(side)) != 0 && manager && subs->team != 0u) {
        // The old pending copy is freed before its word is overwritten. It is a separate block
        // from subs->team, since OnInit copied it.
        FreeTeam(g, SidePendingTeamRecord(*manager, side));
        SidePendingTeamRecord(*manager, side) = NewTeamCopy(g, subs->team);
        // While this stays set, OnInit does not sync the side at the next opening, so the pending
        // lineup is what gets edited.
        SideStopWord(*manager, side) = 1;
    }
    // Freed whether or not it was published, as the manager got a copy of its own.
    FreeTeam(g, subs->team);
    // Cleared, so that a repeated teardown message frees nothing twice.
    subs->team = 0;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene12::StoreLineup);

void MenuScene12::SyncLineup(Guest& g, uint32_t object, uint32_t side_flag) {
    GuestPtr<MenuScene12Object> subs = Subs(object);
    // Undoes the reversal at the call in OnInit: flag 1 is side 0 and flag 0 is side 1.
    const uint32_t side = side_flag != 0 ? 0 : 1;
    GuestPtr<UiManager> manager = GetUiManager(g);
    // A synced order becomes the manager's record of the side as well.
    if (title::SyncLineup(g, subs->team, side_flag) == LineupSync::kSynced && manager) {
        // The manager's old record ends here, so an address of it read earlier is dead; read
        // SideTeamRecord again after a sync.
        FreeTeam(g, SideTeamRecord(*manager, side));
        SideTeamRecord(*manager, side) = NewTeamCopy(g, subs->team);
    }
    // In every case the scene then edits a fresh copy of the manager's record of the side.
    FreeTeam(g, subs->team);
    subs->team = manager ? NewTeamCopy(g, SideTeamRecord(*manager, side)) : 0u;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene12::SyncLineup);

KEL_SCENE_CLASS_BODY(MenuScene12, scenes_data::SceneVtable(10))

}  // namespace title
