#pragma once
// The press handler several scenes route message 14 (code 1) to: it leaves the
// press to the framework's own handling of the element.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Changes nothing, leaves the handled word as it came; 0.
uint32_t HandlePressByElementId(Guest& g, uint32_t object, uint32_t source, uint32_t user_record,
                                uint32_t handled);

}  // namespace title
