#pragma once
// An online session over a peer message layer that stands in as the cached
// transport: the platform's session service reset, a millisecond clock the
// test sets, and a listener whose calls are recorded. Helpers build member
// descriptions and read the records queued to an address.

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/online/online_data.h"
#include "generated/default/online/online_session.h"
#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "tests/online/net_layer_fixture.h"

namespace test {

// One call the session made on its listener.
struct ListenerCall {
    uint32_t slot;
    uint32_t argument;  // the member's address, or the reason
    bool operator==(const ListenerCall&) const = default;
};
std::vector<ListenerCall>& SessionListenerCalls();
// Fills a listener's table of 10 slots: slots 4, 5 and 9 record into
// SessionListenerCalls, the others are empty.
void FillSessionListenerTable(uint32_t table);

// A record as queued: its destination, kind and payload bytes.
struct QueuedRecord {
    uint32_t destination;
    uint32_t kind;
    std::vector<uint8_t> payload;
};

class OnlineSessionFixture : public NetLayerFixture {
  protected:
    static constexpr uint64_t kSessionTestStart = 100000;  // ms on the clock at start

    OnlineSessionFixture() {
        title::xapi::ResetSessionService();
        SessionListenerCalls().clear();
        now_ms_ = kSessionTestStart;
        title::xapi::SetPerformanceClock([this] { return now_ms_; }, 1000);
        Store32(title::online_data::kCachedNetTransport, layer().address());
        listener_ = Alloc(16);
        const uint32_t table = Alloc(4 * 10);
        FillSessionListenerTable(table);
        Store32(listener_, table);
        session_ = New<title::OnlineSession>();
        title::ConstructOnlineSession(guest(), session_, listener_);
    }
    ~OnlineSessionFixture() override {
        title::xapi::SetPerformanceClock(nullptr, 0);
        title::xapi::ResetSessionService();
        Store32(title::online_data::kCachedNetTransport, 0);
    }

    title::OnlineSessionPtr session() { return session_; }
    GuestPtr<title::OnlineSessionBase> base() {
        return GuestPtr<title::OnlineSessionBase>(session_.address());
    }
    uint32_t listener() const { return listener_; }
    void AdvanceMs(uint64_t ms) { now_ms_ += ms; }
    uint64_t NowMs() const { return now_ms_; }

    GuestPtr<title::SessionMember> Member(uint64_t xuid, uint32_t peer_address, bool local = false,
                                          bool wishes_private = false, bool is_host = false) {
        auto m = New<title::SessionMember>();
        m->xuid = xuid;
        m->peer_address = peer_address;
        m->local = local ? 1 : 0;
        m->user_index = local ? 0u : 7u;
        m->private_slot_wish = wishes_private ? 1 : 0;
        m->is_host = is_host ? 1 : 0;
        std::strncpy(m->gamer_name, "player", sizeof(m->gamer_name));
        return m;
    }
    void Join(GuestPtr<title::SessionMember> member) {
        if (member->local != 0) {
            title::JoinOnlineSession(guest(), session_, member);
        } else {
            title::JoinOnlineSessionRemote(guest(), session_, member);
        }
    }
    GuestPtr<title::SessionMember> MemberAt(int32_t i) {
        return GuestPtr<title::SessionMember>(title::SessionGetMember(guest(), base(), i));
    }
    int32_t MemberCount() { return title::SessionCountMembers(guest(), base()); }
    uint32_t State() { return session_->base.state; }
    uint32_t Slots(uint32_t index) { return session_->base.slot_counts[index]; }

    // A host or client session in the lobby (state 2).
    void CreateInLobby(bool host = true) {
        session_->base.host = host ? 1 : 0;
        title::CreateOnlineSession(guest(), session_, 0, 1, 4, 2);
        Update();
        Update();
        ASSERT_EQ(State(), title::kSessionCreated);
    }
    void Update() { title::UpdateOnlineSession(guest(), session_); }

    // Every record queued so far: on a peer's record channel or one-shot.
    std::vector<QueuedRecord> QueuedRecords() {
        std::vector<QueuedRecord> out;
        auto read = [&out](uint32_t destination, const title::NetSlot& slot) {
            if (slot.type == title::kFreeNetSlot) return;
            QueuedRecord r{destination, 0, {}};
            const uint32_t length = uint16_t(slot.length);
            r.kind = uint32_t(slot.payload[0]) << 24 | uint32_t(slot.payload[1]) << 16 |
                     uint32_t(slot.payload[2]) << 8 | slot.payload[3];
            r.payload.assign(slot.payload + 4, slot.payload + length);
            out.push_back(std::move(r));
        };
        for (uint32_t p = 0; p < PeerCount(); ++p) {
            auto peer = PeerAt(p);
            for (const auto& slot : peer->record.send) read(peer->address.ipv4, slot);
        }
        for (uint32_t s = 0; s < title::kNetSlotCount; ++s)
            read(layer()->outgoing_destinations[s], layer()->outgoing_records[s]);
        return out;
    }
    std::vector<QueuedRecord> QueuedRecordsOfKind(title::OnlineRecordKind kind) {
        std::vector<QueuedRecord> out;
        for (auto& r : QueuedRecords())
            if (r.kind == uint32_t(kind)) out.push_back(r);
        return out;
    }
    std::vector<title::xapi::SessionCall> CallsOf(uint32_t message) {
        std::vector<title::xapi::SessionCall> out;
        for (auto& c : title::xapi::SessionCalls())
            if (c.message == message) out.push_back(c);
        return out;
    }

  private:
    uint64_t now_ms_ = 0;
    uint32_t listener_ = 0;
    title::OnlineSessionPtr session_;
};

}  // namespace test
