#pragma once
// A scene class that publishes its live object in a global word clears the
// word on destruction only while it still names that object: a newer
// instance that took the word over keeps it.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

inline void ClearInstanceWordIfOwn(Guest& g, uint32_t word_address, uint32_t self) {
    (void)g;
    if (Load32(word_address) == self) Store32(word_address, 0);
}

}  // namespace title
