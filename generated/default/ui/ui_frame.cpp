/*
 * Advances the front end's UI by one step and decides where a pad keystroke goes. UpdateUiFrame
 * takes the lock, works out the elapsed time, does the input work in mode 0 and then runs the
 * framework's timers. RouteOneKeystroke looks up the user's redirect byte and passes the key
 * either to the framework or along the callback list. The redirect setters change those bytes
 * between steps, so a change takes effect with the next keystroke routed.
 */
#include "generated/default/ui/ui_frame.h"

#include <string>

#include "generated/default/gfx/title_clock.h"
#include "generated/default/sdk/xapi/xapi_input.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/ui/front_end_callbacks.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/ui_input_data.h"
#include "generated/default/ui/ui_pads.h"
#include "runtime/logging/logging.h"

namespace title {

using namespace ui_data;

namespace {

// Keys the front end never routes anywhere (they arrive without a character).
constexpr uint16_t kDroppedKeyA = 0x25;
constexpr uint16_t kDroppedKeyB = 0x27;
constexpr uint32_t kKeystrokeRead = 0;

void CallFrontEndCallbacks(Guest& g, uint32_t keystroke) {
    // Every record is called, active or not: a removal takes effect at the
    // next purge, and a removal during the pass does not stop it.
    StackBuffer position_word(g, 4);
    // The iterator's position is a word in guest memory because ListIteratorNext updates it
    // through a pointer. It has moved past the node before that node's callback runs.
    auto position = position_word.As<be<uint32_t>>();
    *position = uint32_t(FrontEndCallbackList()->handlers.head);
    while (*position != 0u) {
        GuestPtr<RequestListNode> node(ListIteratorNext(g, position));
        GuestPtr<FrontEndCallback> record(node->value);
        CallGuest(g, record->callback, keystroke, uint32_t(record->context));
    }
}

std::string FocusText(uint8_t user) {
    const xui::ElementState focus = xui::GetElementState(xui::FocusOf(user));
    return focus.exists ? focus.class_name + " " + focus.identifier : std::string("nothing");
}

void RouteOneKeystroke(Guest& g) {
    StackBuffer buffer(g, sizeof(xui::UiKeystroke));
    auto keystroke = buffer.As<xui::UiKeystroke>();
    // One call per full step: further queued keystrokes wait for later steps. A status other than
    // 0 means there is nothing to route.
    if (xapi::InputGetKeystroke(g, kUiAnyUser, kUiAnyUser, keystroke.address()) != kKeystrokeRead) return;
    // Keystrokes with a character are read and dropped.
    if (keystroke->character != 0u) return;
    const uint16_t key = keystroke->virtual_key;
    if (key == kDroppedKeyA || key == kDroppedKeyB) return;
    // Read once before dispatch: a handler may change the redirect byte, and the log line below
    // must still name the route this key took.
    const bool redirected = IsUserInputRedirected(g, keystroke->user) != 0;
    if (!redirected) {
        xui::UiProcessKeystroke(g, keystroke.address());
    } else {
        CallFrontEndCallbacks(g, keystroke.address());
    }
    // Where the key left the user's focus: the trace of a player's way through the menus.
    TERN_LOG_DEBUG("ui", "key 0x{:04X} flags {} of user {} {}: focus on {}", key, uint16_t(keystroke->flags),
                   unsigned(keystroke->user), redirected ? "to the callbacks" : "to the scenes",
                   FocusText(keystroke->user));
}

void WriteRedirect(uint8_t user, uint8_t value) {
    if (user < kUiUserCount) {
        Store8(kUserInputRedirect + user, value);
    } else if (user == kUiAnyUser) {
        for (uint32_t u = 0; u < kUiUserCount; ++u) Store8(kUserInputRedirect + u, value);
    }
}

}  // namespace

void UpdateUiFrame(Guest& g, uint32_t mode) {
    ScopedFrontEndLock lock(g);
    // Leaving here keeps the old update time, so the next step that gets the lock also counts the
    // time skipped now.
    if (!lock.held()) return;

    const float now = float(ReadTimerSeconds(g));
    const float last = LoadF32(kUiLastUpdateTime);
    float dt = now - last;
    if (dt > LoadF32(kUiMaxFrameStep)) dt = LoadF32(kUiMaxFrameStep);
    // A stored time of 0 means no earlier step, so there is no interval to measure. Without this
    // test the first step would advance the timers by up to the cap.
    if (last == 0.0f) dt = 0.0f;

    if (mode == 0) {
        UpdateUiPadStates(g, nullptr);
        GuestPtr<EventHandlerList> callbacks = FrontEndCallbackList();
        // Purging comes before routing, so records removed since the last full step are gone
        // before a keystroke can reach the list.
        if (callbacks->dirty != 0) {
            PurgeInactiveHandlers(g, callbacks.At(&EventHandlerList::handlers));
            callbacks->dirty = 0;
        }
        RouteOneKeystroke(g);
    }

    xui::UiRunTimers(g, float(double(dt) * double(LoadF32(kUiTimerScale))));
    // The real time is stored, not the capped one, so time over the cap is dropped. With last 10.0
    // and now 10.5 the timers advance 0.1 s and the other 0.4 s is never made up.
    StoreF32(kUiLastUpdateTime, now);
}
TITLE_FUNCTION_SYNTHETIC(UpdateUiFrame);

uint8_t IsUserInputRedirected(Guest&, uint8_t user) {
    // A single user gets the stored byte itself, while the any-user query gives exactly 0 or 1.
    if (user < kUiUserCount) return Load8(kUserInputRedirect + user);
    if (user != kUiAnyUser) return 0;
    for (uint32_t u = 0; u < kUiUserCount; ++u) {
        if (Load8(kUserInputRedirect + u) != 0) return 1;
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(IsUserInputRedirected);

void SetUserInputRedirect(Guest&, uint8_t user) { WriteRedirect(user, 1); }
TITLE_FUNCTION_SYNTHETIC(SetUserInputRedirect);

void ClearUserInputRedirect(Guest&, uint8_t user) { WriteRedirect(user, 0); }
TITLE_FUNCTION_SYNTHETIC(ClearUserInputRedirect);

void SetUiInputDevice(Guest&, uint32_t index, uint32_t device) {
    // The table has four entries; a wider index would write past it.
    if (index < kUiUserCount) Store32(kUiInputDeviceTable + 4 * index, device);
}
TITLE_FUNCTION(0x82204fa8, SetUiInputDevice);

// A result of 0 stands both for an index past the table and for an entry that holds 0.
uint32_t UiInputDevice(uint32_t index) {
    return index < kUiUserCount ? Load32(kUiInputDeviceTable + 4 * index) : 0;
}

}  // namespace title
