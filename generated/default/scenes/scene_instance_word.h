#pragma once
// A scene class that publishes its live object in a global word: the word is
// cleared when an object goes only while it still names that object, so a
// second object made meanwhile keeps its entry.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

inline void ClearInstanceWordIfOwn(Guest& g, uint32_t word_address, uint32_t self) {
    (void)g;
    if (Load32(word_address) == self) Store32(word_address, 0);
}

}  // namespace title
