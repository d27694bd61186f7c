#pragma once
// The calling thread's quiet-lookup byte. Loaders that look up optional
// resources set it for the length of a run: while it is set, the registry's
// model and text-batch finds give null for a path that is not registered
// without reporting the miss. Each guest thread has its own byte, so a run on
// one thread never silences another thread's finds.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// The byte's offset in the thread's local-storage block.
inline constexpr uint32_t kQuietResourceLookupOffset = 1;

// The guest address of the calling thread's byte, or 0 for a thread without
// local storage (whose finds always report).
uint32_t QuietResourceLookupFlag(Guest& g);
uint8_t QuietResourceLookup(Guest& g);
// A thread without local storage has no byte to set.
void SetQuietResourceLookup(Guest& g, uint8_t quiet);

}  // namespace title
