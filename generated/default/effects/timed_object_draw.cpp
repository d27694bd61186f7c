/*
 * Registers a draw entry whose body is empty, drawing nothing.
 */
#include "generated/default/effects/timed_object_draw.h"

namespace title {

void DrawTimedObjects(Guest&) {}
TITLE_FUNCTION_SYNTHETIC(DrawTimedObjects);

}  // namespace title
