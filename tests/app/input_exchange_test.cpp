// The session input exchange: acknowledgements, what goes out, and the
// messages and senders that are refused.

#include "generated/default/app/input_exchange.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/app/app_data.h"
#include "generated/default/app/match_input_log.h"
#include "generated/default/match/match_record.h"
#include "generated/default/online/online_session_base.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/match_input_world.h"
#include "tests/support/session_peer_link.h"

namespace {

using namespace title;
namespace mil = title::match_input_log;
namespace ix = title::input_exchange;

// Drives one session input exchange against a simulated peer and checks both the bytes it sends
// and the state it keeps in guest memory. Tests queue local inputs, inject a peer message through
// Receive, then run another exchange with a last argument of 1 to make it send. Expected messages
// are built by Wire with the program's own message functions, so these tests cover the protocol
// and leave the byte layout to the message tests. The world, the link and x_ all refer to the same
// guest, and x_ is read from the peer's log once that peer exists.
class InputExchangeTest : public test::GuestFixture {
  protected:
    InputExchangeTest() : world_(guest()), link_({}) {
        peer_ = world_.AddPeer(0, false, 0, 0, true);  // the other member first: peer at position 0
        x_ = Load32(peer_.log + mil::kExchange);
    }
    // Signed, because -1 stands for no frame yet in the acknowledgement and last-received words.
    int32_t Word(uint32_t offset) { return int32_t(Load32(x_ + offset)); }
    // Gives an empty vector when nothing has been sent, so a comparison fails cleanly instead of
    // reading the back of an empty list.
    std::vector<uint8_t> LastSent() {
        return link_.Sent(0).empty() ? std::vector<uint8_t>{} : link_.Sent(0).back();
    }
    // An ack of -1 acknowledges nothing, and an empty entry list gives the bare 9-byte header.
    std::vector<uint8_t> Wire(int32_t ack, std::vector<InputEntry> entries, uint8_t paused = 0) {
        InputMessage msg;
        InitInputMessage(msg);
        SetInputMessageAck(msg, ack);
        SetInputMessagePaused(msg, paused);
        for (const InputEntry& e : entries) AddInputMessageEntry(guest(), msg, e);
        std::vector<uint8_t> bytes(size_t(GetInputMessageSize(msg)));
        WriteInputMessage(msg, bytes.data());
        return bytes;
    }
    // The final 0 makes the exchange take in messages without sending, which keeps injected input
    // out of the count of sent messages.
    void Receive(std::vector<uint8_t> bytes, int32_t position = 0) {
        link_.Inject(0, std::move(bytes), position);
        ExchangeSessionMessages(guest(), x_, 0);
    }

    test::MatchInputWorld world_;
    test::SessionPeerLinkPair link_;
    test::MatchInputPeer peer_;
    uint32_t x_ = 0;
};

// With 5, 6 and 7 queued, an ack of 6 leaves one entry to send, giving 9 + 8 = 17 bytes. The table
// still counts 3, because its last entry, 7, is not acknowledged and entries are dropped from the
// end. An ack of 7 then empties it.
TEST_F(InputExchangeTest, AcknowledgedEntriesLeaveTheMessageAndTrailingOnesTheTable) {
    for (int32_t f : {5, 6, 7}) QueueOutgoingInput(guest(), x_, f, {1, 2, 3});
    Receive(Wire(6, {}));
    ExchangeSessionMessages(guest(), x_, 1);
    EXPECT_EQ(LastSent(), Wire(-1, {{7, {1, 2, 3}}}));
    EXPECT_EQ(LastSent().size(), 17u);
    EXPECT_EQ(Word(ix::kCount), 3);

    Receive(Wire(7, {}));
    ExchangeSessionMessages(guest(), x_, 1);
    EXPECT_EQ(Word(ix::kCount), 0);
    EXPECT_EQ(LastSent().size(), 9u);
    ExchangeSessionMessages(guest(), x_, 1);
    EXPECT_EQ(link_.Sent(0).size(), 3u);  // the acknowledgement goes out every exchange
    EXPECT_EQ(LastSent().size(), 9u);
}

// The entries arrive as frame 2, then frame 1. Both are taken, but the last-received word follows
// arrival order, so the next outgoing message acknowledges 1.
TEST_F(InputExchangeTest, ReceivedInputsAreRecordedAndAcknowledged) {
    Receive(Wire(-1, {{2, {1, 1, 1}}, {1, {2, 2, 2}}}, 1));
    EXPECT_EQ(Load8(x_ + ix::kReceivedInput), 1);
    EXPECT_EQ(Word(ix::kLastReceived), 1);  // the last entry, not the largest
    // The message's paused flag ends up in this byte of the match.
    EXPECT_EQ(Load8(peer_.match + 396), 1);
    const uint32_t out = Alloc(16);
    // The peer's input is stored under pad 1 of the frame, although the peer sits at position 0 in
    // the session.
    EXPECT_EQ(LoadMatchInputFrame(PeekMatchInputFrame(guest(), out, peer_.log, 2)).pad[1],
              (PadInput{1, 1, 1}));
    ExchangeSessionMessages(guest(), x_, 1);
    EXPECT_EQ(LastSent(), Wire(1, {}));
}

// One frame is queued first so that a wrongly accepted acknowledgement would have something to act
// on. Every word checked at the end must still hold its starting value.
TEST_F(InputExchangeTest, MalformedMessagesAndStrangersChangeNothing) {
    QueueOutgoingInput(guest(), x_, 3, {1, 2, 3});
    std::vector<std::vector<uint8_t>> bad = {
        [] {
            std::vector<uint8_t> b(9, 0);
            // The count is the first four bytes, high byte first, so 0x03 and 0xE8 here make 1000.
            b[2] = 0x03;
            b[3] = 0xE8;
            return b;
        }(),  // claims 1000
        [] {
            std::vector<uint8_t> b(9 + 8 * 41, 0);
            b[3] = 41;
            return b;
        }(),  // 41 entries
        [] {
            std::vector<uint8_t> b(9 + 8 * 2, 0);
            b[3] = 3;
            return b;
        }(),  // 3 with bytes for 2
        [] {
            std::vector<uint8_t> b(9, 0xFF);
            return b;
        }(),                 // negative count
        {1, 2, 3, 4, 5, 6},  // 6 bytes, no handshake
    };
    for (auto& b : bad) Receive(b);
    // Its ack of 3 matches the queued frame, and it also carries an entry and a paused flag, so
    // accepting it would alter several of the values checked below. The sender's position is the
    // one thing that rules it out.
    Receive(Wire(3, {{4, {1, 1, 1}}}, 1), /*position=*/1);  // well formed, but not our peer
    EXPECT_EQ(Load8(x_ + ix::kReceivedInput), 0);
    EXPECT_EQ(Word(ix::kPeerAck), -1);
    EXPECT_EQ(Word(ix::kLastReceived), -1);
    EXPECT_EQ(Load8(peer_.match + 396), 0);
    EXPECT_EQ(Load32(peer_.log + mil::kHighest), 1u);
}

// The ack of 1000 is stored as 3, the highest frame queued. Were 1000 kept, frame 4 would already
// count as acknowledged when it is queued and would never go out.
TEST_F(InputExchangeTest, AnAckBeyondEveryQueuedFrameFreesOnlyWhatWasQueued) {
    QueueOutgoingInput(guest(), x_, 3, {1, 2, 3});
    Receive(Wire(1000, {}));
    EXPECT_EQ(Word(ix::kPeerAck), 3);
    ExchangeSessionMessages(guest(), x_, 1);
    QueueOutgoingInput(guest(), x_, 4, {4, 4, 4});
    ExchangeSessionMessages(guest(), x_, 1);
    EXPECT_EQ(LastSent(), Wire(-1, {{4, {4, 4, 4}}}));
}

TEST_F(InputExchangeTest, HandshakeCountsOnceAfterTheTimerAndItsDelayIsBounded) {
    // The handshake is six raw bytes taken from guest memory, not an input message, whose header
    // alone is 9 bytes.
    const std::vector<uint8_t> handshake(GuestToHost(app_data::kSessionHandshakeText),
                                         GuestToHost(app_data::kSessionHandshakeText) + 6);
    // The start delay depends on this ping, so a huge value has to end at kMaxStartDelay.
    GuestPtr<SessionMember>(peer_.other_member)->average_ping = 2000000000;  // a hostile peer word
    GuestPtr<SessionMember>(peer_.local_member)->is_host = 0;
    GuestPtr<SessionMember>(peer_.other_member)->is_host = 1;
    Receive(handshake);  // timer still 1.0: ignored
    EXPECT_EQ(Load8(peer_.log + mil::kHandshakeSeen), 0);
    // The handshake is accepted once the timer has run below zero.
    StoreF32(peer_.log + mil::kHandshakeTimer, -0.5f);
    Receive(handshake);
    EXPECT_EQ(Load8(peer_.log + mil::kHandshakeSeen), 1);
    EXPECT_EQ(LoadF32(peer_.log + mil::kStartDelay), ix::kMaxStartDelay);
    // A value a handshake would not leave behind, given the cap reached above, so a second
    // start-delay calculation would show.
    StoreF32(peer_.log + mil::kStartDelay, 0.25f);
    Receive(handshake);  // only the first counts
    EXPECT_EQ(LoadF32(peer_.log + mil::kStartDelay), 0.25f);
}

}  // namespace
