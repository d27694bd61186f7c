#pragma once
// Message builders of the scenes.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// UI message 2003 with the 4-byte block {value}.
void InitMessage2003(Guest& g, uint32_t message, uint32_t block, uint32_t value);

}  // namespace title
