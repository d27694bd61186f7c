// The per-frame routine of the application's user interface, which the render
// thread reaches through the UI frame hook object's table: it has nothing to
// serve until the request queue, sign-in following and package loading it runs
// are built.

#include "generated/default/title_function.h"

namespace title {

void UpdateUiFrameHook(Guest&, uint32_t) {}
TITLE_FUNCTION(0x820e8b38, UpdateUiFrameHook);

}  // namespace title
