/*
 * Prepares message 2003 in memory the caller provides, attaching the four-byte block before the
 * value is written into it.
 */
#include "generated/default/scenes/scene_messages.h"

#include "generated/default/ui/ui_messages.h"

namespace title {

void InitMessage2003(Guest& g, uint32_t message, uint32_t block, uint32_t value) {
    UiMessageInit(g, message, 2003);
    UiMessageInitWithData(g, message, block, 4);
    Store32(block, value);
}
TITLE_FUNCTION_SYNTHETIC(InitMessage2003);

}  // namespace title
