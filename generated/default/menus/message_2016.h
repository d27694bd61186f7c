#pragma once
// The set-text message 2016 sent to an element: the 40-byte block carries the
// text's address in word 3; the framework copies the text.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kSetTextBlockSize = 40;

// Builds {0, 0, 0, value, 0...} on the stack and delivers it to the element
// the handle resolves to; the framework's result.
uint32_t UiSendMessage2016(Guest& g, uint32_t element, uint32_t value);

}  // namespace title
