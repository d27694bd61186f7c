#pragma once

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Index of the first timed-object definition named `name`, -1 when none.
int32_t FindTimedObjectIndex(Guest& g, GuestPtr<char> name);

}  // namespace title
