/*
 * Passes the system's notifications to the registered handlers, and hands the result of a system
 * request back to a guest callback. The listener and the request tracker each sit behind a global
 * word in which zero means there is none. PumpSystemNotifications reads at most one notification
 * per call and holds a sign-in change back for a time before delivering it.
 * PollSystemRequestTracker watches the shared request block and lets DispatchSystemRequestResult
 * turn a finished request into a callback code. Without a listener the pump quietly does nothing,
 * whereas a poll without a tracker asserts.
 */
#include "generated/default/online/system_notifications.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/sdk/xapi/xapi_notify.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "generated/default/title_data.h"

namespace title {

using namespace online_data;

namespace {

constexpr uint32_t kErrorInvalidHandle = 6;

GuestPtr<NotificationListener> Listener() {
    return GuestPtr<NotificationListener>(Load32(kNotificationListener));
}

// The dispatcher takes both words by guest address, so they are stored in a stack buffer first.
// Those addresses hold good only until this function returns.
void Deliver(Guest& g, GuestPtr<NotificationListener> listener, uint32_t id, uint32_t parameter) {
    StackBuffer words(g, 8);
    Store32(words.address(), id);
    Store32(words.address() + 4, parameter);
    DispatchNotificationToHandlers(g, GuestPtr<SystemListenerBase>(listener.address()), words.address(),
                                   words.address() + 4);
}

}  // namespace

GuestPtr<NotificationListener> OpenNotificationListener(Guest& g, GuestPtr<NotificationListener> listener) {
    ConstructSystemListenerBase(g, GuestPtr<SystemListenerBase>(listener.address()));
    // Set after the base constructor has run, so that nothing it writes to this field can outlast
    // the listener's own vtable.
    listener->base.vtable = kNotificationListenerVtable;
    listener->hold_stamp = 0;
    listener->held_parameter = 0;
    const uint32_t handle = xapi::XamNotifyCreateListener(kNotifyAreas, kNotifyVersion);
    listener->listener_handle = handle;
    AssertMsgValue(g, handle != 0 && handle != 0xFFFFFFFF, kListenerOpenFailedMessage, handle);
    return listener;
}
TITLE_FUNCTION_SYNTHETIC(OpenNotificationListener);

// Reached through vtable slot 0. Bit 0 of flags also frees the block, and the returned address is
// then only a value, no longer an object to read.
uint32_t CloseNotificationListener(Guest& g, GuestPtr<NotificationListener> listener, uint32_t flags) {
    const bool closed = xapi::CloseNotifyListener(listener->listener_handle);
    AssertMsgValue(g, closed, kListenerCloseFailedMessage, closed ? 0u : kErrorInvalidHandle);
    DestroySystemListenerBase(g, GuestPtr<SystemListenerBase>(listener.address()));
    if (flags & 1) FreeTracked(g, listener.address());
    return listener.address();
}
TITLE_FUNCTION_SYNTHETIC(CloseNotificationListener);

void CreateNotificationListener(Guest& g) {
    const bool exists = Load32(kNotificationListener) != 0;
    AssertMsgValue(g, !exists, kListenerExistsMessage);
    if (exists) return;
    GuestPtr<NotificationListener> block(AllocTracked(g, sizeof(NotificationListener)));
    if (block) OpenNotificationListener(g, block);
    // A failed allocation leaves 0 here, which the pump reads as no listener.
    Store32(kNotificationListener, block.address());
}
TITLE_FUNCTION_SYNTHETIC(CreateNotificationListener);

void DestroyNotificationListener(Guest& g) {
    uint32_t listener = Load32(kNotificationListener);
    AssertMsgValue(g, listener, kNoListenerMessage);
    if (!listener) return;
    // The 1 asks the delete slot to free the block as well as close the handle.
    CallVirtual(g, listener, 0, uint32_t(1));
    Store32(kNotificationListener, 0);
}
TITLE_FUNCTION_SYNTHETIC(DestroyNotificationListener);

void PumpSystemNotifications(Guest& g) {
    GuestPtr<NotificationListener> listener = Listener();
    if (!listener) return;
    const uint32_t now = xapi::TickCount();
    uint32_t id = 0, parameter = 0;
    bool deliver = false;
    if (xapi::XNotifyGetNext(listener->listener_handle, 0, &id, &parameter)) {
        if (id != kNotifySigninChanged) {
            deliver = true;
        } else if (listener->hold_stamp != 0u) {
            // A second change within the hold replaces the held one.
            listener->hold_stamp = 0;
            listener->held_parameter = 0;
            // The newer parameter goes out in this same call instead of waiting out a hold of its
            // own. With the stamp cleared, the expiry test below does not fire, so the handlers
            // get one sign-in change for the two.
            deliver = true;
        } else {
            // 0 means nothing held, so a change read at tick 0 is stamped one
            // millisecond earlier instead of being lost.
            listener->hold_stamp = now != 0 ? now : 0xFFFFFFFF;
            listener->held_parameter = parameter;
        }
    }
    // The unsigned difference stays right when the tick count wraps: a stamp of 0xFFFFFFF0 and a
    // now of 0x10 give 0x20, or 32 milliseconds. The test is strict, so a change exactly as old as
    // the hold waits for a later pump.
    if (listener->hold_stamp != 0u && now - listener->hold_stamp > kSigninHoldMilliseconds) {
        const uint32_t held = listener->held_parameter;
        // Cleared before the handlers run, so that a handler which reaches the pump again cannot
        // deliver the same change twice.
        listener->hold_stamp = 0;
        listener->held_parameter = 0;
        Deliver(g, listener, kNotifySigninChanged, held);
    }
    // When a hold expires in the call that reads another notification, both are delivered, the
    // held change first because it was read earlier.
    if (deliver) Deliver(g, listener, id, parameter);
}
TITLE_FUNCTION_SYNTHETIC(PumpSystemNotifications);

void CreateSystemRequestTracker(Guest& g) {
    const bool exists = Load32(kSystemRequestTracker) != 0;
    AssertMsgValue(g, !exists, kTrackerExistsMessage);
    if (exists) return;
    uint32_t block = AllocTracked(g, kSystemRequestTrackerSize);
    // A zeroed tracker has no callback and nothing pending, so polls dispatch nothing until a
    // request fills it in.
    if (block) std::memset(GuestToHost(block), 0, kSystemRequestTrackerSize);
    Store32(kSystemRequestTracker, block);
}
TITLE_FUNCTION_SYNTHETIC(CreateSystemRequestTracker);

void DestroySystemRequestTracker(Guest& g) {
    uint32_t tracker = Load32(kSystemRequestTracker);
    AssertMsgValue(g, tracker, kNoTrackerMessage);
    if (!tracker) return;
    // A request still pending is dropped with the tracker, and its callback is not called.
    FreeTracked(g, tracker);
    Store32(kSystemRequestTracker, 0);
}
TITLE_FUNCTION_SYNTHETIC(DestroySystemRequestTracker);

void DispatchSystemRequestResult(Guest& g, GuestPtr<SystemRequestTracker> tracker) {
    if (tracker->callback == 0u) return;
    const uint32_t result = GuestPtr<SystemRequestBlock>(kSystemRequestBlock)->results[0];
    const uint32_t state = tracker->state;
    // Stays -1 for a pair with no code, such as result 1 in state 0. Result 0xFFFFFFFF gives 1 in
    // any state; otherwise the state decides, so result 0 gives 0 in state 0 but 2 in state 1.
    int64_t code = -1;
    if (result == 0xFFFFFFFF) {
        code = 1;
    } else if (result == 0 && state == 0) {
        code = 0;
    } else if (result == 0 && state == 1) {
        code = 2;
    } else if (result == 1 && state == 1) {
        code = 3;
    }
    AssertMsgValue(g, code >= 0, kUnexpectedRequestResultMessage, result, state);
    if (code >= 0) CallGuest(g, tracker->callback, uint32_t(code), uint32_t(tracker->context));
    // Cleared for an unexpected result too, so that the next poll does not assert on the same one
    // again.
    tracker->pending = 0;
}
TITLE_FUNCTION_SYNTHETIC(DispatchSystemRequestResult);

void PollSystemRequestTracker(Guest& g) {
    GuestPtr<SystemRequestTracker> tracker(Load32(kSystemRequestTracker));
    AssertMsgValue(g, tracker.address(), kNoTrackerMessage);
    if (!tracker) return;
    GuestPtr<SystemRequestBlock> block(kSystemRequestBlock);
    if (Load8(kSystemRequestReset) != 0) {
        // Lowering the flag makes each reset wipe the block once. The wipe comes before the
        // completion test, which therefore reads the cleared block.
        Store8(kSystemRequestReset, 0);
        std::memset(GuestToHost(kSystemRequestBlock), 0, sizeof(SystemRequestBlock));
    }
    // The tracker's own flag says that a request was made, and the first overlapped word stops
    // reading as pending once the system has finished it. Both are needed, because an idle block
    // does not read as pending either.
    if (tracker->pending != 0 && block->overlapped[0] != kRequestPending)
        DispatchSystemRequestResult(g, tracker);
}
TITLE_FUNCTION_SYNTHETIC(PollSystemRequestTracker);

namespace {
using data_origin::C;
// Starting values for the guest words used above. The object words begin at 0, so the first create
// call finds nothing there, and the vtable entry is what leads DestroyNotificationListener to
// CloseNotificationListener.
const TitleDatum kOnlineData[] = {
    DatumU32("online: notification listener", kNotificationListener, 0, C),
    DatumU32("online: system request tracker", kSystemRequestTracker, 0, C),
    DatumU32("online: save-game manager", kSaveGameManager, 0, C),
    // The request block starts out clear, so the first poll has nothing to reset.
    DatumU32("online: system request reset flag", kSystemRequestReset, 0, C),
    DatumU32("online: notification listener vtable: delete", kNotificationListenerVtable,
             GuestAddressOf<&CloseNotificationListener>(), C),
    DatumText("online: listener exists message", kListenerExistsMessage, "Notification listener exists", C),
    DatumText("online: no listener message", kNoListenerMessage, "No notification listener", C),
    DatumText("online: no tracker message", kNoTrackerMessage, "No system request tracker", C),
    DatumText("online: tracker exists message", kTrackerExistsMessage, "System request tracker exists", C),
    DatumText("online: unexpected request result message", kUnexpectedRequestResultMessage,
              "Unexpected system request result %u in state %u", C),
    DatumText("online: listener open failed message", kListenerOpenFailedMessage,
              "Could not open the notification listener (%08x)", C),
    DatumText("online: listener close failed message", kListenerCloseFailedMessage,
              "Could not close the notification listener (error %u)", C),
};
TITLE_DATA_TABLE(kOnlineData);
}  // namespace

}  // namespace title
