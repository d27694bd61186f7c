/*
 * Builds the guest-memory state that match input code works on, for up to four recorded peers in
 * one process. The constructor publishes a UI manager and an online manager through the title's
 * global pointers, and AddPeer then builds one peer's blocks and leaves that peer current. The
 * globals hold one match and one session at a time, so a test calls MakeCurrent before it runs
 * code for a different peer. The destructor tears down the recorded peers and then clears the
 * globals.
 */
#include "tests/support/match_input_world.h"

#include <cstring>

#include "generated/default/app/app_data.h"
#include "generated/default/app/match_input_log.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/match/match_record.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/online/pointer_queue.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_manager_data.h"

namespace test {

using namespace title;

// Returns the guest address, or 0 when the allocation fails, in which case nothing is cleared.
// Callers lean on the zero fill: the member that is not the host, for example, keeps is_host at 0
// because nobody writes it.
uint32_t MatchInputWorld::Zeroed(uint32_t size) {
    const uint32_t block = AllocTracked(g_, size);
    if (block != 0) std::memset(GuestToHost(block), 0, size);
    return block;
}

MatchInputWorld::MatchInputWorld(Guest& g) : g_(g) {
    pad_table_ = Zeroed(16);
    ui_manager_ = Zeroed(sizeof(UiManager));
    GuestPtr<UiManager>(ui_manager_)->controller[0] = 0;
    GuestPtr<UiManager>(ui_manager_)->controller[1] = 1;
    Store32(ui_data::kUiManagerInstance, ui_manager_);
    online_manager_ = Zeroed(sizeof(OnlineManager));
    Store32(online_data::kOnlineManagerInstance, online_manager_);
}

MatchInputWorld::~MatchInputWorld() {
    for (int32_t i = 0; i < peer_count_; ++i) {
        DestroyMatchInputLog(g_, peers_[i].log);
        ClearPointerQueue(g_,
                          GuestPtr<PointerQueue>(peers_[i].session + offsetof(OnlineSessionBase, members)));
    }
    // The globals go back to 0 so that a later test does not find the addresses of this world's
    // blocks in them.
    Store32(ui_data::kUiManagerInstance, 0);
    Store32(online_data::kOnlineManagerInstance, 0);
    Store32(kTitleApp + app_data::kTitleAppMatch, 0);
}

MatchInputPeer MatchInputWorld::AddPeer(int32_t mode, bool local_first, uint32_t local_word,
                                        uint32_t other_word, bool local_is_host) {
    MatchInputPeer p;
    p.log = Zeroed(match_input_log::kSize);
    p.match = Zeroed(sizeof(Match));
    p.store = Zeroed(sizeof(MatchSnapshotStore));
    GuestPtr<Match>(p.match)->snapshot_store = p.store;
    p.session = Zeroed(sizeof(OnlineSessionBase));
    p.local_member = Zeroed(sizeof(SessionMember));
    p.other_member = Zeroed(sizeof(SessionMember));
    GuestPtr<SessionMember> local(p.local_member), other(p.other_member);
    local->local = 1;
    local->average_ping = int32_t(local_word);
    other->average_ping = int32_t(other_word);
    (local_is_host ? local : other)->is_host = 1;
    GuestPtr<PointerQueue> members(p.session + offsetof(OnlineSessionBase, members));
    // Queue order is the members' order in the session: with local_first false it becomes other,
    // local.
    PushPointerQueue(g_, members, local_first ? p.local_member : p.other_member);
    PushPointerQueue(g_, members, local_first ? p.other_member : p.local_member);
    ConstructMatchInputLog(g_, p.log);
    // Done before the mode and reset calls, so both run with this peer's match and session in the
    // globals.
    MakeCurrent(p);
    SetMatchInputMode(g_, p.log, mode);
    ResetMatchInputLog(g_, p.log);
    // The count is what the destructor walks, so it must match the filled entries of the
    // four-entry table.
    if (peer_count_ < 4) peers_[peer_count_++] = p;
    return p;
}

void MatchInputWorld::MakeCurrent(const MatchInputPeer& peer) {
    Store32(kTitleApp + app_data::kTitleAppMatch, peer.match);
    GuestPtr<OnlineManager>(online_manager_)->session = peer.session;
}

}  // namespace test
