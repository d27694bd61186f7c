// The peer message layer: peers, the send window, sequence numbers and the
// take order of the message and ordered channels.

#include "generated/default/online/net_message_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "generated/default/core/alloc.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "runtime/kernel/guest_thread_state.h"
#include "tests/online/net_layer_fixture.h"
#include "tests/support/wait_until.h"

namespace {

using namespace title;
using test::Ipv4;
using test::kLoopback;

class NetMessageLayerTest : public test::NetLayerFixture {};

// A slot counts as free by its type value alone, so construction has to write kFreeNetSlot into
// each record slot; zeroed memory is not relied on.
TEST_F(NetMessageLayerTest, ConstructionLeavesEverySlotFreeAndNoPeer) {
    EXPECT_EQ(uint32_t(layer()->vtable), online_data::kNetMessageLayerVtable);
    EXPECT_EQ(PeerCount(), 0u);
    for (uint32_t i = 0; i < kNetSlotCount; ++i) {
        EXPECT_EQ(layer()->outgoing_records[i].type, kFreeNetSlot);
        EXPECT_EQ(layer()->incoming_records[i].type, kFreeNetSlot);
    }
}

TEST_F(NetMessageLayerTest, CreatedPeersTakeTheirAddressPortAndPlace) {
    struct Case {
        const char* name;
        uint32_t ipv4, port;
        uint32_t stored_ipv4, stored_port;
    };
    // Port 0 is replaced by the layer's port, which the fixture set to kDefaultNetPort. The value
    // for this machine is replaced by local_address, here kLoopback, so the stored address is one
    // a datagram can be sent to.
    const Case cases[] = {
        {"port 0 is the transport's port", Ipv4(10, 0, 0, 2), 0, Ipv4(10, 0, 0, 2), 1000},
        {"an explicit port", Ipv4(10, 0, 0, 3), 2345, Ipv4(10, 0, 0, 3), 2345},
        {"this machine is the local address", online_data::kThisMachineAddressValue, 0, kLoopback, 1000},
    };
    uint32_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestPtr<NetPeer> peer = AddPeer(c.ipv4, c.port);
        ASSERT_TRUE(peer);
        // The index grows with each case, so this also checks that earlier peers keep their
        // places.
        EXPECT_EQ(PeerAt(index++), peer) << "a new peer goes to the end of the list";
        EXPECT_EQ(uint32_t(peer->address.family), 2u);
        EXPECT_EQ(uint32_t(peer->address.port), c.stored_port);
        EXPECT_EQ(uint32_t(peer->address.ipv4), c.stored_ipv4);
        EXPECT_EQ(peer->active, 1);
        EXPECT_EQ(peer->lost, 0);
        EXPECT_EQ(uint32_t(peer->idle_passes), 0u);
        // One send and one receive slot are sampled in each of the three channels, at opposite
        // ends of the range, to catch a loop that stops early.
        for (NetPeerChannel* channel : {&peer->message, &peer->ordered, &peer->record}) {
            EXPECT_EQ(channel->send[63].type, kFreeNetSlot);
            EXPECT_EQ(channel->receive[0].type, kFreeNetSlot);
            EXPECT_EQ(channel->sequence, 0);
        }
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(NetMessageLayerTest, TheBroadcastAddressAddsNoPeerAndLeavesNoMemoryBehind) {
    // Taken before the call, so that a peer allocated and then refused would show up as a
    // difference.
    uint32_t in_use = heap().bytes_in_use();
    EXPECT_FALSE(AddPeer(0xFFFFFFFF));
    EXPECT_EQ(PeerCount(), 0u);
    EXPECT_EQ(heap().bytes_in_use(), in_use);
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(NetMessageLayerTest, APeerThatCannotBeAllocatedOrListedIsNotAdded) {
    AddPeer(Ipv4(10, 0, 0, 1));
    // Room for one peer exactly, so its list node is what cannot be had.
    const uint32_t peer_block = (sizeof(NetPeer) + 15) & ~15u;
    tern::memory::GuestHeap small(memory(), 0x48000000, 0x70000);
    // Uses up the small heap except for one peer block. The peer then fits, and the failure falls
    // on the list node allocated after it.
    ASSERT_NE(small.Alloc(0x70000 - peer_block), 0u);
    crt::InstallHeap(&small);
    EXPECT_FALSE(AddPeer(Ipv4(10, 0, 0, 2))) << "no room for the list node";
    // The usage is back at the filler block alone, so the failed add has undone its first
    // allocation.
    EXPECT_EQ(small.bytes_in_use(), 0x70000 - peer_block) << "the peer was freed again";
    EXPECT_FALSE(AddPeer(Ipv4(10, 0, 0, 3))) << "no room for the peer either";
    // The ordinary heap is put back before the list is checked, and before teardown, because the
    // first peer and its node live there.
    crt::InstallHeap(&heap());
    ASSERT_EQ(PeerCount(), 1u);
    EXPECT_EQ(uint32_t(PeerAt(0)->address.ipv4), Ipv4(10, 0, 0, 1));
    // Only a lower bound is checked: at least one report for each of the two failed adds.
    EXPECT_GE(ReportCount(), 2u);
}

TEST_F(NetMessageLayerTest, RemovingPeerZeroMovesTheOthersUp) {
    uint32_t in_use = heap().bytes_in_use();
    AddPeer(Ipv4(10, 0, 0, 1));
    GuestPtr<NetPeer> second = AddPeer(Ipv4(10, 0, 0, 2));
    GuestPtr<NetPeer> third = AddPeer(Ipv4(10, 0, 0, 3));
    // Peers are addressed by position, so removing one changes the index of those behind it. The
    // address comparisons show that the same peer objects move up and are not copied.
    RemoveNetPeer(guest(), layer(), 0);
    EXPECT_EQ(PeerAt(0), second);
    EXPECT_EQ(PeerAt(1), third);
    EXPECT_EQ(PeerCount(), 2u);
    RemoveNetPeer(guest(), layer(), 5);  // no such peer
    EXPECT_EQ(PeerCount(), 2u);
    // The last peer goes first, so index 0 still names the remaining one. Removing 0 and then 1
    // would leave a peer behind.
    RemoveNetPeer(guest(), layer(), 1);
    RemoveNetPeer(guest(), layer(), 0);
    EXPECT_EQ(PeerCount(), 0u);
    EXPECT_EQ(heap().bytes_in_use(), in_use) << "peers and nodes are all freed";
}

TEST_F(NetMessageLayerTest, AddressComparisonsLookAtFourBytes) {
    // The fifth bytes differ, 9 against 8, yet a and b compare equal, since an address is four
    // bytes. The fourth byte differs in c, and that counts.
    uint32_t a = Bytes({127, 0, 0, 1, 9});
    uint32_t b = Bytes({127, 0, 0, 1, 8});
    uint32_t c = Bytes({127, 0, 0, 2});
    EXPECT_EQ(IsSameNetAddress(guest(), a, b), 1u);
    EXPECT_EQ(IsOtherNetAddress(guest(), a, b), 0u);
    EXPECT_EQ(IsSameNetAddress(guest(), a, c), 0u);
    EXPECT_EQ(IsOtherNetAddress(guest(), a, c), 1u);
}

// A sequenced message against the window of 20 outstanding messages.
struct WindowCase {
    const char* name;
    bool ordered;  // the ordered channel, else the message channel with flags 1
    uint8_t sequence, acknowledged;
    bool accepted;
    // Outstanding messages are the next counter value minus the acknowledged one, modulo 255,
    // because the counter runs from 0 to 254. With sequence 2 and acknowledged 250 the next value
    // is 3, and 3 - 250 + 255 gives 8.
    uint32_t count;   // messages counted as outstanding
    // The message channel carries the counter after it is advanced, the ordered channel the value
    // before. From 18, a message carries 19 and an ordered message 18. It is 0 in refused cases,
    // where it is not checked.
    uint8_t carried;  // the sequence number the message carries
    uint8_t next;     // the counter afterwards
};

class SendWindow : public NetMessageLayerTest, public ::testing::WithParamInterface<WindowCase> {};

// Sets the counters by hand instead of queueing up to them, so each case needs a single call and
// the result lands in slot 0.
TEST_P(SendWindow, AcceptsBelowTwentyOutstanding) {
    const WindowCase& c = GetParam();
    GuestPtr<NetPeer> peer = AddPeer(Ipv4(10, 0, 0, 2));
    NetPeerChannel& channel = c.ordered ? peer->ordered : peer->message;
    channel.sequence = c.sequence;
    channel.acknowledged = c.acknowledged;
    uint32_t data = Bytes({1, 2, 3});
    if (c.ordered) {
        QueuePeerChannelMessage(guest(), layer(), data, 3, 0);
    } else {
        // Flag 1 asks for a sequenced message that is resent, the kind the window applies to here.
        QueuePeerSendMessage(guest(), layer(), data, 3, 0, 1);
    }
    const NetSlot& slot = channel.send[0];
    if (c.accepted) {
        EXPECT_EQ(slot.type, c.ordered ? 0x20 : 0x11);
        EXPECT_EQ(slot.sequence, c.carried);
        // A resend state keeps the message in its slot after sending, until it is acknowledged or
        // given up.
        EXPECT_EQ(channel.slot_states[0], kResendState);
        EXPECT_EQ(Payload(slot), (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(ReportCount(), 0u);
    } else {
        EXPECT_EQ(slot.type, kFreeNetSlot) << "a refused message leaves its slot free";
        EXPECT_EQ(channel.slot_states[0], 0);
        ASSERT_EQ(ReportCount(), 1u);
        // The report has to mention the count that broke the limit, so the expected number is
        // searched for in its text.
        EXPECT_NE(reports()[0].text.find(std::to_string(c.count)), std::string::npos) << reports()[0].text;
    }
    // Checked for both outcomes: an accepted message moves the counter on, and a refused one
    // leaves it alone, so no gap appears in the sequence.
    EXPECT_EQ(channel.sequence, c.next);
}

// Both channels run the same four situations. Sequence 18 gives 19 outstanding and passes, 19
// gives 20 and is refused. From 2 with 250 acknowledged the count is taken across the wrap, and
// 254 is followed by 0, never by 255. The names use only letters, digits and underscores, as gtest
// requires of parameter names.
INSTANTIATE_TEST_SUITE_P(Channels, SendWindow,
                         ::testing::Values(WindowCase{"message_18_of_0", false, 18, 0, true, 19, 19, 19},
                                           WindowCase{"message_19_of_0", false, 19, 0, false, 20, 0, 19},
                                           WindowCase{"message_wraps_2_of_250", false, 2, 250, true, 8, 3, 3},
                                           WindowCase{"message_254_then_0", false, 254, 240, true, 15, 0, 0},
                                           WindowCase{"ordered_18_of_0", true, 18, 0, true, 19, 18, 19},
                                           WindowCase{"ordered_19_of_0", true, 19, 0, false, 20, 0, 19},
                                           WindowCase{"ordered_wraps_2_of_250", true, 2, 250, true, 8, 2, 3},
                                           WindowCase{"ordered_254_then_0", true, 254, 240, true, 15, 254,
                                                      0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetMessageLayerTest, MessageChannelFlagsChooseSequenceAndResend) {
    struct Case {
        uint32_t flags;
        uint8_t type, sequence, state;
    };
    // The low bits of the type repeat the flags on top of 0x10. The cases share one peer and build
    // on each other: the first leaves the counter at 0, so the second carries 1 and the third 2.
    const Case cases[] = {
        {0, 0x10, 0, kSendOnceState},  // unsequenced, sent once: the counter stays
        {1, 0x11, 1, kResendState},    // the first sequenced message carries 1
        {2, 0x12, 2, kSendOnceState},  // sequenced, sent once
    };
    GuestPtr<NetPeer> peer = AddPeer(Ipv4(10, 0, 0, 2));
    uint32_t data = Bytes({1, 2, 3, 4, 5, 6});
    // The loop index doubles as the slot index, because no service pass runs and each earlier
    // message still holds its slot.
    for (uint32_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.flags);
        QueuePeerSendMessage(guest(), layer(), data, 6, 0, c.flags);
        EXPECT_EQ(peer->message.send[i].type, c.type);
        EXPECT_EQ(peer->message.send[i].sequence, c.sequence);
        EXPECT_EQ(peer->message.slot_states[i], c.state);
    }
}

TEST_F(NetMessageLayerTest, APayloadOf1020BytesFillsASlotExactly) {
    GuestPtr<NetPeer> peer = AddPeer(Ipv4(10, 0, 0, 2));
    auto full = Pattern(kNetSlotPayloadCapacity, 3);
    // The spare bytes added by Bytes keep the source readable for the later calls that name one
    // byte more than the payload.
    uint32_t data = Bytes(full);
    QueuePeerSendMessage(guest(), layer(), data, kNetSlotPayloadCapacity, 0, 0);
    QueuePeerChannelMessage(guest(), layer(), data, kNetSlotPayloadCapacity, 0);
    EXPECT_EQ(Payload(peer->message.send[0]), full);
    EXPECT_EQ(Payload(peer->ordered.send[0]), full);
    EXPECT_EQ(peer->message.send[1].type, kFreeNetSlot) << "the next slot is untouched";
    EXPECT_EQ(peer->ordered.send[1].type, kFreeNetSlot);

    // One byte over the capacity is refused whole, not cut short, and each channel makes its own
    // report, hence two.
    QueuePeerSendMessage(guest(), layer(), data, kNetSlotPayloadCapacity + 1, 0, 0);
    QueuePeerChannelMessage(guest(), layer(), data, kNetSlotPayloadCapacity + 1, 0);
    EXPECT_EQ(peer->message.send[1].type, kFreeNetSlot) << "a longer payload is refused";
    EXPECT_EQ(peer->ordered.send[1].type, kFreeNetSlot);
    EXPECT_EQ(ReportCount(), 2u);
}

TEST_F(NetMessageLayerTest, QueuesToMissingInactiveOrFullPeersDropTheMessage) {
    GuestPtr<NetPeer> peer = AddPeer(Ipv4(10, 0, 0, 2));
    uint32_t data = Bytes({7});
    // The only peer has index 0, so index 1 names nobody. The same index is the last argument for
    // the ordered channel and the one before the flags here.
    QueuePeerSendMessage(guest(), layer(), data, 1, 1, 0);
    QueuePeerChannelMessage(guest(), layer(), data, 1, 1);
    EXPECT_EQ(ReportCount(), 0u) << "an unknown peer index is no error";

    // An inactive peer stays in the list but takes no messages. These calls report nothing either,
    // or the count of 1 further down would be higher.
    peer->active = 0;
    QueuePeerSendMessage(guest(), layer(), data, 1, 0, 0);
    QueuePeerChannelMessage(guest(), layer(), data, 1, 0);
    EXPECT_EQ(peer->message.send[0].type, kFreeNetSlot);
    EXPECT_EQ(peer->ordered.send[0].type, kFreeNetSlot);

    peer->active = 1;
    // Occupies each send slot so that the search for a free one fails. Only the type needs
    // setting, because that is what marks a slot as taken.
    for (NetSlot& slot : peer->message.send) slot.type = 0x10;
    QueuePeerSendMessage(guest(), layer(), data, 1, 0, 1);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(peer->message.sequence, 0) << "a dropped message takes no sequence number";
}

TEST_F(NetMessageLayerTest, MessageTakeGivesTheLowestFilledSlotOfTheFirstPeer) {
    AddPeer(Ipv4(10, 0, 0, 1));
    GuestPtr<NetPeer> first = PeerAt(0);
    GuestPtr<NetPeer> second = AddPeer(Ipv4(10, 0, 0, 2));
    // Filled in the reverse of the expected order, so that order of arrival cannot be what
    // decides.
    Fill(second->message.receive[0], 0x10, 0, {9, 9});
    Fill(first->message.receive[5], 0x11, 9, {5});
    // Slot 3 holds sequence 200 and slot 5 holds 9, yet slot 3 is taken first: the message channel
    // goes by slot position and ignores the sequence.
    Fill(first->message.receive[3], 0x11, 200, {3, 3, 3});

    uint32_t out = Alloc(kNetSlotPayloadCapacity);
    // One block of eight bytes holds both results, the length in the first word and the peer index
    // in the second.
    uint32_t length = Alloc(8), index = length + 4;
    const struct {
        uint32_t index;
        std::vector<uint8_t> payload;
    } expected[] = {{0, {3, 3, 3}}, {0, {5}}, {1, {9, 9}}};
    for (const auto& e : expected) {
        ASSERT_EQ(TakePeerReceivedMessage(guest(), layer(), out, length, index), 1u);
        EXPECT_EQ(Load32(index), e.index);
        ASSERT_EQ(Load32(length), e.payload.size());
        EXPECT_EQ(std::vector<uint8_t>(GuestToHost(out), GuestToHost(out) + e.payload.size()), e.payload);
    }
    // Each take frees its slot, so a fourth call finds nothing and returns 0.
    EXPECT_EQ(TakePeerReceivedMessage(guest(), layer(), out, length, index), 0u);
    EXPECT_EQ(first->message.receive[3].type, kFreeNetSlot);
}

TEST_F(NetMessageLayerTest, OrderedTakeWaitsForTheExpectedSequence) {
    GuestPtr<NetPeer> first = AddPeer(Ipv4(10, 0, 0, 1));
    GuestPtr<NetPeer> second = AddPeer(Ipv4(10, 0, 0, 2));
    // The slot filled below holds 5, one ahead of this value, which is the gap a late datagram
    // would leave.
    first->ordered.expected = 4;
    Fill(first->ordered.receive[0], 0x20, 5, {5});

    uint32_t out = Alloc(kNetSlotPayloadCapacity);
    uint32_t length = Alloc(8), index = length + 4;
    EXPECT_EQ(TakePeerChannelMessage(guest(), layer(), out, length, index), 0u)
        << "5 waits while 4 is expected";

    // The second peer still expects 0, so its message could be taken at once. It comes last only
    // because the first peer has 4 and then 5 ready.
    Fill(second->ordered.receive[7], 0x20, 0, {0xB});
    Fill(first->ordered.receive[2], 0x20, 4, {4});
    const struct {
        uint32_t index;
        uint8_t byte;
    } expected[] = {{0, 4}, {0, 5}, {1, 0xB}};
    for (const auto& e : expected) {
        ASSERT_EQ(TakePeerChannelMessage(guest(), layer(), out, length, index), 1u);
        EXPECT_EQ(Load32(index), e.index);
        EXPECT_EQ(Load32(length), 1u);
        EXPECT_EQ(*GuestToHost(out), e.byte);
    }
    EXPECT_EQ(TakePeerChannelMessage(guest(), layer(), out, length, index), 0u);
    // Two takes moved the first peer from 4 to 6. Each peer counts on its own, so the take from
    // the second peer does not show here.
    EXPECT_EQ(first->ordered.expected, 6);
    EXPECT_EQ(first->ordered.receive[2].type, kFreeNetSlot);
    // On this channel a take overwrites the sequence as well as the type, so an emptied slot does
    // not keep an old number.
    EXPECT_EQ(first->ordered.receive[2].sequence, kFreeNetSlot);

    // The expected number wraps like the sender's counter. Were it to become 255, the sender's
    // next message, numbered 0, would never match.
    first->ordered.expected = 254;
    Fill(first->ordered.receive[0], 0x20, 254, {1});
    ASSERT_EQ(TakePeerChannelMessage(guest(), layer(), out, length, index), 1u);
    EXPECT_EQ(first->ordered.expected, 0) << "after 254 comes 0";
}

TEST_F(NetMessageLayerTest, ResetEmptiesTheMessageChannelOfTheFirstEightPeers) {
    // Nine peers is one more than the reset covers, so the last one shows where it stops.
    for (uint8_t i = 0; i < 9; ++i) {
        GuestPtr<NetPeer> peer = AddPeer(Ipv4(10, 0, 1, i));
        Fill(peer->message.send[1], 0x11, 4, {1});
        Fill(peer->message.receive[2], 0x11, 4, {1});
        peer->message.slot_states[1] = kResendState;
        peer->message.sequence = 4;
        peer->message.acknowledged = 2;
        peer->message.datagrams_sent = 10u;
        // A message in another channel is planted to show that the reset touches only the message
        // channel.
        Fill(peer->ordered.send[0], 0x20, 0, {1});
    }
    ResetPeerMessageChannel(guest(), layer());
    for (uint32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        NetPeerChannel& channel = PeerAt(i)->message;
        bool reset = i < 8;
        // Comparing against the flag tests both directions: peers 0 to 7 must be cleared, and peer
        // 8 must still hold what was put there.
        EXPECT_EQ(channel.send[1].type == kFreeNetSlot, reset);
        EXPECT_EQ(channel.receive[2].type == kFreeNetSlot, reset);
        EXPECT_EQ(channel.slot_states[1] == 0, reset);
        EXPECT_EQ(channel.sequence == 0 && channel.acknowledged == 0, reset);
        EXPECT_EQ(uint32_t(channel.datagrams_sent) == 0, reset);
        EXPECT_EQ(PeerAt(i)->ordered.send[0].type, 0x20) << "other channels are kept";
    }
}

TEST_F(NetMessageLayerTest, DestroyingClearsTheGlobalsAndTheListButKeepsThePeers) {
    // The fixture builds the layer directly, so the globals are set by hand to give the destructor
    // something to clear.
    Store32(online_data::kNetTransportSingleton, layer().address());
    Store32(online_data::kCachedNetTransport, layer().address());
    uint32_t in_use = heap().bytes_in_use();
    // The block sizes have to be read while the locks exist. Usage was measured with them
    // allocated, so it ends lower than in_use by this amount.
    uint32_t locks = heap().BlockSize(layer()->send_lock) + heap().BlockSize(layer()->receive_lock);
    GuestPtr<NetPeer> peer = AddPeer(Ipv4(10, 0, 0, 1));
    DestroyNetMessageLayer(guest(), layer());
    EXPECT_EQ(Load32(online_data::kNetTransportSingleton), 0u);
    EXPECT_EQ(Load32(online_data::kCachedNetTransport), 0u);
    EXPECT_EQ(IsPointerQueueEmpty(layer().At(&NetMessageLayer::peers)), 1u);
    ASSERT_NE(heap().BlockSize(peer.address()), 0u) << "the peer itself stays";
    // Destroying frees the list nodes but not the peers they point to, so the test frees this one
    // before comparing heap usage.
    FreeTracked(guest(), peer.address());
    EXPECT_EQ(heap().bytes_in_use(), in_use - locks) << "the node and both locks are freed";
}

// Peer-list changes wait for both locks: a thread holding either keeps the
// list as it is until it lets go.
TEST_F(NetMessageLayerTest, PeerListChangesWaitForBothLocks) {
    // Each lock is held in turn while the other is free. An add that took only one of them would
    // go through in one of the two rounds.
    for (bool send : {true, false}) {
        SCOPED_TRACE(send ? "send lock held" : "receive lock held");
        uint32_t held = send ? layer()->send_lock : layer()->receive_lock;
        ASSERT_TRUE(Lock(guest(), held, 1));
        // Atomic because this thread reads it while the other may write it.
        std::atomic<bool> done{false};
        // Read anew in each round, since the peer added in the first round stays: 0 the first
        // time, 1 the second.
        uint32_t count = PeerCount();
        test::BlockingPoint creating;
        std::thread other([&] {
            // The new thread needs a guest thread state and context of its own before it can call
            // guest code.
            tern::kernel::GuestThreadState state(memory());
            state.MakeCurrent();
            Guest g{state.context(), base()};
            creating.Reach();
            CreateNetPeer(g, layer(), Ipv4(10, 0, 0, 9), 0);
            done = true;
        });
        // Waits until the other thread is really blocked. Checking the flag straight away could
        // pass just because that thread had not yet got to the lock.
        EXPECT_TRUE(creating.WaitBlocked());
        EXPECT_FALSE(done);
        EXPECT_EQ(PeerCount(), count);
        Unlock(guest(), held);
        // The join comes before the count, so the list is read only after the other thread has
        // finished with it.
        other.join();
        EXPECT_EQ(PeerCount(), count + 1);
    }
}

}  // namespace
