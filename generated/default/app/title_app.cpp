/*
 * Builds, starts, restarts and tears down the title's application object, and keeps its four
 * callback lists. ConstructTitleApp has to run first: it empties the lists and creates the request
 * lock that the handler functions take. InitAppObject then leads either to the front end or
 * straight into a match, and stores the mode word to suit. Handler changes and purges hold the
 * request lock, because the render thread walks the same lists.
 */
#include "generated/default/app/title_app.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/entry_call.h"
#include "generated/default/app/match_entry.h"
#include "generated/default/app/match_input_log.h"
#include "generated/default/app/title_app_data.h"
#include "generated/default/app/title_startup.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/system_services.h"
#include "generated/default/match/match_restart.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/presentation/controller_base.h"
#include "generated/default/presentation/feed_guard.h"
#include "generated/default/presentation/match_presentation_restart.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/scenes/front_end_start.h"
#include "generated/default/ui/front_end_callbacks.h"
#include "generated/default/users/game_pad.h"
#include "generated/default/users/title_lock.h"
#include "runtime/logging/logging.h"
#include "runtime/memory/guest_text.h"

namespace title {

namespace {

using namespace title_app_data;

constexpr uint32_t kPresentationObjectSize = 12;
constexpr uint32_t kFrontEndObjectSize = 12;
constexpr int32_t kDefaultInputMode = 1;

// InitAppObject and DestroyTitleApp have to name the callback by the same guest address, so both
// take it from here.
uint32_t AppUiCallbackEntry() { return GuestAddressOf<&AppUiCallback>(); }

// Puts both sides back to the order 0, 1, 2, 3, 4. For the object at kTitleApp these are the words
// TitleAppStarterWord gives by address: side 1, k = 2 is 0x1c + 4 + 8 = 0x28, which is
// slot_index1[2].
void ResetSlotIndexTables(TitleAppPtr app) {
    for (uint32_t i = 0; i < kAppSideSlots; ++i) {
        app->slot_index0[i] = int32_t(i);
        app->slot_index1[i] = int32_t(i);
    }
    app->busy0 = 0;
    app->busy1 = 0;
}

// Under the request lock: the render thread walks these lists while it serves
// the requests.
void UpdateHandlerList(Guest& g, TitleAppPtr app, uint32_t list, uint32_t remove, uint32_t callback,
                       uint32_t context) {
    // Read once, so that the lock released is the one that was taken.
    const uint32_t lock = app->request_lock;
    Lock(g, lock, 1);
    CallEntryOf<&SetCallbackEntry>(g, AppHandlerList(app, list), remove, callback, context);
    Unlock(g, lock);
}

// The input mode a direct match's command line names: the last of its tokens
// that equals one of the mode names, else the default. The line is copied into
// a bounded, always terminated buffer first, so a long line is cut and nothing
// past the copy is read.
int32_t InputModeFromCommandLine(GuestPtr<char> command_line) {
    std::string copy;
    if (command_line) {
        const char* text = command_line.get();
        copy.assign(text, strnlen(text, kCommandLineCopySize - 1));
    }
    const std::string_view separators(GuestPtr<char>(kArgumentSeparator).get());
    // An index into the mode name table, handed on as it is to SetMatchInputMode. An empty or null
    // command line leaves the default, 1.
    int32_t index = kDefaultInputMode;
    size_t at = 0;
    while (true) {
        at = copy.find_first_not_of(separators, at);
        if (at == std::string::npos) break;
        // With no separator after the last token, find_first_of gives npos, the largest size_t,
        // and min turns that into the end of the copy.
        const size_t end = std::min(copy.find_first_of(separators, at), copy.size());
        const std::string_view token(copy.data() + at, end - at);
        for (uint32_t k = 0; k < kModeNameCount; ++k) {
            const uint32_t name = Load32(kModeNameTable + 4 * k);
            // The token has to equal the whole name, case included; null table entries are passed
            // over.
            if (name != 0 && token == std::string_view(GuestPtr<char>(name).get())) {
                index = int32_t(k);
                // Leaves only the name loop. Later tokens are still read and can replace the
                // result: a line naming entry 2 and then entry 0 gives 0.
                break;
            }
        }
        at = end;
    }
    return index;
}

}  // namespace

// Works on storage the caller provides and sets fields one by one. It does not itself store
// match_from_file, the byte InitAppObject branches on.
void ConstructTitleApp(Guest& g, uint32_t address) {
    TitleAppPtr app(address);
    app->vtable = kTitleAppVtable;
    for (uint32_t list = 0; list < kAppHandlerListCount; ++list) {
        app->handler_lists[list].handlers.head = 0;
        app->handler_lists[list].handlers.tail = 0;
    }
    app->requests.head = 0;
    app->requests.tail = 0;
    app->overlay_element = 0;
    for (uint32_t i = 0; i < kAppSlotCount; ++i) app->player_slots[i] = 0;
    // Clears eleven words by address, +0x60 to +0x88; the + 4 takes in the second side's model
    // element. This relies on the members between the two staying adjacent 4-byte words,
    // app_object and front_end among them.
    for (uint32_t at = offsetof(TitleApp, match_session); at <= offsetof(TitleApp, side_model_element) + 4;
         at += 4)
        Store32(address + at, 0);
    app->match = 0;
    app->word94 = 0;
    app->input_log = 0;
    StoreShared(app->mode, int32_t(kAppFrontEnd));
    RefreshUserSlots(g, app);
    for (uint32_t i = 0; i < kAppRequestByteCount; ++i) app->request_bytes[i] = 0;
    app->input_mode = kNoInputMode;
    // The handler functions, CompactAppHandlerLists and DestroyTitleApp all take this lock, so
    // none of them may run on the object before this point.
    app->request_lock = CreateLock(g);
    ClearRequestList(g, app.At(&TitleApp::requests));
    app->clip_figure_element = 0;
}
TITLE_FUNCTION(0x820d0380, ConstructTitleApp);

void DestroyTitleApp(Guest& g, uint32_t address) {
    TitleAppPtr app(address);
    // A destructor runs with its own class's table in place and leaves the base table behind at
    // the end, so a virtual call made on the way reaches the slots of the class still alive.
    app->vtable = kTitleAppVtable;
    AddSystemEventHandler(g, 1, AppUiCallbackEntry(), 0);
    // The queued requests are ours: nobody serves them after this.
    Lock(g, app->request_lock, 1);
    DestroyOwnedList(g, app.At(&TitleApp::requests));
    Unlock(g, app->request_lock);
    // The test decrements after comparing, so the lists are released in the order 3, 2, 1, 0 and
    // the unsigned counter is not used once it has wrapped.
    for (uint32_t list = kAppHandlerListCount; list-- > 0;)
        CallEntryOf<&ReleaseAppCallbacks>(g, AppHandlerList(app, list));
    app->vtable = kTitleAppBaseVtable;
}
TITLE_FUNCTION(0x820d0470, DestroyTitleApp);

// Bit 0 of `flags` also frees the storage, which suits only an object from the tracked heap, not
// the static one at kTitleApp. After that the address returned must not be followed.
uint32_t DeleteTitleApp(Guest& g, uint32_t app, uint32_t flags) {
    DestroyTitleApp(g, app);
    if (flags & 1) FreeTracked(g, app);
    return app;
}
TITLE_FUNCTION(0x820d0768, DeleteTitleApp);

// Does none of DestroyTitleApp's work: the lists and queued requests are not touched here.
uint32_t DeleteTitleAppBase(Guest& g, uint32_t object, uint32_t flags) {
    Store32(object, kTitleAppBaseVtable);
    if (flags & 1) FreeTracked(g, object);
    return object;
}
TITLE_FUNCTION(0x820cd370, DeleteTitleAppBase);

// Needs a constructed object with match_from_file already decided, as that byte picks the path.
void InitAppObject(Guest& g, TitleAppPtr app, GuestPtr<char> command_line) {
    CallEntryOf<&StartWorker>(g, OnlineManagerPtr(GetOnlineManager(g)), app.address());
    CallEntryOf<&CreatePresentationControllerList>(g);
    CallEntryOf<&LookUpCueBanks>(g);

    // A failed allocation is kept as 0 and start-up goes on without the object.
    const uint32_t object = AllocTracked(g, kPresentationObjectSize);
    if (object != 0) CallEntryOf<&ConstructStatusObject>(g, object);
    app->app_object = object;

    if (app->match_from_file != 0) {
        app->front_end = 0;
        // The match file's objects are expected from this call: match and input_log are tested
        // straight after it.
        UpdateAppState(g, app);
        // A match file that could not be read leaves no match to run: the
        // title goes on in the front end instead of stepping a match that
        // does not exist.
        if (app->match == 0 || app->input_log == 0) {
            TERN_LOG_ERROR("app", "the match file {} could not be loaded; the title starts in the front end",
                           tern::memory::ReadGuestString(Load32(kOptionsFilePathWord), 256));
            app->match_from_file = 0;
            PrepareFrontEndData(g);
        }
    }
    // A second test rather than an else, because a failed load has just cleared the flag and must
    // now take the front end path.
    if (app->match_from_file == 0) {
        ResetSlotIndexTables(app);
        const uint32_t front_end = AllocTracked(g, kFrontEndObjectSize);
        if (front_end != 0) CallEntryOf<&StartFrontEnd>(g, front_end);
        app->front_end = front_end;
        // On both paths the mode is stored after the calls that set up what it stands for.
        StoreShared(app->mode, int32_t(kAppFrontEnd));
    } else {
        BeginAppMatch(g, app);
        CallEntryOf<&ReadTextTableSwitch>(g);
        const int32_t index = InputModeFromCommandLine(command_line);
        CallEntryOf<&SetMatchInputMode>(g, uint32_t(app->input_log), index);
        StoreShared(app->mode, int32_t(kAppMatchRunning));
    }

    RefreshUserSlots(g, app);
    // Comes last, so this registration cannot bring the callback in before the mode and the
    // objects are set.
    AddSystemEventHandler(g, 0, AppUiCallbackEntry(), 0);
}
TITLE_FUNCTION(0x820d0508, InitAppObject);

void CompactAppHandlerLists(Guest& g, TitleAppPtr app) {
    // The render thread walks these lists under the request lock.
    const uint32_t lock = app->request_lock;
    Lock(g, lock, 1);
    for (uint32_t list = 0; list < kAppHandlerListCount; ++list) {
        GuestPtr<EventHandlerList> handlers = AppHandlerList(app, list);
        if (handlers->dirty == 0) continue;
        CallEntryOf<&PurgeInactiveHandlers>(g, handlers.At(&EventHandlerList::handlers));
        // Cleared while the lock is still held: a removal takes the same lock, so it cannot fall
        // between the purge and this store and lose its mark.
        handlers->dirty = 0;
    }
    Unlock(g, lock);
}
TITLE_FUNCTION(0x820d07b8, CompactAppHandlerLists);

// This and the seven functions after it differ only in the list number and in adding or removing.
// A removal passes 0 as context, and the removed record stays until CompactAppHandlerLists purges
// it.
void AddAppHandler0(Guest& g, TitleAppPtr app, uint32_t callback, uint32_t context) {
    UpdateHandlerList(g, app, 0, 0, callback, context);
}
TITLE_FUNCTION(0x820d06a8, AddAppHandler0);
void RemoveAppHandler0(Guest& g, TitleAppPtr app, uint32_t callback) {
    UpdateHandlerList(g, app, 0, 1, callback, 0);
}
TITLE_FUNCTION(0x820d06c0, RemoveAppHandler0);
void AddAppHandler1(Guest& g, TitleAppPtr app, uint32_t callback, uint32_t context) {
    UpdateHandlerList(g, app, 1, 0, callback, context);
}
TITLE_FUNCTION(0x820d06d8, AddAppHandler1);
void RemoveAppHandler1(Guest& g, TitleAppPtr app, uint32_t callback) {
    UpdateHandlerList(g, app, 1, 1, callback, 0);
}
TITLE_FUNCTION(0x820d06f0, RemoveAppHandler1);
void AddAppHandler2(Guest& g, TitleAppPtr app, uint32_t callback, uint32_t context) {
    UpdateHandlerList(g, app, 2, 0, callback, context);
}
TITLE_FUNCTION(0x820d0708, AddAppHandler2);
void RemoveAppHandler2(Guest& g, TitleAppPtr app, uint32_t callback) {
    UpdateHandlerList(g, app, 2, 1, callback, 0);
}
TITLE_FUNCTION(0x820d0720, RemoveAppHandler2);
void AddAppHandler3(Guest& g, TitleAppPtr app, uint32_t callback, uint32_t context) {
    UpdateHandlerList(g, app, 3, 0, callback, context);
}
TITLE_FUNCTION(0x820d0738, AddAppHandler3);
void RemoveAppHandler3(Guest& g, TitleAppPtr app, uint32_t callback) {
    UpdateHandlerList(g, app, 3, 1, callback, 0);
}
TITLE_FUNCTION(0x820d0750, RemoveAppHandler3);

// Works on the static object, not on one passed in. The presentation restarts even when there is
// no match, while the match and the log are each tested on their own.
void RestartAppMatch(Guest& g) {
    if (IsQuitRequested(g) != 0) return;
    TitleAppPtr app = TheTitleApp();
    CallEntryOf<&RestartMatchPresentation>(g);
    if (app->match != 0) CallEntryOf<&RestartMatch>(g, GuestPtr<Match>(uint32_t(app->match)));
    if (app->input_log != 0) CallEntryOf<&ResetMatchInputLog>(g, uint32_t(app->input_log));
}
TITLE_FUNCTION(0x820d0c80, RestartAppMatch);

}  // namespace title
