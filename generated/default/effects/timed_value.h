#pragma once
// The current value of a timed record: the float its owner keeps at +8.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

float GetTimedValue(Guest& g, uint32_t record);

}  // namespace title
