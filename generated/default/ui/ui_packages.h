#pragma once
// The front-end packages the UI frame hook asks for every frame.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Loads the front-end package of that index (0, 2 or 3) from the front end's
// app request list. No result.
void LoadUiPackage(Guest& g, uint32_t index);

}  // namespace title
