#pragma once

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Deletes the objects of the first four pointers of `record` that are set: each
// one's deleting destructor (its first virtual operation) with flags 1.
void ReleaseFourObjects(Guest& g, GuestPtr<be<uint32_t>> record);

}  // namespace title
