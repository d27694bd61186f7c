#pragma once
// The C run time's process entry: the heap, the static initialisers, the
// title's process main with the launch arguments, then the exit list.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::crt {

// The whole heap region the kernel gives the title.
inline constexpr uint32_t kTitleHeapMb = 256;

uint32_t RunTitleProcess(Guest& g);

}  // namespace title::crt
