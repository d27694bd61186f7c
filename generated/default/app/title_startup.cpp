/*
 * Brings the title up before the render thread runs and takes it down after that thread has ended.
 * InitTitle sets path aliases, services, text, resources, audio and rendering, then loads behind
 * the UI worker's loading display, creates the pads and hands over to StartApp.
 * PrepareFrontEndData fills the roster tables through CreateRecordTables, and DestroyRecordTables
 * empties them at shutdown. The state shared between start and end is the application object at
 * kTitleApp and the two record tables. The order of calls matters throughout, since later steps
 * use what earlier ones created.
 */
#include "generated/default/app/title_startup.h"

#include "generated/default/app/entry_call.h"
#include "generated/default/app/match_entry.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/run_frame.h"
#include "generated/default/app/title_app.h"
#include "generated/default/app/title_app_data.h"
#include "generated/default/app/title_audio.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/number_parse.h"
#include "generated/default/core/path_alias.h"
#include "generated/default/core/region_language.h"
#include "generated/default/core/system_services.h"
#include "generated/default/core/text_table.h"
#include "generated/default/effects/particle_system.h"
#include "generated/default/effects/random_seed.h"
#include "generated/default/effects/timed_object_array.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/presentation/presentation_utilities.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/ui/loading_screen_worker.h"
#include "generated/default/ui/ui_frame.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/quiet_resource_lookup.h"
#include "generated/default/users/resource_registry.h"
#include "generated/default/users/sound_streams.h"

namespace title {

namespace {

using namespace title_startup_data;

void AddAlias(Guest& g, uint32_t alias, uint32_t target) {
    CallEntryOf<&AddPathAlias>(g, GuestPtr<char>(alias), GuestPtr<char>(target));
}

// The matching row i supplies the targets: language 3 is row 1, so "sound\speech\" is aliased to
// "sound\speech_3\". A language other than 2, 3 or 5 matches no row and adds nothing.
void AddLocalisedAliases(Guest& g, uint32_t language) {
    for (uint32_t i = 0; i < 3; ++i) {
        if (kLocalisedLanguages[i] != language) continue;
        for (uint32_t k = 0; k < 5; ++k) AddAlias(g, kLocalisedAliasTexts[k], kLocalisedAliasTargets[i][k]);
    }
}

// The queue is created first, because the next two calls fetch the worker through TheUiWorker().
void StartLoadingWorker(Guest& g) {
    CallEntryOf<&CreateUiWorkerQueue>(g, GuestPtr<char>(kStartupLoadingDefinition));
    CallEntryOf<&StartUiWorkerThread>(g, TheUiWorker());
    CallEntryOf<&PreloadResourceList>(g, TheUiWorker(), GuestPtr<char>(kStartupLoadingSequence));
}

}  // namespace

void InitTitle(Guest& g, GuestPtr<char> command_line) {
    TitleAppPtr app(kTitleApp);
    for (const auto& alias : kBaseAliases) AddAlias(g, alias[0], alias[1]);
    AddLocalisedAliases(g, CallEntryOf<&GetTitleLanguage>(g));
    CallEntryOf<&SeedCrtRandomFromTicks>(g);
    CallEntryOf<&InitSystemServices>(g, 0u);
    CallEntryOf<&GetOnlineManager>(g);
    // Language 1 has no row in kLocalisedLanguages, so a language gets either these font aliases
    // or the localised folders, not both.
    if (CallEntryOf<&GetTitleLanguage>(g) == 1)
        for (const auto& alias : kLanguage1Aliases) AddAlias(g, alias[0], alias[1]);

    CallEntryOf<&LoadTextTable>(g, GuestPtr<char>(kTextTableName), 1u);
    // When the text table lacks the key, match_from_file keeps the value it already had.
    if (const uint32_t value = CallEntryOf<&FindTextTableString>(g, GuestPtr<char>(kMatchFromFileKey)))
        app->match_from_file = uint8_t(CallEntryOf<&ParseBool>(g, TextPtr(value)));

    Store32(kPreRegistryWord, 0);
    CallEntryOf<&InitResourceRegistry>(g, kResourceHeapSize);
    // Start-up looks up much that a game folder may leave out: those misses are expected.
    SetQuietResourceLookup(g, 1);
    if (CallEntryOf<&FileExists>(g, GuestPtr<char>(kStartupArchivePath)) == 1)
        CallEntryOf<&AddResourceKind3>(g, GuestPtr<char>(kStartupArchivePath));
    CallEntryOf<&InitTitleAudio>(g);

    RenderManagerPtr manager = CallEntryOf<&GetRenderManager>(g);
    if (manager) {
        // The word is stored before InitRenderManager runs, so it is in place during the
        // initialisation.
        Store32(manager.address() + 124, app->render_word);
        CallEntryOf<&InitRenderManager>(g, manager.address());
    }

    StartLoadingWorker(g);
    // A match from file skips the front end's loading sequence, roster tables and sound groups.
    // Otherwise this call needs the worker started just above and the audio started earlier.
    if (app->match_from_file == 0) PrepareFrontEndData(g);
    // Particles first: the timed objects' tracks look particle definitions up by name.
    CallEntryOf<&InitParticleSystem>(g, GuestPtr<char>(kParticleFile));
    CallEntryOf<&ParseTimedObjectArray>(g, GuestPtr<char>(kTimedObjectFile));
    // The expected misses end with the two effect files, so the quiet setting is lifted here.
    SetQuietResourceLookup(g, 0);

    // The 16 bytes hold four pad pointers. If the allocation fails, pad_set becomes 0, the four UI
    // input devices are set to 0 and ShutdownTitle has no pads to free.
    GuestPtr<GuestPtr<GamePad>> pads(AllocTracked(g, 16));
    if (pads) CallEntryOf<&CreateGamePads>(g, pads.address());
    app->pad_set = pads.address();
    for (uint32_t i = 0; i < 4; ++i)
        CallEntryOf<&SetUiInputDevice>(g, i, pads ? Load32(pads.address() + 4 * i) : 0u);

    CallEntryOf<&StartApp>(g, pads.address(), command_line.address());
    // The worker is waited for before it is destroyed, so that its loading has finished.
    if (TheUiWorker()) CallEntryOf<&WaitUiWorker>(g, TheUiWorker());
    CallEntryOf<&DestroyUiWorker>(g);
    CallEntryOf<&ResetUiLayer>(g, 1u);

    OnlineManagerPtr online(CallEntryOf<&GetOnlineManager>(g));
    // For a pending invitation, the invited user becomes the UI's first controller before the
    // setup for the current mode is selected.
    if (online && online->invitation_pending != 0) {
        const int32_t user = online->user_index;
        GuestPtr<UiManager> ui = CallEntryOf<&GetUiManager>(g);
        if (ui) ui->controller[0] = user;
        CallEntryOf<&SelectUiModeSetup>(g, ui.address(), uint32_t(int32_t(app->mode)), uint32_t(user));
    }
}
TITLE_FUNCTION(0x820d0d70, InitTitle);

// Stores the pad array before InitAppObject runs, then starts the clock and resets the frame
// timing, so the time spent on initialisation is not carried into the first frame's values.
void StartApp(Guest& g, GuestPtr<GuestPtr<GamePad>> pads, GuestPtr<char> command_line) {
    TitleAppPtr app(kTitleApp);
    app->pads = pads.address();
    CallEntryOf<&InitAppObject>(g, app.address(), command_line.address());
    CallEntryOf<&InitTitleClock>(g, LoadF64(kClockStart));
    const float zero = LoadF32(run_frame_data::kZero);
    app->last_frame_start = zero;
    app->frame_time_sum = zero;
    app->last_measured = zero;
    app->hold_counter = int32_t(kHoldCounterStart);
    // The start value -20 is stored as the word 0xFFFFFFEC, so a reader has to take the counter as
    // signed.
    Store32(run_frame_data::kFrameCounter, uint32_t(kFrameCounterStart));
}
TITLE_FUNCTION(0x820d0848, StartApp);

void PrepareFrontEndData(Guest& g) {
    CallEntryOf<&PreloadResourceList>(g, TheUiWorker(),
                                      GuestPtr<char>(title_app_data::kFrontEndLoadingSequence));
    CallEntryOf<&CreateRecordTables>(g);
    CallEntryOf<&BindSoundGroups>(g, 0u);
}
TITLE_FUNCTION_SYNTHETIC(PrepareFrontEndData);

// Fills both tables completely before loading. Teams come after players because LoadRosterTeams
// also takes the player table.
void CreateRecordTables(Guest& g) {
    for (uint32_t i = 0; i < kRosterTeamCount; ++i) {
        GuestPtr<RosterTeam> team(AllocTracked(g, sizeof(RosterTeam)));
        // Zero-filled, so a team the club file does not fill reads as empty.
        if (team) {
            crt::Memset(team.address(), 0, sizeof(RosterTeam));
            AllocateRosterTeamPlayers(g, team);
        }
        // A failed allocation stores 0, which DestroyRecordTables skips.
        Store32(kGroupRecordTable + 4 * i, team.address());
    }
    for (uint32_t i = 0; i < kRosterPlayerCount; ++i)
        Store32(kMemberRecordTable + 4 * i, AllocateRosterPlayer(g));
    LoadRosterPlayers(g, kMemberRecordTable);
    LoadRosterTeams(g, kGroupRecordTable, kMemberRecordTable);
}
TITLE_FUNCTION(0x820d0cd0, CreateRecordTables);

// Each word is cleared once its record is freed, so a second call finds nothing to free.
void DestroyRecordTables(Guest& g) {
    for (uint32_t i = 0; i < kRosterTeamCount; ++i) {
        const uint32_t word = kGroupRecordTable + 4 * i;
        const GuestPtr<RosterTeam> team(Load32(word));
        if (!team) continue;
        // The team's own lists go first, while the record that leads to them still exists.
        FreeRecordList10(g, team);
        FreeTracked(g, team.address());
        Store32(word, 0);
    }
    for (uint32_t i = 0; i < kRosterPlayerCount; ++i) {
        const uint32_t word = kMemberRecordTable + 4 * i;
        if (const uint32_t player = Load32(word)) {
            FreeTracked(g, player);
            Store32(word, 0);
        }
    }
}
TITLE_FUNCTION(0x820d11c0, DestroyRecordTables);

void ShutdownTitle(Guest& g) {
    TitleAppPtr app(kTitleApp);
    CallEntryOf<&DestroyRecordTables>(g);
    CallEntryOf<&ShutdownAppObjects>(g, app.address());
    CallEntryOf<&ShutdownUiSystem>(g, GuestAddressOf<&UnregisterSceneClasses>());
    // The purge frees sound data: nothing may still be playing it.
    CallEntryOf<&StopAllSounds>(g, 0u);
    CallEntryOf<&PurgeResourceRegistry>(g, 1u);
    // The first call unbinds groups 3, 2 and 1; the second stops the cue table's sounds and goes
    // through 3 and 2 again. Both must precede ShutdownTitleAudio, which clears the table word,
    // since without a table the unbinding does nothing.
    CallEntryOf<&UnbindSoundGroups>(g, 1u);
    CallEntryOf<&UnbindSoundGroups>(g, 0u);
    CallEntryOf<&ShutdownTitleAudio>(g);
    CallEntryOf<&DestroyRenderManager>(g, CallEntryOf<&GetRenderManager>(g).address());
    CallEntryOf<&ShutdownParticleSystem>(g);
    CallEntryOf<&DestroyTimedObjectArray>(g);
    CallEntryOf<&DestroyUiManager>(g);
    CallEntryOf<&ShutdownSystemServices>(g);
    if (const uint32_t pads = app->pad_set) {
        // The pads are destroyed before the array that holds their pointers is freed.
        CallEntryOf<&DestroyGamePads>(g, pads);
        FreeTracked(g, pads);
    }
}
TITLE_FUNCTION(0x820d1250, ShutdownTitle);

}  // namespace title
