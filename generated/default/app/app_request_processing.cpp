// Handling the queued application requests (ProcessAppRequests, app_requests.h).

#include <atomic>
#include <cstring>
#include <string>

#include "generated/default/app/achievements.h"
#include "generated/default/app/app_requests.h"
#include "generated/default/app/app_requests_data.h"
#include "generated/default/app/entry_call.h"
#include "generated/default/app/request_list.h"
#include "generated/default/app/title_app_data.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/match/match_record.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/ui/side_rosters.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_tree_walks.h"
#include "generated/default/users/title_lock.h"
#include "generated/default/users/user_manager.h"
#include "runtime/memory/guest_text.h"

namespace title {

namespace {

using namespace app_requests_data;
using RequestPtr = GuestPtr<AppRequestRecord>;

// Empties the application's request queue in one pass. ProcessAppRequests holds the request lock,
// sends each record through HandleRequest, which picks a handler by kind, and only then frees the
// records and clears the list. Kinds 0, 2, 3 and 4 also run the callbacks registered in handler
// lists 0 to 3 through CallHandlers. The visible results are scenes, either shown by name with
// ShowRequestScene or opened from a scene file into a UI manager slot and then navigated to under
// the front-end lock. The online manager and the UI manager may both be null, and the handlers
// skip the work that needs a missing one.
constexpr int32_t kRequestUserCount = 4;
constexpr uint32_t kRequestAllUsers = 0xFF;
// The one member count that enters a match without the member scene; HandleFlow treats 1 or 3
// members alike as a mismatch.
constexpr uint32_t kSessionPairSize = 2;
constexpr uint32_t kSessionFont = 3;
constexpr int32_t kRankAchievement = 12;
constexpr int32_t kRankCountFloor = 3;
constexpr uint32_t kSceneCount = 6;
// Flow transitions the processor acts on besides calling the handlers.
constexpr uint32_t kFlowMatchEndFrom = 8, kFlowMatchEndTo = 9;
constexpr uint32_t kFlowSelectionFrom = 3, kFlowSelectionTo = 4;
constexpr uint32_t kFlowMatchStartFrom = 6, kFlowMatchStartTo = 7;
// Scene-handle slots of the UI manager the requests read.
constexpr uint32_t kRootSceneSlot = 0;
constexpr uint32_t kMessageSceneSlot = 4;  // the message scene opens into it
constexpr uint32_t kSelectionParentSlot = 6;
constexpr uint32_t kSelectionSceneSlot = 16;
// The message scene opens only while the current scene is the one held in one of these slots.
constexpr uint32_t kMessageParentSlots[] = {2, 3, 5};
constexpr uint32_t kMessageTextSize = 150;  // wide characters, terminator included
constexpr uint32_t kMessageWord = 9;

// Handed to the message scene it opens, which keeps it.
struct MessageSceneRecord {
    be<uint16_t> text[kMessageTextSize];
    be<uint32_t> word;  // kMessageWord
};
// 150 two-byte characters fill bytes 0 to 299, so the word starts at 300 with no padding and the
// record ends at 304.
static_assert(sizeof(MessageSceneRecord) == 304 && offsetof(MessageSceneRecord, word) == 300);

// The mode word and request bytes are shared with the main thread without a lock.
int32_t RequestAppMode(TitleAppPtr app) {
    // The word is stored big-endian, so it is loaded whole and then swapped to host order. Relaxed
    // order prevents a torn value but says nothing about other memory the main thread writes.
    return int32_t(ByteSwap(std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(GuestToHost(
                                                          app.address() + offsetof(TitleApp, mode))))
                                .load(std::memory_order_relaxed)));
}
void RaiseMatchStartRequest(TitleAppPtr app) {
    // Sets only the first of the request bytes; a single byte needs no swap.
    std::atomic_ref<uint8_t>(*GuestToHost(app.address() + offsetof(TitleApp, request_bytes)))
        .store(1, std::memory_order_relaxed);
}

uint32_t RequestSceneHandle(GuestPtr<UiManager> ui, uint32_t slot) { return ui->scene_handles[slot]; }
// Gives the address of the slot, not the handle in it, because the scene opener is handed the
// place and callers load the handle from there afterwards. Slot 16 is 64 bytes past the start of
// scene_handles.
uint32_t RequestSceneWord(GuestPtr<UiManager> ui, uint32_t slot) {
    return ui.address() + uint32_t(offsetof(UiManager, scene_handles)) + 4 * slot;
}

void ShowRequestScene(Guest& g, GuestPtr<UiManager> ui, uint32_t scene) {
    CallEntryOf<&ShowTitleScene>(g, ui.address(), scene);
}

// Every record of the list, removed ones included, head to tail. The next
// record is read after the call, so one a callback appends is called too.
template <class... A>
void CallHandlers(Guest& g, TitleAppPtr app, uint32_t list, A... args) {
    uint32_t node = AppHandlerList(app, list)->handlers.head;
    while (node != 0) {
        GuestPtr<EventHandlerRecord> record(uint32_t(GuestPtr<RequestListNode>(node)->value));
        // The context goes after the arguments, so a list 0 callback receives (from, to, context)
        // and a list 1 callback (member, context).
        if (record) CallGuest(g, uint32_t(record->callback), args..., uint32_t(record->context));
        node = GuestPtr<RequestListNode>(node)->next;
    }
}

// Only the pairs 8 to 9, 3 to 4 and 6 to 7 get work of their own; any other pair just reaches the
// list 0 callbacks. Those callbacks run after the match-end scenes but before the selection scene
// opens or the match start is raised.
void HandleFlow(Guest& g, TitleAppPtr app, RequestPtr request, OnlineManagerPtr om, GuestPtr<UiManager> ui) {
    const uint32_t from = request->first;
    const uint32_t to = request->second;
    DebugPrintf(g, kFlowFormat, from, to);
    const SessionBasePtr session(om ? uint32_t(om->session) : 0u);

    if (from == kFlowMatchEndFrom && to == kFlowMatchEndTo && session &&
        RequestAppMode(app) != kAppFrontEnd) {
        const GuestPtr<Match> match(uint32_t(app->match));
        const GuestPtr<PlayState> play_state(match ? uint32_t(match->play_state) : 0u);
        // A missing match or play state counts as a match that is not over, so the remote members
        // are still reported.
        if (!play_state || IsMatchOver(g, play_state) == 0) {
            // The count is read again after every member.
            for (int32_t i = 0; i < CallEntryOf<&SessionCountMembers>(g, session); ++i) {
                const GuestPtr<SessionMember> member(CallEntryOf<&SessionGetMember>(g, session, i));
                // Only remote members lead to a scene; an index that yields no member is passed
                // over without ending the loop.
                if (!member || member->local != 0) continue;
                const bool host = member->is_host != 0;
                DebugPrintf(g, host ? kHostMemberFormat : kGuestMemberFormat);
                if (ui) ShowRequestScene(g, ui, host ? kHostMemberScene : kGuestMemberScene);
            }
        }
    }

    CallHandlers(g, app, 0, from, to);

    if (from == kFlowSelectionFrom && to == kFlowSelectionTo && ui) {
        CallEntryOf<&CopyTwoSelectedRecords>(g, ui);
        const uint32_t scene_word = RequestSceneWord(ui, kSelectionSceneSlot);
        CallEntryOf<&BuildResourcePathAndOpen>(g, kSelectionScenePath, scene_word, 0u);
        // The scene is already open in its slot by now. The lock covers only the navigation and
        // the attach, which are skipped when it could not be taken.
        ScopedFrontEndLock guard(g);
        if (guard.held()) {
            // The new handle is loaded from the slot after the open call; a value read earlier
            // would be whatever the slot held before.
            xui::UiNavigateForward(g, RequestSceneHandle(ui, kSelectionParentSlot), 0, Load32(scene_word),
                                   kRequestAllUsers);
            xui::UiAttachScene(g, Load32(scene_word), kRequestAllUsers, 0);
        }
    }

    if (from == kFlowMatchStartFrom && to == kFlowMatchStartTo) {
        // The count is asked for only when a session exists, so without one the match starts with
        // no scene. With a session of 1 member the UI layer is reset and the member scene shown;
        // with 2 neither happens.
        if (session && CallEntryOf<&SessionCountMembers>(g, session) != int32_t(kSessionPairSize) && ui) {
            CallEntryOf<&ResetUiLayer>(g, kSessionFont);
            ShowRequestScene(g, ui, kGuestMemberScene);
        }
        // The next frame begins the match, whether or not a scene was shown.
        RaiseMatchStartRequest(app);
    }
}

// The localized message, copied as it stands (never a format) and cut to the
// field, in a message scene over the current scene when that is one of the
// three that take messages.
void OpenMessageScene(Guest& g, GuestPtr<UiManager> ui) {
    const uint32_t current = CallEntryOf<&GetCurrentSceneHandle>(g);
    // No current scene is none of them, whichever slots are empty.
    bool takes_messages = false;
    if (current == 0) return;
    for (uint32_t slot : kMessageParentSlots) takes_messages |= current == RequestSceneHandle(ui, slot);
    if (!takes_messages) return;
    // Without memory for the record the message is dropped and no scene opens.
    const uint32_t record = AllocTracked(g, sizeof(MessageSceneRecord));
    if (record == 0) return;
    std::memset(GuestToHost(record), 0, sizeof(MessageSceneRecord));
    const uint32_t text = CallEntryOf<&LookupLocalizedString>(g, ui, kMessageKey);
    // A key with no text gives an empty message, and the scene still opens. Reading stops at 149
    // characters, so a text of 200 loses its last 51 and leaves room for the terminator ahead of
    // the word field.
    const std::u16string wide =
        text ? tern::memory::ReadGuestWide(text, kMessageTextSize - 1) : std::u16string();
    tern::memory::WriteGuestWide(record + offsetof(MessageSceneRecord, text), wide, kMessageTextSize);
    GuestPtr<MessageSceneRecord>(record)->word = kMessageWord;
    const uint32_t scene_word = RequestSceneWord(ui, kMessageSceneSlot);
    CallEntryOf<&BuildResourcePathAndOpen>(g, kMessageScenePath, scene_word, record);
    ScopedFrontEndLock guard(g);
    if (!guard.held()) return;
    xui::UiNavigateForward(g, current, 0, Load32(scene_word), kRequestAllUsers);
    xui::UiAttachScene(g, Load32(scene_word), kRequestAllUsers, 0);
}

void HandleOnline(Guest& g, RequestPtr request, OnlineManagerPtr om, GuestPtr<UiManager> ui) {
    const uint32_t value = request->value;
    DebugPrintf(g, kOnlineRequestFormat, value);
    // Zero never reaches the probe, even when there is no UI to show the message in; any other
    // value needs only the online manager.
    if (value == 0) {
        if (ui) OpenMessageScene(g, ui);
    } else if (om) {
        CallVirtual(g, om.address(), kProbeSearchResultsSlot);
    }
}

void HandleMemberLeaving(Guest& g, TitleAppPtr app, RequestPtr request, OnlineManagerPtr om,
                         GuestPtr<UiManager> ui) {
    const GuestPtr<SessionMember> member(uint32_t(request->member));
    DebugPrintf(g, kMemberLeavingFormat);
    // The callbacks come before the tests below, so they also hear of local members and of
    // requests handled while offline. The member they get is 0 when its copy could not be
    // allocated.
    CallHandlers(g, app, 2, member.address());
    if (!om || om->online == 0 || !member || member->local != 0 || !ui) return;
    // Nothing is shown over the root scene.
    if (CallEntryOf<&GetCurrentSceneHandle>(g) == RequestSceneHandle(ui, kRootSceneSlot)) return;
    if (member->is_host != 0) {
        ShowRequestScene(g, ui, kHostMemberScene);
        return;
    }
    // A departed host is shown in any online state, but another member only matters while playing
    // or ready.
    const uint32_t state = om->state;
    if (state == kOnlinePlaying || state == kOnlineReady) ShowRequestScene(g, ui, kGuestMemberScene);
}

void HandleLocalUser(Guest& g, TitleAppPtr app, OnlineManagerPtr om, GuestPtr<UiManager> ui) {
    DebugPrintf(g, kLocalUserFormat);
    if (!om || !ui) return;
    const int32_t user = om->user_index;
    ui->controller[0] = user;
    // Walk C covers all four users before walk B covers everyone except the local one: with user
    // 2, B gets 0, 1 and 3. An index outside 0 to 3 excludes nobody, so B then gets all four.
    for (int32_t i = 0; i < kRequestUserCount; ++i) CallEntryOf<&WalkUiTreeC>(g, uint8_t(i));
    for (int32_t i = 0; i < kRequestUserCount; ++i)
        if (i != user) CallEntryOf<&WalkUiTreeB>(g, uint8_t(i));
    // The setup comes last, after controller 0 has been assigned and both walks are done, and uses
    // the mode as it is now.
    CallEntryOf<&SelectUiModeSetup>(g, ui.address(), uint32_t(RequestAppMode(app)), uint32_t(user));
}

// The local user whose online id the rank was estimated for earns the
// achievement; with no local user of that id nobody does.
void HandleRank(Guest& g, RequestPtr request) {
    DebugPrintf(g, kRankFormat, int32_t(request->count));
    const uint64_t id = request->online_id;
    int32_t winner = -1;
    StackBuffer xuid(g, 8);
    // A nonzero result means no id was written, so the comparison is skipped and the previous
    // user's id left in the buffer cannot match. If two users share the id, the higher index wins.
    for (int32_t i = 0; i < kRequestUserCount; ++i)
        if (xapi::UserGetXuid(uint32_t(i), xuid.address()) == 0 && Load64(xuid.address()) == id) winner = i;
    if (winner < 0) return;
    // All three must hold: a count of 3 with flag 1 and a nonzero value queues the achievement,
    // while a count of 2 or a flag of 2 does not. The count is compared as signed, so a negative
    // one fails.
    if (int32_t(request->count) >= kRankCountFloor && uint32_t(request->flag_word) == 1 &&
        uint64_t(request->wide_value) != 0)
        CallEntryOf<&QueueUserAchievement>(g, winner, kRankAchievement);
}

void HandleConnectionLost(Guest& g, OnlineManagerPtr om, GuestPtr<UiManager> ui) {
    DebugPrintf(g, kConnectionLostFormat);
    if (!ui) return;
    const int32_t user = om ? int32_t(om->user_index) : -1;
    // The range test comes first, so GetUserState is asked only about users 0 to 3. With no online
    // manager the index is -1, which counts as signed out.
    const bool signed_out = user < 0 || user >= kRequestUserCount || GetUserState(g, user) == 0;
    ShowRequestScene(g, ui, signed_out ? kSignedOutScene : title_app_data::kTitleSceneName);
}

void HandleRequest(Guest& g, TitleAppPtr app, RequestPtr request) {
    // Fetched again for each request, since callbacks run for an earlier one may have changed what
    // is there.
    const OnlineManagerPtr om(CallEntryOf<&GetOnlineManager>(g));
    const GuestPtr<UiManager> ui = GetUiManager(g);
    switch (uint32_t(request->kind)) {
        case kAppRequestFlow:
            HandleFlow(g, app, request, om, ui);
            break;
        case kAppRequestOnline:
            HandleOnline(g, request, om, ui);
            break;
        case kAppRequestMemberAdded:
            DebugPrintf(g, kMemberAddedFormat);
            CallHandlers(g, app, 1, uint32_t(request->member));
            break;
        case kAppRequestMemberLeaving:
            HandleMemberLeaving(g, app, request, om, ui);
            break;
        case kAppRequestMemberValue:
            DebugPrintf(g, kMemberValueFormat);
            CallHandlers(g, app, 3, uint32_t(request->member), uint32_t(request->flag));
            break;
        case kAppRequestLocalUser:
            HandleLocalUser(g, app, om, ui);
            break;
        case kAppRequestRank:
            HandleRank(g, request);
            break;
        case kAppRequestConnectionLost:
            HandleConnectionLost(g, om, ui);
            break;
        case kAppRequestScene:
            // The sign is tested before the unsigned comparison, so -1 and 6 are both ignored
            // while 0 to 5 pick a name from the table.
            if (const int32_t index = request->scene_index; index >= 0 && uint32_t(index) < kSceneCount && ui)
                ShowRequestScene(g, ui, kSceneByIndex[index]);
            break;
        // An unknown kind is ignored here, but its record is still freed at the end of the pass.
        default:
            break;
    }
}

}  // namespace

void ProcessAppRequests(Guest& g, TitleAppPtr app) {
    const uint32_t lock = app->request_lock;
    // Posters take this same lock, so other threads wait until the whole pass is over. A callback
    // that posts takes it again on this thread, which the lock has to allow.
    Lock(g, lock, 1);
    GuestPtr<RequestList> queue = app.At(&TitleApp::requests);
    // The next node is read after the handling, so a request a callback posts
    // (at the tail) is handled in this pass.
    for (uint32_t node = queue->head; node != 0; node = GuestPtr<RequestListNode>(node)->next) {
        const RequestPtr request(uint32_t(GuestPtr<RequestListNode>(node)->value));
        if (request) HandleRequest(g, app, request);
    }
    // Frees the records only. The nodes must outlast this loop because each one supplies the link
    // to the next, so the list is cleared afterwards.
    for (uint32_t node = queue->head; node != 0; node = GuestPtr<RequestListNode>(node)->next)
        FreeTracked(g, GuestPtr<RequestListNode>(node)->value);
    ClearRequestList(g, queue);
    Unlock(g, lock);
}
TITLE_FUNCTION_SYNTHETIC(ProcessAppRequests);

}  // namespace title
