/*
 * Reads none of its arguments and returns 0 for each press.
 */
#include "generated/default/scenes/press_handler.h"

namespace title {

uint32_t HandlePressByElementId(Guest&, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(HandlePressByElementId);

}  // namespace title
