/*
 * Exercises an online session from its creation to its deletion, checking members and slots, the
 * outcome of platform requests, pings and arbitration. The fixture supplies the session, its
 * listener and the message layer; the tests call the session's functions directly and step it with
 * Update. Results are read from the session's state, the calls the platform service recorded, the
 * records queued to peers and the listener calls. An overlapped request normally stays pending
 * through one update and completes on the next, which is why updates often come in pairs. Members
 * and peers are kept in the same order, so several tests check both lists together.
 */
#include "generated/default/online/online_session.h"

#include <gtest/gtest.h>

#include "tests/online/online_session_fixture.h"

namespace test {

namespace {

using title::OnlineRecordKind;
namespace xapi = title::xapi;

// The second parameter is the listener itself and is ignored. The member's guest address is
// recorded, so a test can compare it with the address from MemberAt.
void SessionTestMemberLeaving(Guest&, uint32_t, uint32_t member) {
    SessionListenerCalls().push_back({title::kListenerMemberLeavingSlot, member});
}
// Each listener function is paired with this macro, and FillSessionListenerTable takes its guest
// address for the table.
TITLE_FUNCTION_SYNTHETIC(SessionTestMemberLeaving);
void SessionTestMemberValueChanged(Guest&, uint32_t, uint32_t member) {
    SessionListenerCalls().push_back({title::kListenerMemberValueChangedSlot, member});
}
TITLE_FUNCTION_SYNTHETIC(SessionTestMemberValueChanged);
// Unlike the two functions above, the value recorded here is a reason code and not an address.
void SessionTestJoinFailed(Guest&, uint32_t, uint32_t reason) {
    SessionListenerCalls().push_back({title::kListenerJoinFailedSlot, reason});
}
TITLE_FUNCTION_SYNTHETIC(SessionTestJoinFailed);

constexpr uint32_t kSessionPeerA = 0x0A000001;  // 10.0.0.1
constexpr uint32_t kSessionPeerB = 0x0A000002;
constexpr uint32_t kSessionPeerC = 0x0A000003;
// Stands for a machine that no test joins as a member.
constexpr uint32_t kSessionStranger = 0x0A0000FE;

// The offset is in bytes and the words are four bytes wide, so offset 8 reads word 2. An offset
// past the end throws from at() instead of reading stray memory.
uint32_t CallWord(const xapi::SessionCall& call, uint32_t offset) { return call.words.at(offset / 4); }

}  // namespace

std::vector<ListenerCall>& SessionListenerCalls() {
    // One list serves all tests in the process, so the fixture has to clear it before each one.
    static std::vector<ListenerCall> calls;
    return calls;
}

void FillSessionListenerTable(uint32_t table) {
    // The whole table is set to 0 first, so a slot without a function reads as empty rather than
    // as leftover memory. The table must have room for 10 words of 4 bytes.
    for (uint32_t slot = 0; slot < 10; ++slot) Store32(table + 4 * slot, 0);
    Store32(table + 4 * title::kListenerMemberLeavingSlot, title::GuestAddressOf<&SessionTestMemberLeaving>());
    Store32(table + 4 * title::kListenerMemberValueChangedSlot,
            title::GuestAddressOf<&SessionTestMemberValueChanged>());
    Store32(table + 4 * title::kListenerJoinFailedSlot, title::GuestAddressOf<&SessionTestJoinFailed>());
}

class OnlineSessionTest : public OnlineSessionFixture {};

// ---- the base: lookups and the member value ----

TEST_F(OnlineSessionTest, EmptySessionHasNoMembersAndSendsNoValue) {
    EXPECT_EQ(MemberCount(), 0);
    // With no members each lookup answers with address 0, and a value for an unknown member is
    // dropped without telling the listener.
    EXPECT_EQ(title::SessionGetMember(guest(), base(), 0), 0u);
    EXPECT_EQ(title::SessionFindMemberByXuid(guest(), base(), 5), 0u);
    EXPECT_EQ(title::SessionFindMemberById(guest(), base(), 0), 0u);
    EXPECT_EQ(title::SessionFindHostMember(guest(), base()), 0u);
    title::SessionSendMemberValue(guest(), base(), 5, 3);
    EXPECT_TRUE(SessionListenerCalls().empty());
}

// Members keep the order in which they joined: the remote host is at 0 and the local member at 1.
// Both carry user index 0, so the lookup by index must skip the remote one although it comes
// first.
TEST_F(OnlineSessionTest, LookupsFindMembersByXuidLocalIndexAndHostFlag) {
    auto remote = Member(0xA1, kSessionPeerA, false, false, true);
    remote->user_index = 0u;  // a remote member's index word never matches
    Join(remote);
    Join(Member(0xB2, 0, true));
    EXPECT_EQ(MemberCount(), 2);
    EXPECT_EQ(title::SessionCountLocalMembers(guest(), base()), 1);
    EXPECT_EQ(title::SessionFindMemberByXuid(guest(), base(), 0xB2), MemberAt(1).address());
    EXPECT_EQ(title::SessionFindMemberById(guest(), base(), 0), MemberAt(1).address());
    EXPECT_EQ(title::SessionFindHostMember(guest(), base()), MemberAt(0).address());
    // Index 2 equals the member count and -1 lies below the range, so both ends of the bounds
    // check are covered.
    EXPECT_EQ(title::SessionGetMember(guest(), base(), 2), 0u);
    EXPECT_EQ(title::SessionGetMember(guest(), base(), -1), 0u);
}

// Index 3 is the last counter and index 4 would fall on the ranked word behind it. The refused
// write and the refused read each add one report, which makes 2.
TEST_F(OnlineSessionTest, SlotCountIndexesOutsideZeroToThreeAreRefused) {
    title::SessionSetSlotCount(guest(), base(), 3, 9);
    title::SessionSetSlotCount(guest(), base(), 4, 9);
    EXPECT_EQ(title::SessionGetSlotCount(guest(), base(), 3), 9u);
    EXPECT_EQ(title::SessionGetSlotCount(guest(), base(), 4), 0u);
    EXPECT_EQ(session()->base.ranked, 0);  // the word after the counters is untouched
    EXPECT_EQ(ReportCount(), 2u);
}

TEST_F(OnlineSessionTest, MemberValueTravelsToTheHostOnlyForALocalMember) {
    Join(Member(0xA1, kSessionPeerA, false, false, true));  // the host, remote
    Join(Member(0xB2, 0, true));                            // local
    Join(Member(0xC3, kSessionPeerB));                      // another remote

    // The member is remote, so its value is stored and the listener is told, but nothing is sent:
    // only the machine a member plays on passes its value to the host.
    title::SessionSendMemberValue(guest(), base(), 0xC3, 4);
    EXPECT_EQ(MemberAt(2)->value, 4);
    EXPECT_TRUE(QueuedRecordsOfKind(OnlineRecordKind::MemberValue).empty());

    title::SessionSendMemberValue(guest(), base(), 0xB2, 6);
    EXPECT_EQ(MemberAt(1)->value, 6);
    auto sent = QueuedRecordsOfKind(OnlineRecordKind::MemberValue);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, kSessionPeerA);
    // The payload is 16 bytes: the xuid in eight bytes with the most significant first, the value
    // 6 in the next byte, and seven zero bytes.
    EXPECT_EQ(sent[0].payload, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0xB2, 6, 0, 0, 0, 0, 0, 0, 0}));
    // The calls come in the order the values were set, so member 2 stands before member 1.
    EXPECT_EQ(SessionListenerCalls(),
              (std::vector<ListenerCall>{{title::kListenerMemberValueChangedSlot, MemberAt(2).address()},
                                         {title::kListenerMemberValueChangedSlot, MemberAt(1).address()}}));
}

TEST_F(OnlineSessionTest, MemberValueWithoutAHostMemberIsStoredButNotSent) {
    // The only member is not flagged as host, so there is no destination. Storing the value and
    // telling the listener must not depend on one.
    Join(Member(0xB2, 0, true));
    title::SessionSendMemberValue(guest(), base(), 0xB2, 2);
    EXPECT_EQ(MemberAt(0)->value, 2);
    EXPECT_EQ(SessionListenerCalls().size(), 1u);
    EXPECT_TRUE(QueuedRecordsOfKind(OnlineRecordKind::MemberValue).empty());
}

TEST_F(OnlineSessionTest, ResettingMemberValuesOnlyOnTheHost) {
    Join(Member(0xA1, kSessionPeerA));
    Join(Member(0xC3, kSessionPeerB));
    MemberAt(0)->value = 5;
    MemberAt(1)->value = 7;
    // The session is not the host yet, so the values 5 and 7 must survive and the listener must
    // hear nothing.
    title::SessionResetMemberValues(guest(), base());
    EXPECT_EQ(MemberAt(0)->value, 5);
    EXPECT_TRUE(SessionListenerCalls().empty());

    // As host, the same call sets both values to 0 and tells the listener once for each member.
    title::SessionSetHost(guest(), base(), 1);
    title::SessionResetMemberValues(guest(), base());
    EXPECT_EQ(MemberAt(0)->value, 0);
    EXPECT_EQ(MemberAt(1)->value, 0);
    EXPECT_EQ(SessionListenerCalls().size(), 2u);
}

TEST_F(OnlineSessionTest, DestroyingASessionOfThreeRemovesTheFirstThreePeers) {
    Join(Member(0xA1, kSessionPeerA));
    Join(Member(0xB2, kSessionPeerB));
    Join(Member(0xC3, kSessionPeerC));
    // This peer is added after the joins and so stands behind the members' three. Deletion removes
    // as many peers from the front as there are members, and this one has to remain.
    auto fourth = AddPeer(kSessionStranger);  // not a member's
    ASSERT_EQ(PeerCount(), 4u);
    title::DeleteOnlineSessionObject(guest(), session(), 1);
    ASSERT_EQ(PeerCount(), 1u);
    EXPECT_EQ(PeerAt(0).address(), fourth.address());
}

// ---- create, modify and the completion table ----

TEST_F(OnlineSessionTest, CreateFlagsForHostClientAndRanked) {
    // The expected flags differ in few bits: ranked adds 0x10, and a client drops 0x1 and adds
    // 0x300. So 0x2F for an unranked host becomes 0x32E for an unranked client. The game type is 0
    // when ranked and 1 otherwise.
    struct Case {
        bool host, ranked;
        uint32_t flags;
        uint32_t game_type;
    };
    for (const Case& c : {Case{true, false, 0x2F, 1}, Case{true, true, 0x3F, 0}, Case{false, false, 0x32E, 1},
                          Case{false, true, 0x33E, 0}}) {
        // The recorded calls are cleared with the service, so the count of one create below covers
        // this case alone.
        xapi::ResetSessionService();
        auto s = New<title::OnlineSession>();
        title::ConstructOnlineSession(guest(), s, listener());
        s->base.host = c.host ? 1 : 0;
        s->base.ranked = c.ranked ? 1 : 0;
        title::CreateOnlineSession(guest(), s, 2, 0xF, 6, 1);
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(uint64_t(s->flags), c.flags);
        auto creates = CallsOf(xapi::kMsgSessionCreate);
        ASSERT_EQ(creates.size(), 1u);
        // The create is overlapped, so right after the call the handle is open but the state is
        // still creating.
        EXPECT_TRUE(creates[0].overlapped);
        EXPECT_EQ(CallWord(creates[0], xapi::kCreateFlags), c.flags);
        EXPECT_EQ(CallWord(creates[0], xapi::kCreateUser), 2u);
        EXPECT_EQ(CallWord(creates[0], xapi::kCreatePublic), 6u);
        EXPECT_EQ(CallWord(creates[0], xapi::kCreatePrivate), 1u);
        EXPECT_EQ(xapi::SessionContext(2, title::kSessionGameTypeContext), c.game_type);
        EXPECT_TRUE(xapi::IsSessionHandleOpen(s->handle));
        EXPECT_EQ(s->base.state, uint32_t(title::kSessionCreating));
        EXPECT_EQ(s->base.slot_counts[title::kMaxPublicSlots], 6u);
        EXPECT_EQ(s->base.slot_counts[title::kMaxPrivateSlots], 1u);
    }
}

// Of the 0xFFFF asked for, only permitted bits get through: 0x2F gains 0x10 and 0x400 and becomes
// 0x43F. The refused states are those just outside the allowed range, and they must neither call
// the platform nor touch the stored flags.
TEST_F(OnlineSessionTest, ModifySendsTheModifiableBitsOnlyInStatesTwoToNine) {
    session()->flags = 0x2F;
    for (uint32_t state : {0u, 1u, 10u, 11u}) {
        session()->base.state = state;
        title::ModifyOnlineSession(guest(), session(), 0xFFFF);
    }
    EXPECT_TRUE(CallsOf(xapi::kMsgSessionModify).empty());
    EXPECT_EQ(uint64_t(session()->flags), 0x2Fu);

    session()->base.state = title::kSessionCreated;
    title::ModifyOnlineSession(guest(), session(), 0xFFFF);
    auto modifies = CallsOf(xapi::kMsgSessionModify);
    ASSERT_EQ(modifies.size(), 1u);
    // The change is synchronous, so the new flags can be stored without waiting for an update.
    EXPECT_FALSE(modifies[0].overlapped);
    EXPECT_EQ(CallWord(modifies[0], xapi::kSessionFlags), 0x43Fu);
    EXPECT_EQ(uint64_t(session()->flags), 0x43Fu);
}

TEST_F(OnlineSessionTest, HostCreateStaysPendingAPollThenListensAndReachesTheLobby) {
    session()->base.host = 1;
    title::CreateOnlineSession(guest(), session(), 0, 1, 4, 2);
    Update();
    EXPECT_EQ(State(), title::kSessionCreating);  // still 997
    Update();
    EXPECT_EQ(State(), title::kSessionCreated);
    // The id is the first eight bytes of the session info. It is read only once the create has
    // completed, and the host then answers probes under that id.
    const uint64_t session_id = Load64(session().address() + offsetof(title::OnlineSession, session_info));
    EXPECT_NE(session_id, 0u);
    EXPECT_TRUE(xapi::IsQosListening(session_id));
    // Success is not announced; in these tests the listener is called for a create only when it
    // fails.
    EXPECT_TRUE(SessionListenerCalls().empty());
}

TEST_F(OnlineSessionTest, CreateFailureTellsTheOwnerWhy) {
    // A full session gives reason 5 for host and client alike. For other errors the role decides:
    // 3 for a host and 4 for a client.
    struct Case {
        bool host;
        uint32_t result;
        uint32_t reason;
    };
    for (const Case& c : {Case{true, title::kSessionFullResult, 5}, Case{false, title::kSessionFullResult, 5},
                          Case{true, 0x80070057, 3}, Case{false, 0x80070057, 4}}) {
        SessionListenerCalls().clear();
        // The same session object serves all four cases, so it is put back to having no session
        // before each create.
        session()->base.state = 0u;
        session()->base.host = c.host ? 1 : 0;
        xapi::ScriptRequestResult(xapi::kMsgSessionCreate, {.result = c.result});
        title::CreateOnlineSession(guest(), session(), 0, 1, 4, 2);
        Update();
        Update();
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(State(), title::kSessionNone);
        EXPECT_EQ(SessionListenerCalls(),
                  (std::vector<ListenerCall>{{title::kListenerJoinFailedSlot, c.reason}}));
    }
}

// A call the platform refuses at once must not pass for a completed request.
TEST_F(OnlineSessionTest, CreateRefusedAtOnceFailsOnTheNextUpdate) {
    session()->base.host = 1;
    // A refusal means that the call itself returns an error and no request ever becomes pending.
    // The state still goes to creating, and the failure is handled by the first update instead of
    // the second.
    xapi::ScriptRequestResult(xapi::kMsgSessionCreate, {.refusal = xapi::kErrorFunctionFailed});
    title::CreateOnlineSession(guest(), session(), 0, 1, 4, 2);
    EXPECT_EQ(State(), title::kSessionCreating);
    Update();
    EXPECT_EQ(State(), title::kSessionNone);
    EXPECT_EQ(SessionListenerCalls(), (std::vector<ListenerCall>{{title::kListenerJoinFailedSlot, 3}}));
}

TEST_F(OnlineSessionTest, RequestCompletionsMoveTheStates) {
    // The three numbers are states: the one held while the request is pending, then the one
    // reached on success and on failure. A message of 0 marks the row in which the platform
    // refuses the call at once.
    struct Case {
        const char* name;
        void (*issue)(Guest&, title::OnlineSessionPtr);
        uint32_t message;
        uint32_t while_pending, success, failure;
    };
    const Case cases[] = {
        {"register", title::RegisterSessionArbitration, xapi::kMsgArbitrationRegister, 4, 5, 2},
        {"start", title::StartOnlineSession, xapi::kMsgSessionStart, 6, 7, 2},
        {"end", title::EndOnlineSession, xapi::kMsgSessionEnd, 8, 9, 7},
        {"end refused", title::EndOnlineSession, 0, 8, 7, 7},
    };
    for (const Case& c : cases) {
        for (bool fail : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fail ? " failing" : " succeeding"));
            // Each round starts from state 2, even the end requests. A failed end that lands in 7
            // therefore shows that the target follows from the request, not from the state before
            // it.
            session()->base.state = title::kSessionCreated;
            if (c.message == 0) {
                xapi::ScriptRequestResult(xapi::kMsgSessionEnd, {.refusal = 1627});
            } else if (fail) {
                xapi::ScriptRequestResult(c.message, {.result = 0x8015FFFF});
            }
            c.issue(guest(), session());
            EXPECT_EQ(State(), c.while_pending);
            // A refused call has no pending poll, so its row skips this update and must settle on
            // the next one.
            if (c.message != 0) {
                Update();
                EXPECT_EQ(State(), c.while_pending);
            }
            Update();
            EXPECT_EQ(State(), fail || c.message == 0 ? c.failure : c.success);
        }
    }
}

// With no request outstanding the record is all zero, which must not be taken for a request that
// succeeded. The states listed are ones that wait for no completion, so an update has to leave
// them alone.
TEST_F(OnlineSessionTest, ClearedRecordChangesNothingInSettledStates) {
    for (uint32_t state : {0u, 2u, 5u, 7u, 9u, 11u}) {
        session()->base.state = state;
        Update();
        EXPECT_EQ(State(), state);
    }
}

TEST_F(OnlineSessionTest, DeletingDuringAPendingStartCancelsItAndClosesTheHandle) {
    CreateInLobby();
    // The handle and the id are read before the deletion so that they can still be checked after
    // it.
    const uint32_t handle = session()->handle;
    const uint64_t session_id = Load64(session().address() + offsetof(title::OnlineSession, session_info));
    title::StartOnlineSession(guest(), session());
    ASSERT_EQ(xapi::PendingRequestCount(), 1u);
    // Deletion can be asked for while another request is pending. The start is cancelled first, so
    // the count stays at 1 instead of rising to 2.
    title::DeleteOnlineSession(guest(), session());
    EXPECT_EQ(State(), title::kSessionDeleting);
    // Probes stop being answered at once, whereas the handle stays open until the deletion has
    // completed on the second update.
    EXPECT_FALSE(xapi::IsQosListening(session_id));
    EXPECT_EQ(xapi::PendingRequestCount(), 1u);  // only the deletion
    Update();
    EXPECT_EQ(State(), title::kSessionDeleting);
    EXPECT_TRUE(xapi::IsSessionHandleOpen(handle));
    Update();
    EXPECT_EQ(State(), title::kSessionNone);
    EXPECT_FALSE(xapi::IsSessionHandleOpen(handle));
}

TEST_F(OnlineSessionTest, StatsSessionIsCreatedSynchronously) {
    title::CreateStatsSession(guest(), session(), 1);
    // No update is needed: the create is not overlapped, so the final state is already set when
    // the call returns.
    EXPECT_EQ(State(), title::kSessionStatsOnly);
    EXPECT_EQ(uint64_t(session()->flags), 0x706u);
    auto creates = CallsOf(xapi::kMsgSessionCreate);
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_FALSE(creates[0].overlapped);
    EXPECT_EQ(Slots(title::kMaxPublicSlots), 1u);

    auto failing = New<title::OnlineSession>();
    title::ConstructOnlineSession(guest(), failing, listener());
    xapi::ScriptRequestResult(xapi::kMsgSessionCreate, {.result = 1627});
    title::CreateStatsSession(guest(), failing, 1);
    // On failure the session must look as if it was never created, with state 0 and the handle at
    // the invalid value 0xFFFFFFFF.
    EXPECT_EQ(failing->base.state, 0u);
    EXPECT_EQ(uint32_t(failing->handle), 0xFFFFFFFFu);
}

// ---- joining and leaving ----

TEST_F(OnlineSessionTest, JoinsKeepSlotsAndOnePeerPerMember) {
    // Three members wish for a private slot but there are only two. The first two fill them and
    // the third falls back to a public slot, giving 2 private and 1 public.
    CreateInLobby();  // 4 public, 2 private
    Join(Member(0xB2, 0, true, true));
    Join(Member(0xA1, kSessionPeerA, false, true));
    auto third = Member(0xC3, kSessionPeerB, false, true);  // private slots are full now
    Join(third);
    EXPECT_EQ(Slots(title::kFilledPrivateSlots), 2u);
    EXPECT_EQ(Slots(title::kFilledPublicSlots), 1u);
    // Each member remembers which kind of slot it really got, not the one it wished for. Leaving
    // needs this to lower the right counter.
    EXPECT_EQ(MemberAt(2)->took_private_slot, 0);
    EXPECT_EQ(MemberAt(0)->took_private_slot, 1);
    // An average of -1 means that no ping has been measured yet.
    EXPECT_EQ(int32_t(MemberAt(2)->average_ping), -1);
    ASSERT_EQ(PeerCount(), 3u);
    // The local member was described with address 0, yet it gets a peer at the loopback address.
    // Without one, the positions of members and peers would no longer match.
    EXPECT_EQ(uint32_t(PeerAt(0)->address.ipv4), kLoopback);  // the local member
    EXPECT_EQ(uint32_t(PeerAt(2)->address.ipv4), kSessionPeerB);

    // This member wished for a private slot but held a public one, so the public count drops to 0
    // and the private count stays at 2.
    title::LeaveOnlineSessionRemote(guest(), session(), third);
    EXPECT_EQ(Slots(title::kFilledPublicSlots), 0u);
    EXPECT_EQ(Slots(title::kFilledPrivateSlots), 2u);
    EXPECT_EQ(MemberCount(), 2);
    EXPECT_EQ(PeerCount(), 2u);
}

TEST_F(OnlineSessionTest, LeavingRemovesTheMembersPeerAtItsPosition) {
    CreateInLobby();
    Join(Member(0xA1, kSessionPeerA));
    auto middle = Member(0xB2, kSessionPeerB);
    Join(middle);
    Join(Member(0xC3, kSessionPeerC));
    // The platform refuses the leave, but the member must go from the local list all the same.
    xapi::ScriptRequestResult(xapi::kMsgSessionLeave, {.result = 1627});  // still removed locally
    title::LeaveOnlineSessionRemote(guest(), session(), middle);
    ASSERT_EQ(MemberCount(), 2);
    // With the middle member gone, the third moves to position 1 in both lists. Removing the peer
    // at another position would pair the remaining members with the wrong machines.
    EXPECT_EQ(uint64_t(MemberAt(1)->xuid), 0xC3u);
    ASSERT_EQ(PeerCount(), 2u);
    EXPECT_EQ(uint32_t(PeerAt(1)->address.ipv4), kSessionPeerC);
}

TEST_F(OnlineSessionTest, FailedPlatformJoinRecordsNothing) {
    CreateInLobby();
    // The platform's answer is checked before anything is recorded, so a failed join leaves no
    // member, no peer and no filled slot to undo.
    xapi::ScriptRequestResult(xapi::kMsgSessionJoin, {.result = 1627});
    Join(Member(0xA1, kSessionPeerA, false, true));
    EXPECT_EQ(MemberCount(), 0);
    EXPECT_EQ(PeerCount(), 0u);
    EXPECT_EQ(Slots(title::kFilledPrivateSlots), 0u);
    EXPECT_EQ(Slots(title::kFilledPublicSlots), 0u);
}

// A member copy that cannot be allocated must not leave a peer behind, or
// every later member would be paired with the wrong peer.
TEST_F(OnlineSessionTest, MemberCopyThatCannotBeAllocatedGetsNoPeer) {
    CreateInLobby();
    Join(Member(0xA1, kSessionPeerA));
    // The description is allocated while memory is still free, so the later failure can only come
    // from the join itself.
    auto unrecorded = Member(0xB2, kSessionPeerB);
    std::vector<uint32_t> hog;
    // Blocks are taken at falling sizes, each until the heap returns 0, so that even small gaps
    // are used up and the member copy finds no room.
    for (uint32_t size : {1u << 20, 1u << 14, 1u << 10, 64u, 16u})
        while (uint32_t block = heap().Alloc(size)) hog.push_back(block);
    Join(unrecorded);
    // The memory has to be given back before the next join, which needs it for its own description
    // and copy.
    for (uint32_t block : hog) heap().Free(block);
    Join(Member(0xC3, kSessionPeerC));
    ASSERT_EQ(MemberCount(), 2);
    ASSERT_EQ(PeerCount(), 2u);
    // Position 1 belongs to the same machine in both lists, which shows that the failed join added
    // to neither.
    EXPECT_EQ(uint32_t(PeerAt(1)->address.ipv4), kSessionPeerC);
    EXPECT_EQ(uint32_t(MemberAt(1)->peer_address), kSessionPeerC);
}

TEST_F(OnlineSessionTest, MemberWithAnInactivePeerLeavesUntilTheGameEnds) {
    // States below 8 remove a member whose peer went inactive. In 8 and 9, while the game is
    // ending and once it has ended, member and peer are both kept and the listener is not told.
    for (uint32_t state : {2u, 5u, 7u, 8u, 9u}) {
        SCOPED_TRACE(state);
        xapi::ResetSessionService();
        SessionListenerCalls().clear();
        auto s = New<title::OnlineSession>();
        title::ConstructOnlineSession(guest(), s, listener());
        title::JoinOnlineSessionRemote(guest(), s, Member(0xA1, kSessionPeerA));
        title::JoinOnlineSessionRemote(guest(), s, Member(0xB2, kSessionPeerB));
        // The address is taken before the update, because after a removal position 0 holds the
        // other member.
        const uint32_t lost =
            title::SessionGetMember(guest(), GuestPtr<title::OnlineSessionBase>(s.address()), 0);
        PeerAt(0)->active = 0;
        s->base.state = state;
        title::UpdateOnlineSession(guest(), s);
        const bool removed = state < 8;
        EXPECT_EQ(title::SessionCountMembers(guest(), GuestPtr<title::OnlineSessionBase>(s.address())),
                  removed ? 1 : 2);
        EXPECT_EQ(PeerCount(), removed ? 1u : 2u);
        std::vector<ListenerCall> told;
        if (removed) told.push_back({title::kListenerMemberLeavingSlot, lost});
        EXPECT_EQ(SessionListenerCalls(), told);
        // The message layer is shared by all rounds. Deleting the session takes its remaining
        // peers away, so that PeerAt(0) in the next round is again that round's first member.
        title::DeleteOnlineSessionObject(guest(), s, 1);
        ASSERT_EQ(PeerCount(), 0u);
    }
}

// ---- pings ----

TEST_F(OnlineSessionTest, FirstPingGoesOutOnTheFirstLobbyUpdateThenEveryTwoSeconds) {
    CreateInLobby();
    Join(Member(0xA1, kSessionPeerA));
    Join(Member(0xB2, 0, true));
    // The clock has not moved since the session was created, so this first ping does not wait for
    // an interval. The local member is pinged too, which makes two records.
    Update();
    auto pings = QueuedRecordsOfKind(OnlineRecordKind::SessionPing);
    ASSERT_EQ(pings.size(), 2u);
    // A first payload byte of 0 asks for an answer, and 1 marks the echo.
    EXPECT_EQ(pings[0].payload, std::vector<uint8_t>{0});
    EXPECT_EQ(uint64_t(MemberAt(0)->last_ping_time), NowMs());

    // Exactly 2000 ms is not enough; the interval has to be exceeded, so the next round goes out
    // at 2001 ms. The queue keeps the earlier records, hence 4 and not 2.
    AdvanceMs(2000);
    Update();
    EXPECT_EQ(QueuedRecordsOfKind(OnlineRecordKind::SessionPing).size(), 2u);
    AdvanceMs(1);
    Update();
    EXPECT_EQ(QueuedRecordsOfKind(OnlineRecordKind::SessionPing).size(), 4u);
}

TEST_F(OnlineSessionTest, NoPingsOutsideTheLobby) {
    Join(Member(0xA1, kSessionPeerA));
    // Being in progress rules out pings even for a member that has never been pinged.
    session()->base.state = title::kSessionInProgress;
    Update();
    EXPECT_TRUE(QueuedRecordsOfKind(OnlineRecordKind::SessionPing).empty());
}

TEST_F(OnlineSessionTest, EchoUpdatesTheRunningAverage) {
    Join(Member(0xA1, kSessionPeerA));
    auto m = MemberAt(0);
    // One earlier ping averaged 100 ms and this echo took 150 ms, so the new average is (100 * 1 +
    // 150) / 2 = 125 over 2 pings.
    m->average_ping = 100;
    m->ping_count = 1u;
    m->last_ping_time = NowMs() - 150;
    auto echo = New<title::OnlineRecord>();
    echo->kind = uint32_t(OnlineRecordKind::SessionPing);
    echo->payload[0] = 1;
    title::HandleSessionPing(guest(), session(), echo, kSessionPeerA);
    EXPECT_EQ(int32_t(m->average_ping), 125);
    EXPECT_EQ(uint32_t(m->ping_count), 2u);

    // With a count of 0 the stored -1 is only a marker and must not enter the average, so the
    // first echo gives exactly 40.
    m->ping_count = 0u;
    m->average_ping = -1;
    m->last_ping_time = NowMs() - 40;
    title::HandleSessionPing(guest(), session(), echo, kSessionPeerA);
    EXPECT_EQ(int32_t(m->average_ping), 40);
}

// A ping is answered only when its sender is the address of a member's machine. For a local member
// that address is loopback, so this machine gets an echo from itself as well.
TEST_F(OnlineSessionTest, PingsAreEchoedOnlyToMembersMachines) {
    Join(Member(0xA1, kSessionPeerA));
    Join(Member(0xB2, 0, true));
    auto ping = [&](uint32_t sender) {
        auto record = New<title::OnlineRecord>();
        record->kind = uint32_t(OnlineRecordKind::SessionPing);
        title::HandleSessionPing(guest(), session(), record, sender);
    };
    // The stranger goes first, while the queue is still empty, so a single queued record of
    // whatever kind would show up here.
    ping(kSessionStranger);
    EXPECT_TRUE(QueuedRecords().empty());
    ping(kSessionPeerA);
    ping(kLoopback);  // this machine pinging its own local member
    auto echoes = QueuedRecordsOfKind(OnlineRecordKind::SessionPing);
    ASSERT_EQ(echoes.size(), 2u);
    EXPECT_EQ(echoes[0].destination, kSessionPeerA);
    EXPECT_EQ(echoes[0].payload, std::vector<uint8_t>{1});
}

// ---- arbitration ----

TEST_F(OnlineSessionTest, UnregisteredMembersAreReportedToTheHost) {
    CreateInLobby();
    Join(Member(0xA1, kSessionPeerA, false, false, true));
    Join(Member(0xB2, kSessionPeerB));
    Join(Member(0xC3, kSessionPeerC));
    // Only 0xA1 and 0xC3 are among the registrants, so 0xB2 is the one member the results do not
    // confirm.
    xapi::SetArbitrationRegistrants({{1, 0xA1}, {2, 0xC3}});
    title::RegisterSessionArbitration(guest(), session());
    // The results can be applied only after the registration has completed, which takes the usual
    // two updates.
    Update();
    Update();
    ASSERT_EQ(State(), title::kSessionRegistered);
    title::ApplyArbitrationResults(guest(), session());
    EXPECT_EQ(MemberAt(0)->arbitration_registered, 1);
    // The unconfirmed member stays in the list at position 1; applying the results only leaves its
    // mark at 0.
    EXPECT_EQ(MemberAt(1)->arbitration_registered, 0);
    EXPECT_EQ(MemberAt(2)->arbitration_registered, 1);
    auto left = QueuedRecordsOfKind(OnlineRecordKind::MemberLeft);
    ASSERT_EQ(left.size(), 1u);
    // The report goes to the member flagged as host and names the missing member by its xuid,
    // eight bytes with the most significant first.
    EXPECT_EQ(left[0].destination, kSessionPeerA);
    EXPECT_EQ(left[0].payload, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0xB2}));
}

}  // namespace test
