/*
 * Delivers a text address to an element by wrapping a data block in a message, both of them local
 * to the call.
 */
#include "generated/default/menus/message_2016.h"

#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/ui_messages.h"

namespace title {

uint32_t UiSendMessage2016(Guest& g, uint32_t element, uint32_t value) {
    StackBuffer message(g, sizeof(UiMessage));
    StackBuffer block(g, kSetTextBlockSize);
    UiMessageInit(g, message.address(), xui::kMsgSetText);
    UiMessageInitWithData(g, message.address(), block.address(), kSetTextBlockSize);
    // Byte 12 is word 3; it is stored after the init calls so that they cannot overwrite it.
    Store32(block.address() + 12, value);
    return xui::UiSendMessage(g, xui::UiLookupHandle(element), message.address());
}
TITLE_FUNCTION_SYNTHETIC(UiSendMessage2016);

}  // namespace title
