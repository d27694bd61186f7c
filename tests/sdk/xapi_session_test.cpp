/*
 * Drives the session service through XMsgStartIORequest, which takes a message number and a guest
 * parameter block. The overlapped address picks the path: with one, the call answers 997 and the
 * outcome arrives through PollOverlapped; with zero, the outcome is the return value.
 * ScriptRequestResult sets the outcome for a message and has to come before the request it is
 * meant for. Scripts, recorded calls and registrants are kept by the service and not by the
 * fixture, so it is reset on both sides of each test.
 */
#include "generated/default/sdk/xapi/xapi_session.h"

#include <gtest/gtest.h>

#include "generated/default/sdk/xapi/xapi_overlapped.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "tests/support/guest_fixture.h"

namespace test {

namespace xapi = title::xapi;

class SessionServiceTest : public GuestFixture {
  protected:
    SessionServiceTest() { xapi::ResetSessionService(); }
    ~SessionServiceTest() override { xapi::ResetSessionService(); }

    // Only the first word, the session handle, is filled in.
    uint32_t HandleBlock(uint32_t handle) {
        uint32_t block = Alloc(xapi::kStartBlockSize);
        Store32(block, handle);
        return block;
    }
    uint32_t Start(uint32_t message, uint32_t overlapped) {
        // Handle 1 is never created here; start and end requests are answered from the script
        // without it.
        return xapi::XMsgStartIORequest(xapi::kSessionServiceApp, message, overlapped, HandleBlock(1),
                                        xapi::kStartBlockSize);
    }
};

TEST_F(SessionServiceTest, RequestPendsForItsPollsThenCompletesWithItsResult) {
    // answer is what the start call returns, polls_pending how many polls still read 997, and
    // status and extended what the overlapped record holds in the end.
    struct Case {
        xapi::ScriptedRequest script;
        uint32_t answer, polls_pending, status, extended;
    };
    // 997 is the Win32 code for pending and 1627 the one for a failed function. A failing result
    // shows as the general 1627 in the status, with the exact code only in the extended error.
    const Case cases[] = {
        {{}, 997, 1, 0, 0},
        {{.result = 0x80155201}, 997, 1, 1627, 0x80155201},
        {{.result = 0, .pending_polls = 3}, 997, 3, 0, 0},
        {{.refusal = 5}, 5, 0, 0xAAAA, 0xAAAA},  // a refusal leaves the record alone
    };
    for (const Case& c : cases) {
        uint32_t overlapped = Alloc(xapi::kOverlappedSize);
        // A recognisable value in both words shows whether the service touched the record. After a
        // refusal, the poll simply reads it back.
        Store32(overlapped, 0xAAAA);
        Store32(overlapped + xapi::kOverlappedExtendedError, 0xAAAA);
        xapi::ScriptRequestResult(xapi::kMsgSessionStart, c.script);
        EXPECT_EQ(Start(xapi::kMsgSessionStart, overlapped), c.answer);
        // With pending_polls at 3, three polls read 997 and the fourth gives the result. An empty
        // script pends for one poll.
        for (uint32_t i = 0; i < c.polls_pending; ++i) EXPECT_EQ(xapi::PollOverlapped(overlapped), 997u);
        EXPECT_EQ(xapi::PollOverlapped(overlapped), c.status);
        EXPECT_EQ(xapi::XGetOverlappedExtendedError(overlapped), c.extended);
        EXPECT_EQ(xapi::PendingRequestCount(), 0u);
    }
}

TEST_F(SessionServiceTest, SynchronousCallsAnswerTheScriptedResult) {
    EXPECT_EQ(Start(xapi::kMsgSessionEnd, 0), 0u);
    xapi::ScriptRequestResult(xapi::kMsgSessionEnd, {.result = 1627});
    EXPECT_EQ(Start(xapi::kMsgSessionEnd, 0), 1627u);
    // An unknown message answers 1 and is not recorded, so three requests leave two calls.
    EXPECT_EQ(xapi::XMsgStartIORequest(xapi::kSessionServiceApp, 0xB0099, 0, HandleBlock(1), 4), 1u);
    EXPECT_EQ(xapi::SessionCalls().size(), 2u);
}

TEST_F(SessionServiceTest, CancelDropsAPendingRequest) {
    uint32_t overlapped = Alloc(xapi::kOverlappedSize);
    Start(xapi::kMsgSessionStart, overlapped);
    EXPECT_EQ(xapi::XMsgCancelIORequest(overlapped, 1), 0u);
    // Cancelling completes the record with the cancelled status, so a waiting caller still sees an
    // end. The second cancel finds nothing pending and fails.
    EXPECT_EQ(xapi::PollOverlapped(overlapped), xapi::kErrorCancelled);
    EXPECT_EQ(xapi::XMsgCancelIORequest(overlapped, 1), xapi::kErrorFunctionFailed);
}

TEST_F(SessionServiceTest, HostCreateFillsSessionIdAndNonceAndListeningFollowsTheFlags) {
    uint32_t handle = Alloc(4), nonce = Alloc(8), info = Alloc(xapi::kSessionInfoSize);
    ASSERT_EQ(xapi::XamSessionCreateHandle(handle), 0u);
    uint32_t block = Alloc(xapi::kCreateBlockSize);
    Store32(block + xapi::kCreateFlags, 0x2F);
    // The block carries guest addresses, not values: the service writes the nonce and the session
    // info through them.
    Store32(block + xapi::kCreateNonce, nonce);
    Store32(block + xapi::kCreateInfo, info);
    ASSERT_EQ(xapi::XMsgStartIORequest(xapi::kSessionServiceApp, xapi::kMsgSessionCreate, 0, block,
                                       xapi::kCreateBlockSize),
              0u);
    // The session id is the first eight bytes of the info, and it is the key under which listening
    // is looked up below.
    const uint64_t id = Load64(info);
    EXPECT_NE(id, 0u);
    EXPECT_NE(Load64(nonce), 0u);

    xapi::NetDll_XNetQosListen(guest(), 1, info, 0, 0, 0, xapi::kQosListenEnable);
    EXPECT_TRUE(xapi::IsQosListening(id));
    xapi::NetDll_XNetQosListen(guest(), 1, info, 0, 0, 0, xapi::kQosListenRelease);
    EXPECT_FALSE(xapi::IsQosListening(id));

    EXPECT_TRUE(xapi::IsSessionHandleOpen(Load32(handle)));
    EXPECT_EQ(xapi::CloseSessionHandle(Load32(handle)), 0u);
    // The handle is gone after the first close, so a repeat must report an error.
    EXPECT_NE(xapi::CloseSessionHandle(Load32(handle)), 0u);
}

TEST_F(SessionServiceTest, ArbitrationSizeQueryAnswersTooSmallWithTheSize) {
    xapi::SetArbitrationRegistrants({{1, 0xA1}, {2, 0xB2}});
    uint32_t block = Alloc(xapi::kArbitrationBlockSize);
    // No results buffer has been set yet. The call refuses but leaves the needed size in the
    // block, which is reused for the second call.
    EXPECT_EQ(xapi::XMsgStartIORequest(xapi::kSessionServiceApp, xapi::kMsgArbitrationRegister, 0, block,
                                       xapi::kArbitrationBlockSize),
              xapi::kErrorInsufficientBuffer);
    const uint32_t size = Load32(block + xapi::kArbitrationSize);
    // A 4-byte count followed by one entry per registrant, and two were set.
    EXPECT_EQ(size, 4 + 2 * xapi::kArbitrationRegistrantSize);
    uint32_t results = Alloc(size);
    Store32(block + xapi::kArbitrationResults, results);
    EXPECT_EQ(xapi::XMsgStartIORequest(xapi::kSessionServiceApp, xapi::kMsgArbitrationRegister, 0, block,
                                       xapi::kArbitrationBlockSize),
              0u);
    EXPECT_EQ(Load32(results), 2u);
    // Skips the count and the first entry, then reads 16 bytes into the second, where the value
    // 0xB2 given for it is expected.
    EXPECT_EQ(Load64(results + 4 + xapi::kArbitrationRegistrantSize + 16), 0xB2u);
}

}  // namespace test
