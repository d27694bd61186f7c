// Session search, the quality probe of its results, the walk that joins the
// hosts that answered, invitations accepted in the system's UI, the system
// notifications the manager follows, and the friends list.

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/net_message_layer.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session.h"
#include "generated/default/online/optional_system_ui.h"
#include "generated/default/online/system_notifications.h"
#include "generated/default/sdk/xapi/xapi_event.h"
#include "generated/default/sdk/xapi/xapi_message.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "generated/default/sdk/xapi/xapi_session_search.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/title_data.h"

namespace title {

using namespace online_data;
using namespace online_manager;

namespace {

// Marks an event field as empty. It differs from 0, which StartSessionSearch takes from
// CreateEvent as failure.
constexpr uint32_t kNoSearchEvent = 0xFFFFFFFF;
constexpr uint32_t kGameTypeContext = 0x800A;
constexpr uint32_t kGameModeContext = 0x800B;
constexpr uint32_t kSearchContextCount = 2;
// One bit for each user index 0 to 3; higher bits of a user mask are ignored when users are
// counted.
constexpr uint32_t kSearchUserBits = 0xF;
constexpr uint32_t kSigninInfoFlags = 8;
constexpr uint32_t kSigninInfoOnline = 0x1;

// The results buffer starts with the count, followed by the address of the result array. No buffer
// counts as no results, so index checks against this also cover the null case.
uint32_t SearchResultCount(OnlineManagerPtr m) {
    const uint32_t results = m->search_results;
    return results != 0 ? Load32(results) : 0;
}

// The 60-byte session information that starts search result `index`.
uint32_t SearchResultInfo(OnlineManagerPtr m, uint32_t index) {
    // Does no check of its own: a caller must first have compared `index` with SearchResultCount,
    // which also rules out a null buffer.
    return Load32(uint32_t(m->search_results) + 4) + xapi::kSearchResultSize * index;
}

uint32_t QosEntryCount(OnlineManagerPtr m) {
    const uint32_t qos = m->qos_results;
    return qos != 0 ? Load32(qos) : 0;
}

// Reads the entry unchecked, so `index` must be below QosEntryCount.
bool QosEntryFinished(OnlineManagerPtr m, uint32_t index) {
    const uint32_t entry = uint32_t(m->qos_results) + xapi::kQosResultsHeader + xapi::kQosEntrySize * index;
    return (Load8(entry) & xapi::kQosEntryFinished) != 0;
}

uint32_t CountSearchUsers(uint32_t user_mask) {
    uint32_t users = 0;
    // Each pass clears the lowest set bit. Mask 0x1B is cut to 0xB, then goes 0xA, 0x8, 0, which
    // gives 3 users.
    for (uint32_t bits = user_mask & kSearchUserBits; bits != 0; bits &= bits - 1) ++users;
    return users;
}

// The session info that the current session is created from.
uint32_t SessionInfoOf(OnlineSessionPtr session) {
    return session.address() + uint32_t(offsetof(OnlineSession, session_info));
}

// Makes a new session current in place of the old one; false when it could
// not be allocated (no session is current then).
bool NewCurrentSession(Guest& g, OnlineManagerPtr m, uint32_t ranked) {
    // Slot 0 is the deleting destructor and the 1 makes it free the object as well. The pointer is
    // cleared before the allocation, so a failed one leaves no freed session current.
    if (const uint32_t old = m->session; old != 0) CallVirtual(g, old, 0, 1u);
    m->session = 0u;
    OnlineSessionPtr session(AllocTracked(g, sizeof(OnlineSession)));
    if (!session) return false;
    ConstructOnlineSession(g, session, m->listener);
    m->session = session.address();
    // Has to follow construction, since the base constructor clears the ranked flag.
    SessionSetRanked(g, SessionBaseOf(m), ranked);
    return true;
}

void StartQosProbe(Guest& g, OnlineManagerPtr m) {
    const uint32_t count = std::min(SearchResultCount(m), kQosCandidates);
    // Leaves `qos_pending` untouched, which tells ProbeSearchResults that no probe was started.
    if (count == 0) return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t info = SearchResultInfo(m, i);
        // The three arrays hold addresses inside the search results, not copies, so that buffer
        // must outlive the probe. Within a session info the id comes first, then the host address,
        // then the key. Entry i belongs to search result i, and the later walk uses one index for
        // both.
        m->qos_addresses[i] = info + xapi::kSessionInfoHostAddress;
        m->qos_key_ids[i] = info;
        m->qos_keys[i] = info + xapi::kSessionInfoHostAddress + xapi::kXnAddrSize;
    }
    // Auto-reset and unsignalled at first. UpdateSessionSearch polls it to learn that the probe
    // has ended.
    m->qos_event = xapi::CreateEvent(false, false);
    const int32_t result = xapi::NetDll_XNetQosLookup(
        g, xapi::kNetCallerTitle, count, m.At(&OnlineManager::qos_addresses).address(),
        m.At(&OnlineManager::qos_key_ids).address(), m.At(&OnlineManager::qos_keys).address(), 0, 0, 0,
        kQosProbesPerHost, 0, 0, m->qos_event, m.At(&OnlineManager::qos_results).address());
    AssertMsgValue(g, result == 0, kQosLookupMessage, uint32_t(result));
    m->qos_pending = 1;
}

void MarkOffline(Guest& g, OnlineManagerPtr m) {
    DebugPrintf(g, kLinkLostMessage);
    const uint32_t state = m->state;
    // Requires `online` to be still set, so one outage is told once: if the link drops and a
    // connection change follows, the second call finds `online` at 0 and stays silent.
    if (m->online != 0 && int32_t(state) > 0 && state != kOnlineStatsOnly && m->listener != 0u)
        TellListener(g, m, kListenerConnectionLostSlot);
    m->online = 0;
}

void OnSigninChanged(Guest& g, OnlineManagerPtr m) {
    const int32_t user = m->user_index;
    // Outside 0 to 3 no controller is selected, so there is no profile whose sign-in could matter.
    if (user < 0 || user > 3) return;
    StackBuffer info(g, xapi::kSigninInfoSize);
    std::memset(GuestToHost(info.address()), 0, xapi::kSigninInfoSize);
    const uint32_t result = xapi::UserGetSigninInfo(uint32_t(user), 0, info.address());
    // Gone means nobody is signed in on that controller, or the profile is signed in without being
    // online. Other errors from the query do not count as gone, so they raise no connection-lost
    // call.
    const bool gone = result == xapi::kErrorNoSuchUser ||
                      (result == 0 && (Load32(info.address() + kSigninInfoFlags) & kSigninInfoOnline) == 0);
    const uint32_t state = m->state;
    if (gone && int32_t(state) > 0 && state != kOnlineStatsOnly && m->listener != 0u)
        TellListener(g, m, kListenerConnectionLostSlot);
}

// Any status except kConnectionOnline counts as a loss. Going online refreshes the machine id if
// the title's address is ready; while it is pending, the old id stays and `online` is set all the
// same.
void OnConnectionChanged(Guest& g, OnlineManagerPtr m, uint32_t status) {
    if (status != kConnectionOnline) {
        DebugPrintf(g, kConnectionChangedMessage, status);
        MarkOffline(g, m);
        return;
    }
    DebugPrintf(g, kConnectionOnlineMessage);
    StackBuffer xnaddr(g, xapi::kXnAddrSize);
    std::memset(GuestToHost(xnaddr.address()), 0, xapi::kXnAddrSize);
    // Bounded: this runs on the title's main loop.
    if (ReadTitleNetAddress(g, xnaddr.address()) != xapi::kXnAddrPending)
        xapi::NetDll_XNetXnAddrToMachineId(g, xapi::kNetCallerTitle, xnaddr.address(),
                                           m.At(&OnlineManager::machine_id).address());
    m->online = 1;
}

void OnInvitationAccepted(Guest& g, OnlineManagerPtr m, uint32_t user) {
    // A newer invitation replaces one not yet joined. The field is cleared at once, so the early
    // returns below leave no pointer to freed memory.
    if (const uint32_t old = m->invitation; old != 0) FreeTracked(g, old);
    m->invitation = 0u;
    const uint32_t record = AllocTracked(g, xapi::kInvitationRecordSize);
    if (record == 0) return;
    std::memset(GuestToHost(record), 0, xapi::kInvitationRecordSize);
    const uint32_t read =
        xapi::XMsgInProcessCall(xapi::kXamApp, xapi::kMsgReadAcceptedInvitation, user, record);
    if (read != 0) {
        // Nothing to join: an empty record would send the join nowhere.
        AssertMsgValue(g, 0, kInvitationReadMessage, read);
        FreeTracked(g, record);
        return;
    }
    // From here the manager owns the record, until JoinAcceptedInvitation or the next invitation
    // frees it.
    m->invitation = record;
    StackBuffer words(g, 8);
    const uint32_t converted = words.address();
    const uint32_t local = words.address() + 4;
    // Zeroed so that the comparison below does not read stack leftovers if the conversion writes
    // nothing.
    Store32(converted, 0);
    const uint32_t host_xnaddr = record + xapi::kInvitationSessionInfo + xapi::kSessionInfoHostAddress;
    xapi::NetDll_XNetXnAddrToInAddr(g, xapi::kNetCallerTitle, host_xnaddr, 0, converted);
    NetLayerPtr layer(GetCachedNetTransport(g));
    // Without a transport there is no local address to compare with, so kLocalNetAddress stands in
    // for it.
    Store32(local, layer ? uint32_t(layer->local_address) : kLocalNetAddress);
    // An invitation to the session this machine hosts is kept but not acted on.
    if (IsOtherNetAddress(g, converted, local) == 0) return;
    // Set after the own-session test, so an invitation to this machine's session does not change
    // the selected user. User 2 gives mask 4; the `& 31` keeps the shift defined for larger
    // values.
    m->user_index = int32_t(user);
    m->user_mask = 1u << (user & 31);
    m->invitation_pending = 1;
    // Comes last, when the user and the record that AcceptInvitation checks are both in place.
    TellListener(g, m, kListenerInvitationAcceptedSlot);
}

}  // namespace

// Searches in two requests: the first has no result buffer and learns the size needed, the second
// fills a buffer of that size in the background. Whatever an earlier search left behind is
// released first, and the user is remembered for the sessions JoinSearchResult creates.
void StartSessionSearch(Guest& g, OnlineManagerPtr m, uint32_t user_index, uint32_t user_mask) {
    OnlineManagerLock hold(g, m);
    AssertMsgValue(g, int32_t(uint32_t(m->state)) <= 0, kOnlineRequestStateMessage, kStartSessionSearchSlot,
                   uint32_t(m->state));
    const uint32_t overlapped = m.At(&OnlineManager::search_overlapped).address();
    // A search still running writes into its buffer when it ends: stop it
    // before that buffer goes.
    if (xapi::PollOverlapped(overlapped) == xapi::kErrorIoPending) xapi::XMsgCancelIORequest(overlapped, 1);
    // Cleared after the cancel and before the new event goes in, so the next request starts from
    // an empty overlapped record.
    std::memset(m->search_overlapped, 0, sizeof(m->search_overlapped));
    CloseSearchEvent(g, m->search_event);
    m->search_event = kNoSearchEvent;
    if (const uint32_t old = m->search_results; old != 0) FreeTracked(g, old);
    m->search_results = 0u;

    const uint32_t event = xapi::CreateEvent(false, false);
    if (event == 0) {
        AssertMsgValue(g, 0, kSearchEventMessage);
        return;
    }
    m->search_event = event;
    // Word 3 of an overlapped record is its event handle, which is signalled when the request
    // completes.
    m->search_overlapped[3] = event;

    // Sets the value of the game type context in the shared table: 0 for ranked, 1 for standard
    // matches. It must be written before the requests, which are given the table's address.
    Store32(kSessionSearchContexts + 4, m->ranked != 0 ? 0u : 1u);
    StackBuffer block_buffer(g, xapi::kSearchBlockSize);
    const uint32_t block = block_buffer.address();
    std::memset(GuestToHost(block), 0, xapi::kSearchBlockSize);
    Store32(block + xapi::kSearchQuery, 0);
    Store32(block + xapi::kSearchUser, user_index);
    Store32(block + xapi::kSearchMaxResults, kMaxSearchResults);
    Store32(block + xapi::kSearchUserCount, CountSearchUsers(user_mask));
    Store32(block + xapi::kSearchContextCount, kSearchContextCount);
    Store32(block + xapi::kSearchContexts, kSessionSearchContexts);
    // Passing 0 for the overlapped makes this call answer directly. Insufficient buffer is the
    // expected result here, with the required size written into the block.
    uint32_t answer = xapi::XMsgStartIORequest(xapi::kSessionServiceApp, xapi::kMsgSessionSearch, 0, block,
                                               xapi::kSearchBlockSize);
    const uint32_t size = Load32(block + xapi::kSearchSize);
    AssertMsgValue(g, answer == xapi::kErrorInsufficientBuffer && size != 0, kSearchAnswerMessage, answer,
                   size);
    const uint32_t results = AllocTracked(g, size);
    AssertMsgValue(g, results != 0, kSearchResultsMessage, size);
    if (results == 0) return;
    // Handed to the manager before the second request, so the next search finds the buffer and
    // frees it.
    m->search_results = results;
    Store32(block + xapi::kSearchResults, results);
    answer = xapi::XMsgStartIORequest(xapi::kSessionServiceApp, xapi::kMsgSessionSearch, overlapped, block,
                                      xapi::kSearchBlockSize);
    // Pending is the normal answer; 0 means that the request has already completed.
    AssertMsgValue(g, answer == xapi::kErrorIoPending || answer == 0, kSearchAnswerMessage, answer, size);
    m->user_index = int32_t(user_index);
    m->user_mask = user_mask;
}
TITLE_FUNCTION_SYNTHETIC(StartSessionSearch);

// Replaces the current session with one made from the chosen result. The session info is copied in
// before the create, which works from it, so the new session does not depend on the results
// buffer.
void JoinSearchResult(Guest& g, OnlineManagerPtr m, int32_t index) {
    OnlineManagerLock hold(g, m);
    const uint32_t count = SearchResultCount(m);
    if (index < 0 || uint32_t(index) >= count) {
        AssertMsgValue(g, 0, kSearchIndexMessage, uint32_t(index), count);
        return;
    }
    // Clears what an earlier invitation may have left, since JoinAcceptedInvitation sets this wish
    // for game invites.
    m->own.private_slot_wish = 0;
    if (!NewCurrentSession(g, m, m->ranked)) return;
    OnlineSessionPtr session = CurrentSession(m);
    std::memcpy(GuestToHost(SessionInfoOf(session)), GuestToHost(SearchResultInfo(m, uint32_t(index))),
                xapi::kSessionInfoSize);
    CreateOnlineSession(g, session, uint32_t(int32_t(m->user_index)), m->user_mask, 0, 0);
}
TITLE_FUNCTION_SYNTHETIC(JoinSearchResult);

// Moves to the joining state once a probe is under way; from there UpdateSessionSearch walks the
// results. With no results and no probe pending, the state stays as it was.
void ProbeSearchResults(Guest& g, OnlineManagerPtr m) {
    OnlineManagerLock hold(g, m);
    StartQosProbe(g, m);
    if (m->qos_pending == 0) return;
    m->searching = 1;
    ChangeState(g, m, kOnlineJoining);
}
TITLE_FUNCTION_SYNTHETIC(ProbeSearchResults);

// Records the wish to join and nothing more; JoinAcceptedInvitation does the work and clears the
// request. The user must be the one the invitation selected.
void AcceptInvitation(Guest& g, OnlineManagerPtr m, uint32_t user_index) {
    OnlineManagerLock hold(g, m);
    if (int32_t(user_index) != m->user_index) {
        AssertMsgValue(g, 0, kInvitationUserMessage, user_index, uint32_t(int32_t(m->user_index)));
        return;
    }
    if (m->invitation == 0u) {
        AssertMsgValue(g, 0, kNoInvitationMessage);
        return;
    }
    m->invitation_join_requested = 1;
}
TITLE_FUNCTION_SYNTHETIC(AcceptInvitation);

void ShowFriendsList(Guest& g, OnlineManagerPtr m) {
    const uint32_t user = uint32_t(int32_t(m->user_index));
    // The block's first word picks the call: below 2 the ordinary friends UI, otherwise the
    // optional entry. HandleOnlineNotification refreshes the block.
    if (Load32(m.At(&OnlineManager::system_ui_block).address()) < 2) {
        xapi::XamShowFriendsUI(user);
    } else {
        CallOptionalSystemUiEntryB(g, user, 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(ShowFriendsList);

// Works in two phases, one step per call. While the probe is pending it just polls the event, and
// on completion it resets the walk and returns. Later calls try candidates in result order, one
// join at a time; a `join_stamp` of 0 means that no join is being waited for.
void UpdateSessionSearch(Guest& g, OnlineManagerPtr m) {
    if (m->qos_pending != 0) {
        if (!xapi::TestEvent(m->qos_event)) return;
        m->qos_pending = 0;
        m->candidate = 0;
        m->join_stamp = 0u;
        m->candidate_waiting = 0;
        xapi::CloseEvent(m->qos_event);
        m->qos_event = kNoSearchEvent;
        return;
    }
    const uint32_t now = xapi::TickCount();
    // The unsigned difference stays right when the tick counter wraps: a stamp of 0xFFFFFFF0 and a
    // `now` of 0x10 give 32 ms.
    if (m->join_stamp != 0u && now - uint32_t(m->join_stamp) > kJoinTimeoutMs) {
        m->join_stamp = 0u;
        m->candidate = int32_t(m->candidate) + 1;
        m->candidate_waiting = 0;
    }
    if (m->join_stamp == 0u) {
        const uint32_t candidate = uint32_t(int32_t(m->candidate));
        // Results without a probe entry are passed over, one per call. With 8 entries and 10
        // results, candidates 8 and 9 are skipped, then 10 meets the end test below.
        if (candidate < QosEntryCount(m)) {
            if (QosEntryFinished(m, candidate)) {
                m->candidate_waiting = 0;
                // Starts the join timeout. If the session cannot be allocated the stamp stays, and
                // the walk moves on once kJoinTimeoutMs has passed.
                m->join_stamp = now;
                JoinSearchResult(g, m, int32_t(candidate));
            } else if (m->candidate_waiting == 0) {
                // The first call that finds the entry unfinished just notes the time; later ones
                // measure the wait from there.
                m->candidate_waiting = 1;
                m->candidate_since = now;
            } else if (now - uint32_t(m->candidate_since) > kProbeAnswerTimeoutMs) {
                // A host that never answers would hold the walk for ever.
                m->candidate_waiting = 0;
                m->candidate = int32_t(candidate) + 1;
            }
        } else {
            m->candidate = int32_t(candidate) + 1;
        }
    }
    // Also true at once for an empty result list, as 0 >= 0. The listener is called before the
    // fields are reset, so the idle state written afterwards replaces any state it set.
    if (uint32_t(int32_t(m->candidate)) >= SearchResultCount(m)) {
        TellListener(g, m, kListenerSearchCompleteSlot, 0);
        m->state = uint32_t(kOnlineIdle);
        m->searching = 0;
        m->candidate = -1;
    }
}
TITLE_FUNCTION_SYNTHETIC(UpdateSessionSearch);

void JoinAcceptedInvitation(Guest& g, OnlineManagerPtr m) {
    // The request flag stays set here, so the join is still wanted once the current session is
    // gone.
    if (m->session != 0u) {
        AssertMsgValue(g, 0, kInvitationSessionMessage);
        return;
    }
    const uint32_t record = m->invitation;
    if (record == 0) {
        m->invitation_join_requested = 0;
        return;
    }
    // A game invite asks for a private slot; this has to be read before the record is freed below.
    m->own.private_slot_wish = Load32(record + xapi::kInvitationGameInvite) != 0 ? 1 : 0;
    if (NewCurrentSession(g, m, 0)) {
        OnlineSessionPtr session = CurrentSession(m);
        std::memcpy(GuestToHost(SessionInfoOf(session)), GuestToHost(record + xapi::kInvitationSessionInfo),
                    xapi::kSessionInfoSize);
        CreateOnlineSession(g, session, uint32_t(int32_t(m->user_index)), m->user_mask, 0, 0);
    }
    // Freed whether or not the session could be allocated, so an invitation gets one attempt. By
    // now the session has its own copy of the session info.
    FreeTracked(g, record);
    m->invitation = 0u;
    m->invitation_pending = 0;
    m->invitation_join_requested = 0;
    m->join_stamp = xapi::TickCount();
    // A failed allocation left no session, and the manager then goes idle instead of waiting for a
    // join.
    ChangeState(g, m, m->session != 0u ? kOnlineJoining : kOnlineIdle);
}

// `id` and `parameter` are addresses to read from, not values. A missing parameter reads as 0,
// which the invitation case would take as user 0 and the link case as a lost link.
void HandleOnlineNotification(Guest& g, uint32_t id, uint32_t parameter, uint32_t) {
    OnlineManagerPtr m(Load32(kOnlineManagerInstance));
    if (!m || id == 0) return;
    const uint32_t value = parameter != 0 ? Load32(parameter) : 0;
    switch (Load32(id)) {
        case kNotifyInvitationAccepted: {
            OnlineManagerLock hold(g, m);
            OnInvitationAccepted(g, m, value);
            break;
        }
        case kNotifySigninChanged: {
            OnlineManagerLock hold(g, m);
            OnSigninChanged(g, m);
            break;
        }
        case kNotifyConnectionChanged:
            OnConnectionChanged(g, m, value);
            break;
        case kNotifyLinkStateChanged:
            // A link that comes back is ignored here; `online` is set again by the connection
            // notification.
            if (value == 0) MarkOffline(g, m);
            break;
        case kNotifySystemUiChanged: {
            OnlineManagerLock hold(g, m);
            // Zeroed first, so if the optional entry writes nothing, ShowFriendsList reads 0 and
            // takes the ordinary friends UI.
            std::memset(m->system_ui_block, 0, sizeof(m->system_ui_block));
            CallOptionalSystemUiEntryA(g, m.At(&OnlineManager::system_ui_block).address());
            break;
        }
        default:
            break;
    }
}
TITLE_FUNCTION_SYNTHETIC(HandleOnlineNotification);

void CloseSearchEvent(Guest&, uint32_t event) {
    // Lets StartSessionSearch call this without knowing whether an earlier search left an event.
    if (event != kNoSearchEvent) xapi::CloseEvent(event);
}

namespace {
using data_origin::C;
// The first four entries form two pairs of context id and value, matching kSearchContextCount.
// StartSessionSearch rewrites the game type value at +4 for each search, while the game mode value
// at +12 keeps its 0 in this code.
const TitleDatum kSessionSearchData[] = {
    DatumU32("online: search context: game type", kSessionSearchContexts, kGameTypeContext, C),
    DatumU32("online: search context: game type value", kSessionSearchContexts + 4, 0, C),
    DatumU32("online: search context: game mode", kSessionSearchContexts + 8, kGameModeContext, C),
    DatumU32("online: search context: game mode value", kSessionSearchContexts + 12, 0, C),
    DatumText("online: search event message", kSearchEventMessage,
              "Online: could not create the search event", C),
    DatumText("online: search answer message", kSearchAnswerMessage,
              "Online: session search answered %u (size %u)", C),
    DatumText("online: search results message", kSearchResultsMessage,
              "Online: no room for %u bytes of search results", C),
    DatumText("online: quality probe message", kQosLookupMessage, "Online: quality probe answered %d", C),
    DatumText("online: search index message", kSearchIndexMessage, "Online: search result %d of %u", C),
    DatumText("online: invitation user message", kInvitationUserMessage,
              "Online: invitation for user %u, not user %d", C),
    DatumText("online: no invitation message", kNoInvitationMessage, "Online: no invitation to accept", C),
    DatumText("online: invitation session message", kInvitationSessionMessage,
              "Online: a session exists while joining an invitation", C),
    DatumText("online: invitation read message", kInvitationReadMessage,
              "Online: reading the accepted invitation answered %u", C),
    DatumText("online: connection online message", kConnectionOnlineMessage, "Online: connected\n", C),
    DatumText("online: connection changed message", kConnectionChangedMessage,
              "Online: connection changed (0x%08x)\n", C),
    DatumText("online: link lost message", kLinkLostMessage, "Online: link lost\n", C),
};
TITLE_DATA_TABLE(kSessionSearchData);
}  // namespace

}  // namespace title
