/*
 * Builds everything a match needs, starts it, and later tears it down and brings the menus back.
 * UpdateAppState obtains the options text, loads resources and fills the object fields of the app;
 * BeginAppMatch then marks the match as running and restarts it. ReturnToFrontEnd writes the
 * statistics, releases the objects through ReleaseAppObjects and reloads the menus. The app's
 * fields are the shared state: zero means no object, so a release skips it. A match started from a
 * file bypasses the menu and loading display steps.
 */
#include "generated/default/app/match_entry.h"

#include "generated/default/app/animated_presentation_controller.h"
#include "generated/default/app/app_system_events.h"
#include "generated/default/app/entry_call.h"
#include "generated/default/app/match_event_sink.h"
#include "generated/default/app/match_input_log.h"
#include "generated/default/app/match_options_text.h"
#include "generated/default/app/match_stats.h"
#include "generated/default/app/player_slot_construct.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/app/title_app_data.h"
#include "generated/default/app/title_audio.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/file_load.h"
#include "generated/default/core/system_services.h"
#include "generated/default/gfx/gpu_flush.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/match/match_options.h"
#include "generated/default/match/match_setup.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_base.h"
#include "generated/default/presentation/feed_setters.h"
#include "generated/default/presentation/match_presentation_restart.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/render/camera_registration.h"
#include "generated/default/render/match_team_resources.h"
#include "generated/default/render/render_resource_sets.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/ui/loading_screen_worker.h"
#include "generated/default/ui/roster_images.h"
#include "generated/default/ui/side_rosters.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/quiet_resource_lookup.h"
#include "generated/default/users/resource_registry.h"
#include "generated/default/users/sound_streams.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

using namespace title_app_data;

constexpr uint32_t kInMatchScenes = 0;
constexpr uint32_t kMenuScenes = 1;
constexpr uint32_t kFontSlot = 1;
constexpr int32_t kSessionPlayingState = 7;

// Allocates a block and builds it in place; a failed allocation gives 0.
template <auto Construct, class... A>
uint32_t Build(Guest& g, uint32_t size, A... args) {
    const uint32_t block = AllocTracked(g, size);
    if (block != 0) CallEntryOf<Construct>(g, block, args...);
    return block;
}

// Deletes the object a field holds (slot 0, flag 1) and clears the field.
void DeleteField(Guest& g, be<uint32_t>& field) {
    const uint32_t object = field;
    // Cleared before the virtual call, so code reached from the deletion finds no object here, and
    // a repeated DeleteField does nothing.
    field = 0;
    if (object != 0) CallVirtual(g, object, 0, 1u);
}

// The value of a side's selection word; no word counts as no selection.
uint32_t SideSelection(GuestPtr<UiManager> ui, uint32_t side) {
    // The manager holds the address of the selection word, not its value, so a second load is
    // needed. A null manager or a zero address both give 2, for which CreateMatchObjects builds no
    // side model.
    const uint32_t word = ui ? uint32_t(ui->side_choice[side]) : 0;
    return word != 0 ? Load32(word) : kNoSideSelection;
}

LoadingScreenWorkerPtr Worker() { return TheUiWorker(); }

// Sets both index tables to the identity, entry i holding i, and clears the two busy fields. It
// runs after a match is built and again after one is released, so neither phase inherits a changed
// order.
void ResetSlotTables(TitleAppPtr app) {
    for (uint32_t i = 0; i < kAppSideSlots; ++i) {
        app->slot_index0[i] = int32_t(i);
        app->slot_index1[i] = int32_t(i);
    }
    app->busy0 = 0;
    app->busy1 = 0;
}

// Waits for the worker before destroying it. A match loaded from a file creates no worker queue in
// UpdateAppState, so having no worker is a normal case here.
void EndLoadingDisplay(Guest& g) {
    if (!Worker()) return;
    CallEntryOf<&WaitUiWorker>(g, Worker());
    CallEntryOf<&DestroyUiWorker>(g);
}

// Must run before CreateMatchObjects, so that clips, render resources and match options are in
// place when the objects are constructed. The options text is only read here; the caller still
// owns it afterwards. Sound group 1 belongs to the match, while ReturnToFrontEnd binds group 0 for
// the menus.
void LoadMatchResources(Guest& g, uint32_t options_text) {
    CallEntryOf<&BindSoundGroups>(g, 1u);
    CallEntryOf<&LoadRenderResourceSets>(g);
    CallEntryOf<&LoadFigureClipSets>(g);
    CallEntryOf<&LoadClipFigureClips>(g);
    CallEntryOf<&LoadPresentationClipTable>(g);
    CallEntryOf<&LoadSideFigureClips>(g);
    CallEntryOf<&LoadSharedRenderResources>(g);
    CallEntryOf<&CreateSharedRecordBlock>(g);
    CallEntryOf<&InitMatchOptions>(g, GuestPtr<char>(options_text));
    CallEntryOf<&CreateMatchEventSink>(g);
    CallEntryOf<&BuildMatchTextBlock>(g);
}

// Fills the app's match fields and takes over the options text, which it frees. Where an
// allocation fails, the field gets 0 and construction goes on with the next object.
void CreateMatchObjects(Guest& g, TitleAppPtr app, uint32_t options_text) {
    const float placement_a = LoadF32(kOverlayPlacementA);
    const float placement_b = LoadF32(kOverlayPlacementB);
    app->overlay_element = Build<&ConstructOverlayObject>(g, kPresentationElementSize, 0, 0, placement_a,
                                                          placement_a, placement_a, placement_b, 0u);
    for (uint32_t i = 0; i < kAppSlotCount; ++i)
        app->player_slots[i] = Build<&ConstructPlayerSlot>(g, kPlayerSlotBlockSize, int32_t(i));
    app->state_element = Build<&ConstructPresentationStateObject>(g, kPresentationElementSize);
    app->figure_group_element = Build<&ConstructFigureGroupObject>(g, kPresentationElementSize);
    app->render_only_element = Build<&ConstructRenderOnlyObject>(g, kPresentationElementSize);
    app->side_figure_element[0] = Build<&ConstructSideFigureObject>(g, kPresentationElementSize, 0);
    app->side_figure_element[1] = Build<&ConstructSideFigureObject>(g, kPresentationElementSize, 1);
    app->match_session = Build<&ConstructMatchSession>(g, kMatchSessionBlockSize);
    app->match = Build<&InitMatch>(g, kMatchBlockSize, 0);

    GuestPtr<UiManager> ui = GetUiManager(g);
    // Side 1's last argument is 1 only when both sides chose the same value: selections 0 and 0
    // pass 1, selections 0 and 1 pass 0. If side 0 has no selection, s0 is 2 and cannot equal an
    // s1 that got past its own test.
    const uint32_t s0 = SideSelection(ui, 0);
    if (s0 != kNoSideSelection)
        app->side_model_element[0] =
            Build<&ConstructSideModelObject>(g, kPresentationElementSize, 0, int32_t(s0), 0u);
    const uint32_t s1 = SideSelection(ui, 1);
    if (s1 != kNoSideSelection)
        app->side_model_element[1] =
            Build<&ConstructSideModelObject>(g, kPresentationElementSize, 1, int32_t(s1), s1 == s0 ? 1u : 0u);

    // InitMatchOptions has already read the text in LoadMatchResources. This is the release on the
    // full path; when a quit stops UpdateAppState earlier, that function frees the text itself.
    FreeTracked(g, options_text);
    app->score_element = Build<&ConstructScoreObject>(g, kPresentationElementSize);
    app->clip_figure_element = Build<&ConstructClipFigureObject>(g, kClipFigureObjectSize);
    app->input_log = Build<&ConstructMatchInputLog>(g, kMatchInputLogBlockSize);
}

}  // namespace

void UpdateAppState(Guest& g, TitleAppPtr app) {
    TERN_LOG_INFO("app", "loading the match");
    SetQuietResourceLookup(g, 1);
    // Two guest words for out parameters: the options text's address at offset 0 and the loaded
    // file's size at offset 4. The menu path fills only the first.
    StackBuffer words(g, 8);
    const GuestPtr<be<uint32_t>> text_word(words.address());
    const GuestPtr<be<uint32_t>> size_word(words.address() + 4);

    // Both branches leave the options text in text_word. The menu branch also drops the front
    // end's resources and starts the loading worker; the file branch leaves the UI alone.
    if (app->match_from_file == 0) {
        CallEntryOf<&WriteMatchOptionsText>(g, app.address(), text_word);
        CallEntryOf<&ResetUiLayer>(g, kFontSlot);
        CallEntryOf<&CreateUiWorkerQueue>(g, GuestPtr<char>(kMatchLoadingDefinition));
        CallEntryOf<&UnbindSoundGroups>(g, 0u);
        // Group 0, the menus' sounds, is unbound just above because the purge releases sound
        // resources.
        CallEntryOf<&PurgeResourceRegistry>(g, 0u);
        CallEntryOf<&SyncUiEntryList>(g, GetUiManager(g));
        CallEntryOf<&NotifyUiLayer>(g, 0u, 1u, 1u);
        CallEntryOf<&StartUiWorkerThread>(g, Worker());
    } else {
        // Loaded with a terminator: the options reader takes it as text.
        const int32_t result =
            CallEntryOf<&LoadFile>(g, GuestPtr<char>(Load32(kOptionsFilePathWord)), size_word, text_word, 1u,
                                   GuestPtr<TitleHeap>(0u), GuestPtr<uint8_t>(0u), 1u, 0u);
        // Only 1 counts as loaded. No worker was created on this branch, so there is no loading
        // display to end before returning.
        if (result != 1) {
            AssertMsgValue(g, 0, kOptionsFileMissingMessage, result);
            SetQuietResourceLookup(g, 0);
            return;
        }
    }

    CallEntryOf<&PreloadResourceList>(g, Worker(), GuestPtr<char>(kMatchLoadingSequence));
    // A quit is noticed before any match resource or object exists, so the text is the only
    // allocation from this function to give back.
    if (IsQuitRequested(g) != 0) {
        FreeTracked(g, *text_word);
        return;
    }

    const uint32_t options_text = *text_word;
    LoadMatchResources(g, options_text);
    CreateMatchObjects(g, app, options_text);

    ResetSlotTables(app);
    SetQuietResourceLookup(g, 0);

    OnlineManagerPtr om(GetOnlineManager(g));
    // Without a manager the session is null, and the test below then skips the virtual call on om.
    const SessionBasePtr session(om ? uint32_t(om->session) : 0u);
    if (session && SessionIsStatsOnly(g, session) == 0)
        CallVirtual(g, om.address(), kReportMatchFinishedSlot);

    EndLoadingDisplay(g);
    TERN_LOG_INFO("app", "match loaded");
}
TITLE_FUNCTION(0x820ceab8, UpdateAppState);

// Expects the objects that UpdateAppState built. The running mode is stored before the slots are
// refreshed and the match restarted; ShutdownAppObjects later reads it to decide whether a match
// must be released.
void BeginAppMatch(Guest& g, TitleAppPtr app) {
    if (app->match_from_file == 0) {
        CallEntryOf<&LoadFrontEndScenes>(g, GetUiManager(g).address(), kInMatchScenes);
        CallEntryOf<&ResetUiLayer>(g, kFontSlot);
    }
    StoreShared(app->mode, int32_t(kAppMatchRunning));
    RefreshUserSlots(g, app);
    RestartAppMatch(g);
}
TITLE_FUNCTION_SYNTHETIC(BeginAppMatch);

// The statistics come first because the release deletes the match objects. Both early returns
// leave the app's mode as it was.
void ReturnToFrontEnd(Guest& g, TitleAppPtr app) {
    WriteMatchStats(g, app);
    ReleaseAppObjects(g, app);
    if (app->match_from_file != 0) return;
    // At the title's end nothing is created again.
    if (IsQuitRequested(g) != 0) return;

    OnlineManagerPtr om(GetOnlineManager(g));
    // Lobby readiness is announced only in manager state 7 and only by the session's host; any
    // other peer goes straight on to reload the menus.
    if (om && int32_t(uint32_t(om->state)) == kSessionPlayingState) {
        const SessionBasePtr session(uint32_t(om->session));
        if (session && SessionIsHost(g, session) != 0) CallVirtual(g, om.address(), kAnnounceLobbyReadySlot);
    }

    GuestPtr<UiManager> ui = GetUiManager(g);
    CallEntryOf<&NotifyUiLayer>(g, 0u, 1u, 0u);
    CallEntryOf<&ResetUiLayer>(g, kFontSlot);
    // The GPU commands are flushed while the device is held, ahead of the purge, so that queued
    // work does not outlast the resources being released.
    CallEntryOf<&GfxAcquireDevice>(g);
    CallEntryOf<&FlushGpuCommands>(g);
    CallEntryOf<&GfxReleaseDevice>(g);
    CallEntryOf<&CreateUiWorkerQueue>(g, GuestPtr<char>(kFrontEndLoadingDefinition));
    CallEntryOf<&UnbindSoundGroups>(g, 1u);
    // The purge releases sound resources: nothing may still play them.
    CallEntryOf<&StopAllSounds>(g, 0u);
    CallEntryOf<&PurgeResourceRegistry>(g, 0u);
    CallEntryOf<&StartUiWorkerThread>(g, Worker());
    CallEntryOf<&PreloadResourceList>(g, Worker(), GuestPtr<char>(kFrontEndLoadingSequence));
    CallEntryOf<&BindSoundGroups>(g, 0u);
    // Waiting and destroying are kept apart here, unlike in EndLoadingDisplay: the preload has to
    // finish before the menu scenes load, but the worker remains until they are in place.
    if (Worker()) CallEntryOf<&WaitUiWorker>(g, Worker());
    CallEntryOf<&NotifyUiLayer>(g, 0u, 1u, 0u);
    CallEntryOf<&LoadFrontEndScenes>(g, ui.address(), kMenuScenes);
    if (Worker()) CallEntryOf<&DestroyUiWorker>(g);
    CallEntryOf<&ResetUiLayer>(g, kFontSlot);

    // Stored once the menus are loaded. From then on ShutdownAppObjects sees no match to release.
    StoreShared(app->mode, int32_t(kAppFrontEnd));
    RefreshUserSlots(g, app);
}
TITLE_FUNCTION_SYNTHETIC(ReturnToFrontEnd);

// Works on the UI manager alone and does nothing without one. ReleaseAppObjects calls it after the
// match objects are gone; the reselection must follow the release of the entries, or it would be
// undone.
void ResetAppFrontEnd(Guest& g, TitleAppPtr) {
    if (GuestPtr<UiManager> ui = GetUiManager(g)) {
        ui->pending_roster[0] = 0;
        ui->pending_roster[1] = 0;
        CallEntryOf<&ReleaseFrontEndEntries>(g, ui);
        if (ui->versus_flag != 0 && ui->entry_pending != 0) CallEntryOf<&SelectFrontEndEntry>(g, ui);
    }
}
TITLE_FUNCTION_SYNTHETIC(ResetAppFrontEnd);

void ReleaseAppObjects(Guest& g, TitleAppPtr app) {
    // The match goes, and with it the leave to open its pause: the front end
    // has no match to pause.
    if (GuestPtr<UiManager> ui = GetUiManager(g)) OverlaySceneByte(ui).store(0);
    // The match and the input log are each released by their own function and then freed with
    // FreeTracked, whereas the objects further down are deleted through virtual slot 0. Here too
    // the field is cleared first.
    if (const uint32_t match = app->match; match != 0) {
        app->match = 0;
        CallEntryOf<&ReleaseMatchBuffers>(g, GuestPtr<Match>(match));
        FreeTracked(g, match);
    }
    if (const uint32_t log = app->input_log; log != 0) {
        app->input_log = 0;
        CallEntryOf<&DestroyMatchInputLog>(g, log);
        FreeTracked(g, log);
    }
    // Undoes the sink and record block made in LoadMatchResources, in reverse order of creation.
    CallEntryOf<&DestroyMatchEventSink>(g);
    CallEntryOf<&DestroySharedRecordBlock>(g);

    DeleteField(g, app->side_figure_element[0]);
    DeleteField(g, app->side_figure_element[1]);
    DeleteField(g, app->overlay_element);
    for (uint32_t i = 0; i < kAppSlotCount; ++i) DeleteField(g, app->player_slots[i]);
    DeleteField(g, app->match_session);
    DeleteField(g, app->render_only_element);
    DeleteField(g, app->state_element);
    DeleteField(g, app->figure_group_element);
    DeleteField(g, app->score_element);
    DeleteField(g, app->clip_figure_element);
    DeleteField(g, app->side_model_element[0]);
    DeleteField(g, app->side_model_element[1]);

    ResetSlotTables(app);

    ResetAppFrontEnd(g, app);

    // The clips go last, after the figure and presentation objects have been deleted, so none of
    // those objects outlives the clip data loaded for it.
    CallEntryOf<&ClearMatchPresentation>(g);
    CallEntryOf<&FreePresentationClipTable>(g);
    CallEntryOf<&ReleaseClipFigureClips>(g);
    CallEntryOf<&ReleaseFigureClipSets>(g);
    CallEntryOf<&ReleaseSideFigureClips>(g);
}
TITLE_FUNCTION_SYNTHETIC(ReleaseAppObjects);

void ShutdownAppObjects(Guest& g, TitleAppPtr app) {
    DeleteField(g, app->front_end);
    const int32_t mode = app->mode;
    // In either of these modes a match still exists. With a quit under way, ReturnToFrontEnd stops
    // after the release and loads no menus. The app object is deleted only after that.
    if (mode == kAppMatchRunning || mode == kAppMatchGated) ReturnToFrontEnd(g, app);
    DeleteField(g, app->app_object);
    CallEntryOf<&ReleasePresentationControllerList>(g);
}
TITLE_FUNCTION_SYNTHETIC(ShutdownAppObjects);

}  // namespace title
