/*
 * Trades pad inputs with the session's peer over a replaceable message link, offering each input
 * again until the peer acknowledges it. QueueOutgoingInput fills slots in guest memory.
 * ExchangeSessionMessages first drains the link through ApplyReceivedSessionMessage, which logs
 * the peer's inputs and raises its ack, and then, if asked, sends the slots above that ack and
 * frees the others. ConstructInputExchange has to run first, since it marks the slots free and
 * allocates the receive buffer that ReleaseInputExchange gives back. A handshake takes its own
 * path and leads to the start delay.
 */
#include "generated/default/app/input_exchange.h"

#include <algorithm>
#include <cstring>

#include "generated/default/app/app_data.h"
#include "generated/default/app/match_input_log.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/online/net_transport.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

using namespace input_exchange;

void TransportSend(Guest& g, uint32_t data, uint32_t length, uint32_t position) {
    const uint32_t transport = GetCachedNetTransport(g);
    if (transport == 0) return;
    QueuePeerSendMessage(g, NetLayerPtr(transport), data, length, position, 0);
}

uint32_t TransportTake(Guest& g, uint32_t buffer, uint32_t length_out, uint32_t position_out) {
    const uint32_t transport = GetCachedNetTransport(g);
    if (transport == 0) return 0;
    return TakePeerReceivedMessage(g, NetLayerPtr(transport), buffer, length_out, position_out);
}

constexpr SessionPeerLink kTransportLink{&TransportSend, &TransportTake};
// The whole process shares this one link. SetSessionPeerLink keeps the pointer and not a copy, so
// a link set there must outlive its use; passing null brings the transport back.
const SessionPeerLink* g_exchange_link = &kTransportLink;

uint32_t OutgoingEntryAt(uint32_t x, int32_t i) { return x + kEntries + 8 * uint32_t(i); }
int32_t ExchangeWord(uint32_t x, uint32_t offset) { return int32_t(Load32(x + offset)); }

uint32_t CurrentSession(Guest& g) {
    const uint32_t manager = GetOnlineManager(g);
    return manager == 0 ? 0 : Load32(manager + offsetof(OnlineManager, session));
}

// The peer's position in the transport's list: 1 when the first member is the
// local one, else 0; -1 when there is no session or member.
int32_t SessionPeerPosition(Guest& g) {
    const uint32_t session = CurrentSession(g);
    if (session == 0) return -1;
    const uint32_t member = SessionGetMember(g, SessionBasePtr(session), 0);
    if (member == 0) return -1;
    return Load8(member + offsetof(SessionMember, local)) != 0 ? 1 : 0;
}

bool IsHandshake(const uint8_t* bytes, uint32_t length) {
    if (length != kHandshakeSize) return false;
    const char* text = reinterpret_cast<const char*>(GuestToHost(app_data::kSessionHandshakeText));
    return std::memcmp(bytes, text, kHandshakeSize) == 0;
}

// Freed slots are reused, so the slots are not in frame order and need a full scan. A free slot
// holds -1 and cannot win, and an empty queue gives -1.
int32_t HighestQueuedFrame(uint32_t x) {
    int32_t highest = -1;
    const int32_t count = std::min(ExchangeWord(x, kCount), kEntryCount);
    for (int32_t i = 0; i < count; ++i) highest = std::max(highest, int32_t(Load32(OutgoingEntryAt(x, i))));
    return highest;
}

uint32_t MatchOfApp() { return Load32(kTitleApp + app_data::kTitleAppMatch); }

}  // namespace

void SetSessionPeerLink(const SessionPeerLink* link) { g_exchange_link = link ? link : &kTransportLink; }

void ConstructInputExchange(Guest& g, uint32_t x, uint32_t log) {
    Store32(x + kPeerAck, 0xFFFFFFFFu);
    Store32(x + kLastReceived, 0xFFFFFFFFu);
    Store32(x + kReceiveBuffer, AllocTracked(g, kReceiveBufferSize));
    for (int32_t i = 0; i < kEntryCount; ++i) Store32(OutgoingEntryAt(x, i), 0xFFFFFFFFu);
    Store32(x + kLog, log);
    Store32(x + kCount, 0);
    Store8(x + kReceivedInput, 0);
}

void QueueOutgoingInput(Guest& g, uint32_t x, int32_t frame, const PadInput& input) {
    const int32_t count = ExchangeWord(x, kCount);
    int32_t chosen = -1;
    for (int32_t i = 0; i < count && chosen < 0; ++i)
        if (int32_t(Load32(OutgoingEntryAt(x, i))) == -1) chosen = i;
    if (chosen < 0) {
        if (count >= kEntryCount) {
            AssertMsg(g, 0, app_data::kInputQueueFullMessage);
            return;
        }
        chosen = count;
        Store32(x + kCount, uint32_t(count + 1));
    }
    // The frame also serves as the slot's state: -1 means free, so a real frame has to be 0 or
    // more to be sent.
    Store32(OutgoingEntryAt(x, chosen), uint32_t(frame));
    StorePadInput(OutgoingEntryAt(x, chosen) + 4, input);
}

uint32_t HasReceivedPeerInput(Guest&, uint32_t x) { return Load8(x + kReceivedInput); }

void ReleaseInputExchange(Guest& g, uint32_t x) {
    FreeTracked(g, Load32(x + kReceiveBuffer));
    Store32(x + kReceiveBuffer, 0);
}

void SendSessionHandshake(Guest& g) {
    const int32_t position = SessionPeerPosition(g);
    if (position < 0) return;
    g_exchange_link->send(g, app_data::kSessionHandshakeText, kHandshakeSize, uint32_t(position));
}

bool ApplyReceivedSessionMessage(Guest& g, uint32_t x, const uint8_t* bytes, uint32_t length,
                                 int32_t position, int32_t peer_position) {
    // Only the session's peer plays this match.
    if (position != peer_position) return false;
    const uint32_t log = Load32(x + kLog);
    if (IsHandshake(bytes, length)) {
        OnSessionHandshake(g, log);
        return true;
    }
    InputMessage msg;
    if (!ReadInputMessage(msg, bytes, length)) {
        TERN_LOG_WARN("app", "input message of {} bytes dropped", length);
        return false;
    }
    Store8(x + kReceivedInput, 1);
    // An ack past every frame we queued would free inputs never sent.
    const int32_t ack = std::min(msg.ack, HighestQueuedFrame(x));
    // The ack only rises, so a late message carrying an older one changes nothing.
    if (ack > ExchangeWord(x, kPeerAck)) Store32(x + kPeerAck, uint32_t(ack));
    for (int32_t k = 0; k < msg.count; ++k) {
        RecordRemotePadInput(g, log, msg.entries[k].frame, msg.entries[k].input);
        Store32(x + kLastReceived, uint32_t(msg.entries[k].frame));
    }
    const uint32_t match = MatchOfApp();
    if (match != 0) SetByte396(g, GuestPtr<Match>(match), uint32_t(IsInputMessagePaused(msg)));
    return true;
}

void ExchangeSessionMessages(Guest& g, uint32_t x, int32_t send_flag) {
    const int32_t position = SessionPeerPosition(g);
    if (position < 0) return;
    const uint32_t buffer = Load32(x + kReceiveBuffer);
    if (buffer != 0) {
        StackBuffer words(g, 8);
        while (g_exchange_link->take(g, buffer, words.address(), words.address() + 4) != 0) {
            // The reported length is capped at the buffer's size, so the parser never reads past
            // it.
            const uint32_t length = std::min(Load32(words.address()), kReceiveBufferSize);
            const int32_t from = int32_t(Load32(words.address() + 4));
            ApplyReceivedSessionMessage(g, x, GuestToHost(buffer), length, from, position);
        }
    }
    if (send_flag == 0) return;

    InputMessage msg;
    InitInputMessage(msg);
    // The link has been drained by now, so this ack already covers inputs recorded earlier in the
    // same call.
    SetInputMessageAck(msg, ExchangeWord(x, kLastReceived));
    const int32_t peer_ack = ExchangeWord(x, kPeerAck);
    const int32_t count = ExchangeWord(x, kCount);
    // Start of the unbroken run of free slots that ends at the current one, or -1 while the
    // current slot is in use.
    int32_t free_run = -1;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t entry = OutgoingEntryAt(x, i);
        const int32_t frame = int32_t(Load32(entry));
        if (frame > peer_ack) {
            AddInputMessageEntry(g, msg, {frame, LoadPadInput(entry + 4)});
            free_run = -1;
        } else {
            Store32(entry, 0xFFFFFFFFu);
            if (free_run < 0) free_run = i;
        }
    }
    // Only a free run at the very end shortens the queue. With an ack of 11 and slots holding 10,
    // 12, 11, the first and last are freed and the count drops to 2; slot 0 stays inside the
    // count, where QueueOutgoingInput finds it again.
    if (free_run >= 0) Store32(x + kCount, uint32_t(free_run));
    const uint32_t match = MatchOfApp();
    SetInputMessagePaused(msg, match != 0 ? GetByte381(g, GuestPtr<Match>(match)) : 0);

    const uint32_t size = uint32_t(GetInputMessageSize(msg));
    const uint32_t out = AllocTracked(g, size);
    // If the allocation fails nothing is sent, but the unacknowledged slots are still queued for
    // the next send.
    if (out == 0) return;
    WriteInputMessage(msg, GuestToHost(out));
    g_exchange_link->send(g, out, size, uint32_t(position));
    FreeTracked(g, out);
}

void OnSessionHandshake(Guest& g, uint32_t log) {
    using namespace match_input_log;
    // A timer that is zero, positive or NaN returns before the handshake is marked as seen, so a
    // later one can still count.
    if (!(LoadF32(log + kHandshakeTimer) < 0.0f)) return;
    if (Load8(log + kHandshakeSeen) != 0) return;
    Store8(log + kHandshakeSeen, 1);
    const uint32_t session = CurrentSession(g);
    if (session == 0) return;
    uint32_t local = 0, other = 0, flagged = 0;
    for (int32_t i = 0; i < SessionCountMembers(g, SessionBasePtr(session)); ++i) {
        const uint32_t m = SessionGetMember(g, SessionBasePtr(session), i);
        if (m == 0) continue;
        const uint32_t v = Load32(m + 60);
        if (Load8(m + offsetof(SessionMember, local)) != 0) {
            local = v;
        } else {
            other = v;
        }
        if (Load8(m + offsetof(SessionMember, is_host)) != 0) flagged = v;
    }
    float delay = 0.0f;
    // These values are unsigned, so the second test also keeps the subtraction from wrapping. With
    // local 40 and other 100, the difference of 60 is scaled and then capped at kMaxStartDelay; a
    // local member that is flagged, or whose value is not the smaller one, gets a delay of 0.
    if (flagged != local && other > local)
        delay = float(double(other - local) * double(LoadF32(app_data::kStartDelayScale)));
    StoreF32(log + kStartDelay, std::min(delay, kMaxStartDelay));
}

}  // namespace title
