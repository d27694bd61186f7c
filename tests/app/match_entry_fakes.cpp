/*
 * Replaces the functions that match entry and return call with recorders, so a test can compare
 * the order of calls without loading a real match. Each recorder notes a short text, and those
 * that produce something also hand back just enough guest memory for the calling code to carry on.
 * EntryScript is the shared state: a test sets the file result and size in it before the run, and
 * reads from it afterwards what the match options saw. InstallMatchEntryFakes ties each real
 * function to its recorder and has to run before the code under test.
 */
#include "tests/app/match_entry_fakes.h"

#include <cstring>
#include <string>

#include "generated/default/app/match_event_sink.h"
#include "generated/default/app/match_input_log.h"
#include "generated/default/app/match_options_text.h"
#include "generated/default/app/player_slot_construct.h"
#include "generated/default/app/animated_presentation_controller.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/app/title_audio.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/file_load.h"
#include "generated/default/gfx/gpu_flush.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/match/match_options.h"
#include "generated/default/match/match_restart.h"
#include "generated/default/match/match_setup.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/match_presentation_restart.h"
#include "generated/default/presentation/feed_setters.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/presentation/controller_base.h"
#include "generated/default/presentation/feed_guard.h"
#include "generated/default/render/match_team_resources.h"
#include "generated/default/render/render_resource_sets.h"
#include "generated/default/render/camera_registration.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/scenes/presentation_objects.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/ui/loading_screen_worker.h"
#include "generated/default/ui/roster_images.h"
#include "generated/default/ui/side_rosters.h"
#include "generated/default/users/game_pad.h"
#include "generated/default/users/quiet_resource_lookup.h"
#include "generated/default/users/resource_registry.h"
#include "generated/default/users/sound_streams.h"

namespace app_test {

// One script serves the whole process. Nothing here resets it, so values set or recorded by one
// test stay until they are assigned again.
MatchEntryScript& EntryScript() {
    static MatchEntryScript script;
    return script;
}

namespace {

using namespace title;

uint32_t EntryMarkElement(uint32_t block) {
    Store32(block, presentation_objects::kBaseVtable);
    return block;
}

// The note is a template argument because a plain function pointer can carry no state. Each text
// thus gives a separate function that can replace one constructor.
template <CallName N>
uint32_t EntryFakeElement(Guest&, uint32_t block) {
    Note(N.text);
    return EntryMarkElement(block);
}
// The four floats are cut to whole numbers and joined without spaces. Code 3, value 1 and floats
// 1, 0, 0.5, 1 give "overlay 3 1 1001", so fractions do not show in the log.
uint32_t EntryFakeOverlay(Guest&, uint32_t block, int32_t code, int32_t value, float a0, float a1, float b0,
                          float b1) {
    Note("overlay " + std::to_string(code) + " " + std::to_string(value) + " " + std::to_string(int(a0)) +
         std::to_string(int(a1)) + std::to_string(int(b0)) + std::to_string(int(b1)));
    return EntryMarkElement(block);
}
uint32_t EntryFakeSideFigure(Guest&, uint32_t block, int32_t variant) {
    Note("side figure " + std::to_string(variant));
    return EntryMarkElement(block);
}
// All three arguments go into the note, so the log tells apart models that differ only in side,
// selection or the last flag.
uint32_t EntryFakeSideModel(Guest&, uint32_t block, int32_t side, int32_t selection, uint32_t same) {
    Note("side model " + std::to_string(side) + " " + std::to_string(selection) + " " + std::to_string(same));
    return EntryMarkElement(block);
}
// Notes slot 0 alone, so building a whole row of slots adds one line to the log. Every slot still
// gets its vtable.
void EntryFakePlayerSlot(Guest&, uint32_t block, int32_t index) {
    if (index == 0) Note("player slots");
    EntryMarkElement(block);
}
// Returns the block without marking it, unlike the element constructors, so its first word keeps
// whatever the caller had there.
uint32_t EntryFakeInitMatch(Guest&, uint32_t block, int32_t) {
    Note("match");
    return block;
}
void EntryFakeWriteOptions(Guest& g, uint32_t, GuestPtr<be<uint32_t>> out) {
    Note("write options");
    // Eight bytes hold "opts" and its terminator. The block is handed over through out and is not
    // freed here, so releasing it is up to the calling code.
    const uint32_t text = AllocTracked(g, 8);
    std::strcpy(GuestPtr<char>(text).get(), "opts");
    *out = text;
}
int32_t EntryFakeLoadFile(Guest& g, GuestPtr<char>, GuestPtr<be<uint32_t>> size, GuestPtr<be<uint32_t>> data,
                          uint32_t add_terminator) {
    Note("load options");
    MatchEntryScript& script = EntryScript();
    // Any result other than 1 is returned as it is, with size and data left unwritten, which lets
    // a test play a failed load.
    if (script.load_result != 1) return script.load_result;
    // A file's bytes, with the terminator the loader adds when asked to.
    const uint32_t text = AllocTracked(g, script.options_size + (add_terminator ? 1 : 0) + 16);
    // The filler runs 16 bytes past the file's size, so text without a terminator does not happen
    // to end at the right place. With size 5 and a terminator, the block has 22 bytes, of which 21
    // are filled.
    std::memset(GuestPtr<char>(text).get(), 'k', script.options_size + 16);
    // Has to follow the fill, which would overwrite it. With size 5 the zero lands at index 5, so
    // strlen gives 5, the same number reported as the size, which leaves the terminator out.
    if (add_terminator) Store8(text + script.options_size, 0);
    *data = text;
    *size = script.options_size;
    return 1;
}
void EntryFakeMatchOptions(Guest& g, GuestPtr<char> text) {
    Note("match options");
    // Sampled during the call, because the byte may have changed again by the time the test looks.
    EntryScript().quiet_at_options = QuietResourceLookup(g);
    // A null text is recorded as -1, which keeps it distinct from an empty text of length 0.
    EntryScript().options_length = text ? int32_t(std::strlen(text.get())) : -1;
}
// Allocates a worker if the global pointer is empty, and otherwise keeps the present one, so a
// second loading display does not replace and lose the first block. The name goes into the note,
// so it must not be null.
void EntryFakeCreateQueue(Guest& g, GuestPtr<char> name) {
    Note(std::string("loading display ") + name.get());
    if (Load32(kUiWorkerPointer) == 0)
        Store32(kUiWorkerPointer, AllocTracked(g, sizeof(LoadingScreenWorker)));
}
// The counterpart of EntryFakeCreateQueue. The pointer is read for the free before it is cleared,
// and clearing it lets a later queue allocate a new worker.
void EntryFakeDestroyWorker(Guest& g) {
    Note("destroy worker");
    FreeTracked(g, Load32(kUiWorkerPointer));
    Store32(kUiWorkerPointer, 0);
}
// Notes the last argument alone; the other two do not show in the log.
void EntryFakeUnregister(Guest&, uint32_t, uint32_t, uint32_t flag) {
    Note("unregister " + std::to_string(flag));
}
// These three note the call and leave the block untouched, so any memory behind it stays with the
// code that allocated it.
void EntryFakeReleaseLog(Guest&, uint32_t) { Note("destroy input log"); }
void EntryFakeReleaseMatch(Guest&, uint32_t) { Note("release match"); }
void EntryFakeInputLog(Guest&, uint32_t) { Note("input log"); }

}  // namespace

// Each line names the real function first and its replacement second, and the two must have
// matching signatures. The texts are what a test sees in the log, so changing one here means
// changing the expected logs as well.
void InstallMatchEntryFakes(EntryFakes& f) {
    f.Replace<&WriteMatchOptionsText, &EntryFakeWriteOptions>();
    f.Replace<&LoadFile, &EntryFakeLoadFile>();
    f.Replace<&ResetUiLayer, &NoteCallWord<"font">>();
    f.Replace<&CreateUiWorkerQueue, &EntryFakeCreateQueue>();
    f.Replace<&UnbindSoundGroups, &NoteCallWord<"unbind">>();
    f.Replace<&BindSoundGroups, &NoteCallWord<"bind">>();
    f.Replace<&PurgeResourceRegistry, &NoteCallWord<"purge">>();
    f.Replace<&SyncUiEntryList, &NoteCall<"sync entries">>();
    // Logged as "unregister" with its flag, not under the function's own name.
    f.Replace<&NotifyUiLayer, &EntryFakeUnregister>();
    f.Replace<&StartUiWorkerThread, &NoteCall<"start worker thread">>();
    f.Replace<&PreloadResourceList, &NoteCallObjectText<"sequence">>();
    f.Replace<&WaitUiWorker, &NoteCall<"wait worker">>();
    f.Replace<&DestroyUiWorker, &EntryFakeDestroyWorker>();
    f.Replace<&LoadRenderResourceSets, &NoteCall<"render sets">>();
    f.Replace<&LoadFigureClipSets, &NoteCall<"figure clips">>();
    f.Replace<&LoadClipFigureClips, &NoteCall<"clip figure clips">>();
    f.Replace<&LoadPresentationClipTable, &NoteCall<"clip table">>();
    f.Replace<&LoadSideFigureClips, &NoteCall<"side figure clips">>();
    f.Replace<&LoadSharedRenderResources, &NoteCall<"render resources">>();
    f.Replace<&CreateSharedRecordBlock, &NoteCall<"shared records">>();
    // Does more than note: it records the quiet-lookup byte and the text length in the script.
    f.Replace<&InitMatchOptions, &EntryFakeMatchOptions>();
    f.Replace<&CreateMatchEventSink, &NoteCall<"event sink">>();
    f.Replace<&BuildMatchTextBlock, &NoteCall<"text block">>();
    f.Replace<&ConstructOverlayObject, &EntryFakeOverlay>();
    f.Replace<&ConstructPlayerSlot, &EntryFakePlayerSlot>();
    f.Replace<&ConstructPresentationStateObject, &EntryFakeElement<"state">>();
    f.Replace<&ConstructFigureGroupObject, &EntryFakeElement<"figure group">>();
    f.Replace<&ConstructRenderOnlyObject, &EntryFakeElement<"render only">>();
    f.Replace<&ConstructSideFigureObject, &EntryFakeSideFigure>();
    f.Replace<&ConstructMatchSession, &EntryFakeElement<"match session">>();
    // Kept apart from the element constructors because it must not write a vtable into the match.
    f.Replace<&InitMatch, &EntryFakeInitMatch>();
    f.Replace<&ConstructSideModelObject, &EntryFakeSideModel>();
    f.Replace<&ConstructScoreObject, &EntryFakeElement<"score">>();
    f.Replace<&ConstructClipFigureObject, &EntryFakeElement<"clip figure">>();
    f.Replace<&ConstructMatchInputLog, &EntryFakeInputLog>();
    f.Replace<&LoadFrontEndScenes, &NoteCallObjectWord<"scenes">>();
    f.Replace<&RestartMatchPresentation, &NoteCall<"restart presentation">>();
    f.Replace<&RestartMatch, &NoteCall<"restart match">>();
    f.Replace<&ResetMatchInputLog, &NoteCall<"reset input log">>();
    f.Replace<&ReleaseMatchBuffers, &EntryFakeReleaseMatch>();
    f.Replace<&DestroyMatchInputLog, &EntryFakeReleaseLog>();
    f.Replace<&DestroyMatchEventSink, &NoteCall<"destroy event sink">>();
    f.Replace<&DestroySharedRecordBlock, &NoteCall<"destroy shared records">>();
    f.Replace<&ReleaseFrontEndEntries, &NoteCall<"release entries">>();
    f.Replace<&SelectFrontEndEntry, &NoteCall<"select entry">>();
    f.Replace<&ClearMatchPresentation, &NoteCall<"release overlays">>();
    f.Replace<&FreePresentationClipTable, &NoteCall<"free clip table">>();
    f.Replace<&ReleaseClipFigureClips, &NoteCall<"free clip figure clips">>();
    f.Replace<&ReleaseFigureClipSets, &NoteCall<"free figure clips">>();
    f.Replace<&ReleaseSideFigureClips, &NoteCall<"free side figure clips">>();
    // Acquire, flush and release have separate notes, so the log shows whether the flush came
    // while the device was held.
    f.Replace<&GfxAcquireDevice, &NoteCall<"acquire device">>();
    f.Replace<&FlushGpuCommands, &NoteCall<"flush">>();
    f.Replace<&GfxReleaseDevice, &NoteCall<"release device">>();
    f.Replace<&StopAllSounds, &NoteCall<"stop sounds">>();
    // This text differs from "start worker thread", used for the UI worker above, so the log keeps
    // the two starts apart.
    f.Replace<&StartWorker, &NoteCall<"start online worker">>();
    f.Replace<&CreatePresentationControllerList, &NoteCall<"controller list">>();
    f.Replace<&ReleasePresentationControllerList, &NoteCall<"release controller list">>();
    f.Replace<&LookUpCueBanks, &NoteCall<"cue banks">>();
    f.Replace<&ReadTextTableSwitch, &NoteCall<"text switch">>();
    f.Replace<&SetMatchInputMode, &NoteCallObjectWord<"input mode">>();
}

}  // namespace app_test
