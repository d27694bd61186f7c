// The match options scene's buttons: confirm commits the options (offline it
// opens the next scene; online the host sends them to the other console),
// gamer card opens the other member's card, leave takes the player out of the
// online session's options.

#include "generated/default/app/entry_call.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/core/alloc.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/menus/selection_scene_callbacks.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/scenes/front_end_start.h"
#include "generated/default/scenes/menu_scene04.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/side_rosters.h"
#include "generated/default/ui/tagged_value.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_messages.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"

namespace title {

namespace {

using match_options::Child;

// The host confirms the lobby's settings through the online manager's
// operation that tells every member the lobby is ready.
constexpr uint32_t kConfirmLobbySettingsSlot = kAnnounceLobbyReadySlot;
// Goes to the online manager through CallVirtual and is used by Leave alone.
constexpr uint32_t kLeaveSessionSlot = kQuitSessionSlot;
constexpr uint32_t kOptionsFontSlot = 0;
constexpr uint32_t kOptionsSkinLayer = 0;

int32_t SelectedIndex(Guest& g, GuestPtr<MenuScene04Object> scene, MatchOptionsChild list) {
    return int32_t(UiSendQueryValue(g, Child(scene, list), 0));
}

// n games played times K1, times K2, each product rounded to single precision.
// A team without a schedule record keeps the factor it has.
void ApplyScheduleFactor(UiManager& manager, GuestPtr<MatchOptionsRecord> options) {
    GuestPtr<RosterTeam> team(SideTeamRecord(manager, 0));
    if (!team) return;
    // The first side's team id doubles as the index into the schedule records, so it has to lie
    // between 0 and kProgressRecordCount - 1 before the table is read.
    const int32_t id = team->id;
    if (id < 0 || id >= int32_t(kProgressRecordCount)) return;
    GuestPtr<ScheduleRecord> record(ScheduleRecords(manager)[id]);
    if (!record) return;
    // The first product is held in its own float. Multiplying K1 by K2 beforehand could change the
    // last bits of the factor.
    const float n = float(int32_t(record->position));
    const float scaled = n * LoadF32(match_options_data::kScheduleFactorK1);
    options->factor = scaled * LoadF32(match_options_data::kScheduleFactorK2);
}

// Turns the list selections into the match-options record and then hands them on. The order
// matters: raw indices are stored first, then missing selections, the factor and the index folding
// are settled, and only then do the side stop words and the peer entries read the record.
uint32_t Confirm(Guest& g, GuestPtr<MenuScene04Object> scene, uint32_t handled) {
    const uint32_t element = scene->head.element;
    const bool online = scene->online != 0;
    // The press is swallowed, marked handled with nothing committed, while another scene is
    // current, while the front end is on hold, or when this console is online but not the host.
    if (GetCurrentSceneHandle(g) != element || (online && scene->host == 0) || FrontEndHoldFlag() != 0) {
        Store32(handled, 1);
        return 0;
    }
    GuestPtr<UiManager> manager = GetUiManager(g);
    GuestPtr<MatchOptionsRecord> options(manager ? uint32_t(MatchOptions(*manager)) : 0u);
    if (!options) {
        Store32(handled, 1);
        return 0;
    }
    int32_t side = SelectedIndex(g, scene, kOptionsSideList);
    options->values[0] = SelectedIndex(g, scene, kOptionsList1);
    for (uint32_t k = 0; k < 3; ++k)
        options->values[1 + k] = SelectedIndex(g, scene, MatchOptionsChild(kOptionsList2 + k));
    // Lists 2 to 4 fall back to item 0 when nothing is selected. values[0] keeps a -1 and goes to
    // StoreOption1Code that way.
    for (uint32_t k = 1; k < 4; ++k)
        if (int32_t(options->values[k]) == -1) options->values[k] = 0;

    const int32_t factor = SelectedIndex(g, scene, kOptionsFactorList);
    // A missing selection shares the first constant with item 0; item 2 reads the float 8 bytes
    // in. An index outside -1 to 2 leaves the factor already in the record.
    if (factor >= -1 && factor <= 2)
        options->factor =
            LoadF32(match_options_data::kFactorConstants + 4 * uint32_t(factor < 0 ? 0 : factor));
    // Runs after the list's factor is stored, because in schedule mode the games played decide the
    // factor and overwrite it.
    if (ScheduleModeFlag(*manager) != 0) ApplyScheduleFactor(*manager, options);

    // Folds items 2 and 3 of lists 2 and 3 onto 0 and 1: index 3 is stored as 1, while 0 and 1
    // stay.
    for (uint32_t k = 1; k < 3; ++k)
        if (int32_t(options->values[k]) >= 2) options->values[k] = int32_t(options->values[k]) - 2;
    // Online, item 1 of list 4 is replaced by 2. This has to come before the side stop words and
    // the peer entry, which take their value from values[3].
    if (online && int32_t(options->values[3]) == 1) options->values[3] = 2;
    SideStopWord(*manager, 0) = int32_t(options->values[3]);
    SideStopWord(*manager, 1) = int32_t(options->values[3]);
    MenuScene04::StoreOption1Code(g, scene.address(), options->values[0]);
    // An unselected side list counts as side 0. Left at -1 it would reach the peer as 0xFF, which
    // has the kSideSelectOnlyBits set and would keep the receiver from applying the side.
    if (side == -1) side = 0;
    if (side == 1) MenuScene04::ApplySideChoice(g, scene.address(), 1);

    if (online) {
        // Without a block nothing goes out, so the lobby is not confirmed
        // either: both consoles must start with the same options.
        const uint32_t block = AllocTracked(g, kTaggedEightSize);
        // Set before the block is checked, so a failed allocation still consumes the press.
        Store32(handled, 1);
        if (block == 0) return 0;
        match_options::SendOptionEntry(g, block, kOptionsList3Entry, uint8_t(int32_t(options->values[2])));
        match_options::SendOptionEntry(g, block, kOptionsList2Entry, uint8_t(int32_t(options->values[1])));
        match_options::SendOptionEntry(g, block, kOptionsSideEntry, uint8_t(side));
        match_options::SendOptionEntry(g, block, kOptionsList1Entry,
                                       uint8_t(SelectedIndex(g, scene, kOptionsList1)));
        match_options::SendOptionEntry(g, block, kOptionsList4Entry, uint8_t(int32_t(options->values[3])));
        FreeTracked(g, block);
        // Confirming again sends the options again, but the lobby is announced at most once in the
        // scene's life.
        if (scene->confirm_sent == 0) {
            if (const uint32_t online_manager = GetOnlineManager(g))
                CallVirtual(g, online_manager, kConfirmLobbySettingsSlot);
        }
        scene->confirm_sent = 1;
        return 0;
    }

    CallEntryOf<&CopyTwoSelectedRecords>(g, manager.address());
    OpenSceneAndNavigateAt(g, element, MatchOptionsTextAddress(MatchOptionsText::kNextSceneFile),
                           SceneHandleWord(g, SceneHandleName::kOptionsFollowUp), 0, 0, kAnyUser);
    return 0;
}

void ShowGamerCard(Guest& g, uint32_t member) {
    GuestPtr<UiManager> manager = GetUiManager(g);
    const uint32_t user = manager ? uint32_t(int32_t(ActiveUserIndex(*manager))) : 0u;
    xapi::XamShowGamerCardUIForXUID(user, GuestPtr<SessionMember>(member)->xuid);
}

// A guest opens the host's card; the host opens a card for each member other than the flagged one.
// handled is not passed in, so the press stays unmarked.
uint32_t GamerCard(Guest& g, GuestPtr<MenuScene04Object> scene) {
    if (scene->online == 0) return 0;
    const uint32_t session = match_options::CurrentSessionOf(g);
    if (session == 0) return 0;
    const uint32_t flagged = CallEntryOf<&SessionFindHostMember>(g, session);
    if (scene->host == 0) {
        if (flagged) ShowGamerCard(g, flagged);
        return 0;
    }
    for (int32_t i = 0; i < CallEntryOf<&SessionCountMembers>(g, session); ++i) {
        const uint32_t member = CallEntryOf<&SessionGetMember>(g, session, i);
        if (member != 0 && member != flagged) ShowGamerCard(g, member);
    }
    return 0;
}

uint32_t Leave(Guest& g, GuestPtr<MenuScene04Object> scene, uint32_t handled) {
    if (scene->online == 0) return 0;
    Store32(handled, 1);
    if (GetCurrentSceneHandle(g) != scene->head.element) return 0;
    if (const uint32_t online_manager = GetOnlineManager(g))
        CallVirtual(g, online_manager, kLeaveSessionSlot);
    CallEntryOf<&RemoveSelectionSceneAppCallbacks>(g);
    const uint32_t base_word = SceneHandleWord(g, SceneHandleName::kBase);
    BuildResourcePathAndOpen(g, SceneTextAddress(SceneText::kBaseSceneFile), base_word, 0);
    CallGuest(g, GuestAddressOf<&ResetUiLayer>(), kOptionsFontSlot);
    // base_word is the address given to the open call above, so the scene handle is loaded from it
    // only afterwards. Without an address the layer call gets 0.
    const uint32_t base = base_word ? Load32(base_word) : 0u;
    CallGuest<uint32_t>(g, GuestAddressOf<&ShowSceneInLayer>(), base, kOptionsSkinLayer, kAnyUser);
    if (GuestPtr<UiManager> manager = GetUiManager(g)) OptionsSceneFlag(*manager) = 0;
    return 0;
}

}  // namespace

// The source is matched by element id, not by handle; an element without an id matches none of the
// buttons.
uint32_t MenuScene04::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t handled) {
    GuestPtr<MenuScene04Object> scene(object);
    const uint32_t id = ElementIdOf(g, source);
    if (id == 0) return 0;
    if (IdIs(id, MatchOptionsChildId(kOptionsConfirm))) return Confirm(g, scene, handled);
    if (IdIs(id, MatchOptionsChildId(kOptionsGamerCard))) return GamerCard(g, scene);
    if (IdIs(id, MatchOptionsChildId(kOptionsLeave))) return Leave(g, scene, handled);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene04::OnPress);

}  // namespace title
