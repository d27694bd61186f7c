#pragma once
// The message-29 handler most scenes share: a scene entering (1) or coming
// back (3) becomes the current scene and plays its whole timeline, looped.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Reads word 0 of `data`; the handled word is left alone. Always 0.
uint32_t HandleTransitionStart(Guest& g, uint32_t object, uint32_t data, uint32_t handled);

// Message 30 with word 0 = 2 (the scene is left): the element's flag is set.
void EndLeavingTransition(uint32_t object, uint32_t data);

}  // namespace title
