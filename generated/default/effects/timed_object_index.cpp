// Least form of the timed-object definition lookup until the definitions
// land: no definition is loaded yet, so every name is missing.

#include "generated/default/effects/timed_object_index.h"

namespace title {

int32_t FindTimedObjectIndex(Guest&, GuestPtr<char>) { return -1; }
TITLE_FUNCTION_SYNTHETIC(FindTimedObjectIndex);

}  // namespace title
