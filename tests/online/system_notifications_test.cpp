/*
 * Drives the notification pump and the system request tracker through guest memory and checks what
 * reaches their callbacks. Two recorders, called by guest address, append to global vectors that
 * the fixture constructors clear. Pump tests post notifications and run passes at times they
 * choose; a sign-in change is held back for a while, other notifications go out as they are read.
 * Tracker tests place a request's outcome in the tracker and its block, poll, and compare event
 * codes and the pending flag.
 */
#include "generated/default/online/system_notifications.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/default/core/system_services.h"
#include "generated/default/sdk/xapi/xapi_notify.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using namespace title::online_data;
using system_services_data::kSystemEventDispatcher;

struct Delivered {
    uint32_t id, parameter, context;
    bool operator==(const Delivered&) const = default;
};
std::vector<Delivered> g_delivered;

// The id and parameter arrive as guest addresses and are loaded here, while the context is the
// plain value given at registration, 42 in these tests.
void RecordNotification(Guest&, uint32_t id, uint32_t parameter, uint32_t context) {
    g_delivered.push_back({Load32(id), Load32(parameter), context});
}
TITLE_FUNCTION_SYNTHETIC(RecordNotification);

struct Event {
    uint32_t code, context;
    bool operator==(const Event&) const = default;
};
std::vector<Event> g_events;

void RecordEvent(Guest&, uint32_t code, uint32_t context) { g_events.push_back({code, context}); }
TITLE_FUNCTION_SYNTHETIC(RecordEvent);

class NotificationPump : public test::GuestFixture {
  protected:
    NotificationPump() {
        xapi::ClearNotifications();
        // A frequency of 1000 makes one count one millisecond. The lambda captures this fixture,
        // so the destructor has to drop it before the fixture is gone.
        xapi::SetPerformanceClock([this] { return now_ms_; }, 1000);
        g_delivered.clear();
        CreateNotificationListener(guest());
        AddSystemEventHandler(guest(), 0, GuestAddressOf<&RecordNotification>(), 42);
    }
    ~NotificationPump() override {
        // One test destroys the listener itself, and destroying a missing one adds a report, so
        // the word is checked first.
        if (Load32(kNotificationListener)) DestroyNotificationListener(guest());
        xapi::SetPerformanceClock(nullptr, 0);
        xapi::ClearNotifications();
    }
    void Pass(uint64_t at_ms) {
        now_ms_ = at_ms;
        PumpSystemNotifications(guest());
    }
    GuestPtr<NotificationListener> Listener() {
        return GuestPtr<NotificationListener>(Load32(kNotificationListener));
    }

    uint64_t now_ms_ = 5000;
};

TEST_F(NotificationPump, ListenerOpensPlatformListenerAndBecomesDispatcher) {
    EXPECT_NE(Listener()->listener_handle, 0u);
    EXPECT_EQ(Load32(kSystemEventDispatcher), Listener().address());
    CreateNotificationListener(guest());  // a second one is refused
    EXPECT_EQ(ReportCount(), 1u);
    DestroyNotificationListener(guest());
    EXPECT_EQ(Load32(kNotificationListener), 0u);
    EXPECT_EQ(Load32(kSystemEventDispatcher), 0u);
    EXPECT_EQ(ReportCount(), 1u);  // the platform listener closed cleanly
    DestroyNotificationListener(guest());
    EXPECT_EQ(ReportCount(), 2u);
}

TEST_F(NotificationPump, PassWithoutNotificationCallsNoHandler) {
    Pass(5000);
    Pass(7000);
    EXPECT_TRUE(g_delivered.empty());
}

TEST_F(NotificationPump, OtherNotificationsAreDeliveredOnePerPass) {
    xapi::PostNotification(9, 1);
    xapi::PostNotification(11, 3);
    Pass(5000);
    EXPECT_EQ(g_delivered, (std::vector<Delivered>{{9, 1, 42}}));
    Pass(5001);
    EXPECT_EQ(g_delivered, (std::vector<Delivered>{{9, 1, 42}, {11, 3, 42}}));
}

TEST_F(NotificationPump, SecondSigninChangeReplacesTheHeldOne) {
    xapi::PostNotification(kNotifySigninChanged, 1);
    Pass(5000);
    EXPECT_TRUE(g_delivered.empty());
    xapi::PostNotification(kNotifySigninChanged, 2);
    // Just 16 ms have passed, so the second change, not the clock, ends the hold. Parameter 2 is
    // delivered and 1 is lost.
    Pass(5016);
    EXPECT_EQ(g_delivered, (std::vector<Delivered>{{kNotifySigninChanged, 2, 42}}));
    EXPECT_EQ(Listener()->hold_stamp, 0u);
    Pass(9000);
    EXPECT_EQ(g_delivered.size(), 1u);
}

TEST_F(NotificationPump, HeldSigninChangeFallsDueAfterMoreThanOneSecond) {
    xapi::PostNotification(kNotifySigninChanged, 7);
    Pass(5000);
    Pass(6000);  // exactly one second: still held
    EXPECT_TRUE(g_delivered.empty());
    Pass(6001);
    EXPECT_EQ(g_delivered, (std::vector<Delivered>{{kNotifySigninChanged, 7, 42}}));
    Pass(8000);
    EXPECT_EQ(g_delivered.size(), 1u);
}

TEST_F(NotificationPump, HoldSurvivesTickCountWrap) {
    xapi::PostNotification(kNotifySigninChanged, 7);
    // The low 32 bits stand 256 ms before the wrap. 0x2E8 is 744, so the next pass comes 256 + 744
    // = 1000 ms later and the change is still held; 0x2EA is 746, giving 1002 and a delivery.
    // Comparing raw 32-bit ticks instead of their wrapped difference would fail here.
    Pass(0xFFFFFF00ull);
    Pass(0x100000000ull + 0x2E8);  // 1000 ms later across the wrap
    EXPECT_TRUE(g_delivered.empty());
    Pass(0x100000000ull + 0x2EA);
    EXPECT_EQ(g_delivered.size(), 1u);
}

TEST_F(NotificationPump, SigninChangeReadAtTickZeroIsStillHeld) {
    xapi::PostNotification(kNotifySigninChanged, 7);
    Pass(0);
    // Zero in hold_stamp means that nothing is held, so a change read at tick 0 needs another
    // stamp or it would be forgotten.
    EXPECT_NE(Listener()->hold_stamp, 0u);
    Pass(1500);
    EXPECT_EQ(g_delivered, (std::vector<Delivered>{{kNotifySigninChanged, 7, 42}}));
}

TEST_F(NotificationPump, DueHeldChangeGoesFirstWhenAnotherArrivesInTheSamePass) {
    xapi::PostNotification(kNotifySigninChanged, 7);
    Pass(5000);
    xapi::PostNotification(9, 1);
    // 1500 ms after it was read the held change is due, so this single pass makes two deliveries.
    Pass(6500);
    EXPECT_EQ(g_delivered, (std::vector<Delivered>{{kNotifySigninChanged, 7, 42}, {9, 1, 42}}));
    EXPECT_EQ(Listener()->hold_stamp, 0u);
}

class RequestTracker : public test::GuestFixture {
  protected:
    RequestTracker() {
        g_events.clear();
        CreateSystemRequestTracker(guest());
    }
    GuestPtr<SystemRequestTracker> Tracker() {
        return GuestPtr<SystemRequestTracker>(Load32(kSystemRequestTracker));
    }
    GuestPtr<SystemRequestBlock> Block() { return GuestPtr<SystemRequestBlock>(kSystemRequestBlock); }
    // Leaves a request that looks finished: status 0 in overlapped[0], the result beside it, and
    // pending set so that the next poll acts on it. The tracker must already exist.
    void Complete(uint32_t result, uint32_t state) {
        Tracker()->state = state;
        Tracker()->callback = GuestAddressOf<&RecordEvent>();
        Tracker()->context = 77;
        Tracker()->pending = 1;
        Block()->overlapped[0] = 0;
        Block()->results[0] = result;
    }
};

TEST_F(RequestTracker, ResultAndStateMapToEventCodes) {
    struct Case {
        uint32_t result, state, code;
    };
    // Result 0 gives code 0 or 2 by state, result 1 with state 1 gives 3, and 0xFFFFFFFF gives 1
    // for states 0, 1 and 5 alike.
    for (const Case& c : {Case{0, 0, 0}, Case{0, 1, 2}, Case{1, 1, 3}, Case{0xFFFFFFFF, 0, 1},
                          Case{0xFFFFFFFF, 1, 1}, Case{0xFFFFFFFF, 5, 1}}) {
        g_events.clear();
        Complete(c.result, c.state);
        PollSystemRequestTracker(guest());
        EXPECT_EQ(g_events, (std::vector<Event>{{c.code, 77}})) << c.result << "," << c.state;
        EXPECT_EQ(Tracker()->pending, 0u);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(RequestTracker, UnexpectedResultIsReportedAndCallsNothing) {
    Complete(1, 0);
    PollSystemRequestTracker(guest());
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(Tracker()->pending, 0u);
}

TEST_F(RequestTracker, PendingRequestOrMissingCallbackWaits) {
    Complete(0, 0);
    Block()->overlapped[0] = kRequestPending;
    PollSystemRequestTracker(guest());
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(Tracker()->pending, 1u);
    Block()->overlapped[0] = 0;
    // The status is now done, but there is no callback to tell; the request stays pending instead
    // of being dropped.
    Tracker()->callback = 0;
    PollSystemRequestTracker(guest());
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(Tracker()->pending, 1u);
}

TEST_F(RequestTracker, ResetFlagClearsTheBlockBeforePendingIsLookedAt) {
    // Left alone, the pending status would make the poll wait, and result 1 with state 1 would
    // give code 3.
    Complete(1, 1);
    Block()->overlapped[0] = kRequestPending;
    for (uint32_t i = 1; i < 7; ++i) Block()->overlapped[i] = 0xAA;
    Store8(kSystemRequestReset, 1);
    PollSystemRequestTracker(guest());
    // The cleared status is no longer pending and the cleared result is 0: (0, 1) gives 2.
    EXPECT_EQ(g_events, (std::vector<Event>{{2, 77}}));
    EXPECT_EQ(Load8(kSystemRequestReset), 0u);
    std::vector<uint8_t> zero(sizeof(SystemRequestBlock), 0);
    EXPECT_EQ(std::memcmp(GuestToHost(kSystemRequestBlock), zero.data(), zero.size()), 0);
}

TEST_F(RequestTracker, MissingOrSecondTrackerIsReported) {
    CreateSystemRequestTracker(guest());
    EXPECT_EQ(ReportCount(), 1u);
    DestroySystemRequestTracker(guest());
    EXPECT_EQ(Load32(kSystemRequestTracker), 0u);
    // The second create made one report, so the final 3 leaves two for this poll and destroy, both
    // without a tracker.
    PollSystemRequestTracker(guest());
    DestroySystemRequestTracker(guest());
    EXPECT_EQ(ReportCount(), 3u);
}

}  // namespace
