// Online records on the wire and through the peer layer: the kind table, where
// a record is queued and in which order received records are handed out.

#include "generated/default/online/peer_records.h"

#include <gtest/gtest.h>

#include "tests/online/net_layer_fixture.h"

namespace {

using namespace title;
using test::Ipv4;
using test::kLoopback;

class PeerRecordsTest : public test::NetLayerFixture {
  protected:
    GuestPtr<OnlineRecord> Record(OnlineRecordKind kind) { return Record(uint32_t(kind)); }
    // Fills the whole payload with 0xA0, 0xA1 and so on, whatever the kind, so the encoded length
    // depends on the kind alone. Taking a raw number lets a test build a kind outside the table,
    // such as 13.
    GuestPtr<OnlineRecord> Record(uint32_t kind) {
        auto record = New<OnlineRecord>();
        for (uint32_t i = 0; i < kOnlineRecordPayloadSize; ++i) record->payload[i] = uint8_t(0xA0 + i);
        record->kind = kind;
        return record;
    }
    // Builds the expected wire form: the kind as four bytes, highest first, then the pattern that
    // Record writes. Encoded(9, 1) gives 00 00 00 09 A0; payload_bytes leaves out the kind word.
    static std::vector<uint8_t> Encoded(uint32_t kind, uint32_t payload_bytes) {
        std::vector<uint8_t> bytes = {uint8_t(kind >> 24), uint8_t(kind >> 16), uint8_t(kind >> 8),
                                      uint8_t(kind)};
        for (uint32_t i = 0; i < payload_bytes; ++i) bytes.push_back(uint8_t(0xA0 + i));
        return bytes;
    }
};

TEST_F(PeerRecordsTest, EachKindEncodesItsKindWordAndItsPayloadBytes) {
    // Indexed by kind and counted with the 4-byte kind word: kind 4 has size 4 and so no payload,
    // while kind 9 has size 5 and one payload byte.
    const uint32_t sizes[] = {44, 76, 52, 12, 4, 4, 20, 4, 12, 5, 4, 12, 20};
    for (uint32_t kind = 0; kind < 13; ++kind) {
        SCOPED_TRACE(kind);
        auto record = Record(kind);
        EXPECT_EQ(OnlineRecordWireSize(guest(), record), sizes[kind]);
        uint32_t out = Alloc(96);
        // The filler cannot be mistaken for payload: the longest one, 72 bytes for kind 1, ends at
        // 0xE7. The 96 bytes leave room for a guard byte after the largest record, which is 76.
        std::memset(GuestToHost(out), 0xEE, 96);
        EncodeOnlineRecord(guest(), record, out);
        EXPECT_EQ(std::vector<uint8_t>(GuestToHost(out), GuestToHost(out) + sizes[kind]),
                  Encoded(kind, sizes[kind] - 4));
        EXPECT_EQ(*GuestToHost(out + sizes[kind]), 0xEE) << "nothing is written past the encoded size";
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(PeerRecordsTest, AnUnknownKindEncodesAsItsKindWordAloneAndIsReported) {
    auto record = Record(13);
    EXPECT_EQ(OnlineRecordWireSize(guest(), record), 4u);
    uint32_t out = Alloc(16);
    std::memset(GuestToHost(out), 0xEE, 16);
    EncodeOnlineRecord(guest(), record, out);
    // The fifth byte is still filler, which shows that no payload byte followed the kind word.
    EXPECT_EQ(std::vector<uint8_t>(GuestToHost(out), GuestToHost(out) + 5),
              (std::vector<uint8_t>{0, 0, 0, 13, 0xEE}));
    // Asking for the size and encoding the record leave two reports between them.
    EXPECT_EQ(ReportCount(), 2u);
}

TEST_F(PeerRecordsTest, ARecordToARemotePeerGoesOnItsRecordChannel) {
    AddPeer(Ipv4(10, 0, 0, 1));
    GuestPtr<NetPeer> peer = AddPeer(Ipv4(10, 0, 0, 2));
    QueuePeerRecord(guest(), layer(), Record(OnlineRecordKind::SessionPing), Ipv4(10, 0, 0, 2));
    QueuePeerRecord(guest(), layer(), Record(OnlineRecordKind::MatchStart), Ipv4(10, 0, 0, 2));
    const NetSlot& first = peer->record.send[0];
    // Type 0x41 marks a numbered record on a peer's channel; one-shot records in the outgoing area
    // have type 0x40 and sequence 0.
    EXPECT_EQ(first.type, 0x41);
    EXPECT_EQ(first.sequence, 0) << "the first record of a fresh channel carries 0";
    EXPECT_EQ(Payload(first), Encoded(9, 1));
    EXPECT_EQ(peer->record.slot_states[0], kResendState);
    EXPECT_EQ(peer->record.send[1].sequence, 1);
    EXPECT_EQ(Payload(peer->record.send[1]), Encoded(4, 0));
    // The channel's sequence is the number the next record will get, so it stands at 2 after
    // records 0 and 1.
    EXPECT_EQ(peer->record.sequence, 2);
    EXPECT_EQ(layer()->outgoing_records[0].type, kFreeNetSlot);
    EXPECT_EQ(PeerAt(0)->record.send[0].type, kFreeNetSlot);
}

TEST_F(PeerRecordsTest, RecordsToThisMachineOrANonPeerAreSentOnceFromTheOutgoingArea) {
    // A peer at the local address (a local member's) does not draw this machine's records.
    GuestPtr<NetPeer> local = AddPeer(online_data::kThisMachineAddressValue);
    // The peer ends up stored under the loopback address, so the first destination below matches
    // it exactly and must still not use its channel.
    ASSERT_EQ(uint32_t(local->address.ipv4), kLoopback);
    const uint32_t destinations[] = {kLoopback, online_data::kThisMachineAddressValue, Ipv4(10, 9, 9, 9)};
    for (uint32_t i = 0; i < 3; ++i) {
        QueuePeerRecord(guest(), layer(), Record(OnlineRecordKind::MemberLeft), destinations[i]);
        const NetSlot& slot = layer()->outgoing_records[i];
        EXPECT_EQ(slot.type, 0x40);
        EXPECT_EQ(slot.sequence, 0);
        EXPECT_EQ(Payload(slot), Encoded(3, 8));
        // Destinations sit in an array parallel to the record slots, and each address is kept as
        // the caller gave it.
        EXPECT_EQ(uint32_t(layer()->outgoing_destinations[i]), destinations[i]);
    }
    EXPECT_EQ(local->record.send[0].type, kFreeNetSlot);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(PeerRecordsTest, FullAreasAndAFullWindowDropTheRecord) {
    // A full one-shot area is sent at once to make room; records that cannot
    // be sent (no route to 10.9.9.9 here) keep it full, and the new one is dropped.
    for (NetSlot& slot : layer()->outgoing_records) slot.type = 0x40;
    for (auto& destination : layer()->outgoing_destinations) destination = Ipv4(10, 9, 9, 9);
    size_t reports = ReportCount();
    QueuePeerRecord(guest(), layer(), Record(OnlineRecordKind::LobbyReady), Ipv4(10, 9, 9, 9));
    for (const NetSlot& slot : layer()->outgoing_records) EXPECT_EQ(slot.type, 0x40);
    EXPECT_GT(ReportCount(), reports);

    GuestPtr<NetPeer> peer = AddPeer(Ipv4(10, 0, 0, 2));
    // Every send slot is free here, so it is the lead of the sequence over the acknowledged number
    // that stops the record, not a lack of room.
    peer->record.sequence = 19;
    reports = ReportCount();
    QueuePeerRecord(guest(), layer(), Record(OnlineRecordKind::LobbyReady), Ipv4(10, 0, 0, 2));
    EXPECT_EQ(peer->record.send[0].type, kFreeNetSlot);
    EXPECT_EQ(peer->record.sequence, 19);
    EXPECT_EQ(ReportCount(), reports + 1);

    // Moves the acknowledgement forward and occupies every send slot, so that the lack of a free
    // slot is tested next. In both cases the sequence stays at 19: a dropped record uses up no
    // number, which would otherwise leave a gap the receiver waits on.
    peer->record.acknowledged = 1;
    for (NetSlot& slot : peer->record.send) slot.type = 0x41;
    reports = ReportCount();
    QueuePeerRecord(guest(), layer(), Record(OnlineRecordKind::LobbyReady), Ipv4(10, 0, 0, 2));
    EXPECT_EQ(peer->record.sequence, 19);
    EXPECT_EQ(ReportCount(), reports + 1);
}

TEST_F(PeerRecordsTest, OneShotRecordsAreHandedOutBeforeInOrderRecords) {
    GuestPtr<NetPeer> first = AddPeer(Ipv4(10, 0, 0, 1));
    GuestPtr<NetPeer> second = AddPeer(Ipv4(10, 0, 0, 2));
    // The slots are filled against the expected order. The second peer's record is stored first,
    // and the first peer's sequence 1 lies in slot 4, ahead of sequence 0 in slot 9, so slot
    // position cannot produce the right result.
    Fill(second->record.receive[0], 0x41, 0, Encoded(10, 0));
    Fill(first->record.receive[4], 0x41, 1, Encoded(5, 0));
    Fill(first->record.receive[9], 0x41, 0, Encoded(4, 0));
    Fill(layer()->incoming_records[2], 0x40, 0, Encoded(0, 40));
    layer()->incoming_senders[2] = Ipv4(10, 7, 7, 7);

    uint32_t out = Alloc(kNetSlotPayloadCapacity);
    uint32_t sender = Alloc(4);
    const struct {
        uint32_t sender;
        std::vector<uint8_t> record;
    } expected[] = {
        {Ipv4(10, 7, 7, 7), Encoded(0, 40)},
        {Ipv4(10, 0, 0, 1), Encoded(4, 0)},
        {Ipv4(10, 0, 0, 1), Encoded(5, 0)},
        {Ipv4(10, 0, 0, 2), Encoded(10, 0)},
    };
    // The one-shot record comes first, then the first peer's records by sequence, then the second
    // peer's. The sender address is written on each take, for channel records too.
    for (const auto& e : expected) {
        ASSERT_EQ(TakePeerRecord(guest(), layer(), out, sender), 1u);
        EXPECT_EQ(Load32(sender), e.sender);
        EXPECT_EQ(std::vector<uint8_t>(GuestToHost(out), GuestToHost(out) + e.record.size()), e.record);
    }
    EXPECT_EQ(TakePeerRecord(guest(), layer(), out, sender), 0u);
    EXPECT_EQ(layer()->incoming_records[2].type, kFreeNetSlot);
    // Each take from a channel moves its expected number on by one, here from 0 to 2.
    EXPECT_EQ(first->record.expected, 2);
}

TEST_F(PeerRecordsTest, TheFirstRecordOfAFreshChannelWaitsUntilZeroIsExpected) {
    GuestPtr<NetPeer> peer = AddPeer(Ipv4(10, 0, 0, 1));
    Fill(peer->record.receive[0], 0x41, 0, Encoded(7, 0));
    // The waiting record has sequence 0, so a channel that expects 1 must hold it back and report
    // nothing to take.
    peer->record.expected = 1;
    uint32_t out = Alloc(kNetSlotPayloadCapacity);
    uint32_t sender = Alloc(4);
    EXPECT_EQ(TakePeerRecord(guest(), layer(), out, sender), 0u);
    peer->record.expected = 0;
    EXPECT_EQ(TakePeerRecord(guest(), layer(), out, sender), 1u);
    // The freed mark is checked in the sequence here, whereas the one-shot area is checked through
    // the slot's type.
    EXPECT_EQ(peer->record.receive[0].sequence, kFreeNetSlot);
}

// A slot's declared length comes from the network: no take copies more than a
// slot's 1020 payload bytes, whatever it declares.
TEST_F(PeerRecordsTest, TakesCopyAtMostASlotsPayload) {
    GuestPtr<NetPeer> peer = AddPeer(Ipv4(10, 0, 0, 1));
    auto full = Pattern(kNetSlotPayloadCapacity, 1);
    // One slot for each receiving area, matched by index with the types below: messages, ordered
    // messages, the record channel and the one-shot area.
    NetSlot* slots[] = {&peer->message.receive[0], &peer->ordered.receive[0], &peer->record.receive[0],
                        &layer()->incoming_records[0]};
    const uint8_t types[] = {0x10, 0x20, 0x41, 0x40};
    for (int i = 0; i < 4; ++i) {
        Fill(*slots[i], types[i], 0, full);
        // Overwrites the length after Fill, so the slot holds 1020 real bytes but declares 65535.
        slots[i]->length = uint16_t(0xFFFF);
    }
    uint32_t out = Alloc(2 * kNetSlotPayloadCapacity);
    uint32_t words = Alloc(8);
    // An expected_length of 0 skips the length check, since a record take writes the sender to
    // that word and returns no length. Reports are cleared at the end, so each take must account
    // for exactly one of its own.
    auto check = [&](const char* take, uint32_t taken, uint32_t expected_length) {
        SCOPED_TRACE(take);
        ASSERT_EQ(taken, 1u);
        if (expected_length) {
            EXPECT_EQ(Load32(words), expected_length);
        }
        EXPECT_EQ(std::vector<uint8_t>(GuestToHost(out), GuestToHost(out) + kNetSlotPayloadCapacity), full);
        EXPECT_EQ(*GuestToHost(out + kNetSlotPayloadCapacity), 0xEE) << "nothing past 1020 bytes";
        EXPECT_EQ(ReportCount(), 1u);
        ClearReports();
    };
    // The filler has to be restored before each take; otherwise bytes left by the previous take
    // could pass for a correct copy.
    auto reset_out = [&] { std::memset(GuestToHost(out), 0xEE, 2 * kNetSlotPayloadCapacity); };
    reset_out();
    check("message", TakePeerReceivedMessage(guest(), layer(), out, words, words + 4),
          kNetSlotPayloadCapacity);
    reset_out();
    check("ordered", TakePeerChannelMessage(guest(), layer(), out, words, words + 4),
          kNetSlotPayloadCapacity);
    reset_out();
    // The same call is made twice: the first takes the one-shot record, which has precedence, and
    // only then does the second reach the record channel.
    check("one-shot record", TakePeerRecord(guest(), layer(), out, words), 0);
    reset_out();
    check("record channel", TakePeerRecord(guest(), layer(), out, words), 0);
}

}  // namespace
