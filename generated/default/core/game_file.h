#pragma once
// Opening the title's slash-separated relative paths under the game root
// through the title's C run time.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// A buffered stream (fopen semantics and modes), or 0.
uint32_t OpenGameFile(Guest& g, GuestPtr<char> path, GuestPtr<char> mode);
// A low-level descriptor (_open flags and permission), or -1.
int32_t ProbeFormattedPath(Guest& g, GuestPtr<char> path, uint32_t flags, uint32_t permission);

}  // namespace title
