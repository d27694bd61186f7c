#pragma once
// The UI framework's element handles and messages, as far as the title's own
// element classes use them: a handle names the title object behind an element,
// and a message sent to a handle goes to whoever answers for that element.

#include <cstdint>
#include <functional>

#include "generated/default/title_function.h"

namespace title::xui {

struct UiMessage {
    be<uint32_t> size;  // 20
    be<uint32_t> id;
    be<uint32_t> handled;
    be<uint32_t> data_size;
    be<uint32_t> data;
};
static_assert(sizeof(UiMessage) == 20);

constexpr uint32_t kPropertyString = 5;
struct UiPropertyValue {
    be<uint32_t> type;
    be<uint32_t> string;  // UTF-16 text
};
static_assert(sizeof(UiPropertyValue) == 8);

// Binds a handle to the title object behind it (0 unbinds).
void BindElement(uint32_t handle, uint32_t object);
// The object behind a handle, or 0.
uint32_t ElementObject(uint32_t handle);
// Who answers messages sent to a handle: gets the message record, returns the
// send's result. Without one a send returns 0 and changes nothing.
using MessageAnswer = std::function<uint32_t(Guest&, GuestPtr<UiMessage>)>;
void SetMessageAnswer(uint32_t handle, MessageAnswer answer);
uint32_t SendMessage(Guest& g, uint32_t handle, GuestPtr<UiMessage> message);
void ClearElements();

}  // namespace title::xui
