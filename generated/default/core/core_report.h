#pragma once
// How the core's math and text routines raise their reports.

#include <cstdint>

#include "generated/default/keltalvane_pch.h"

namespace title {

// Reports through the assertion family when `condition` is false. `format` is
// a format text of the title image; `text` (0 for none) a guest text it shows.
void CoreAssertMsg(Guest& g, bool condition, uint32_t format, uint32_t text = 0);
// As CoreAssertMsg, with a whole word as the condition.
void CoreAssertMsgValue(Guest& g, uint32_t value, uint32_t format, uint32_t text = 0);
// A diagnostic print with the title's prefix; always reported.
void CoreDebugPrintfPrefixed(Guest& g, uint32_t format, uint32_t text = 0);

// The title's tracked allocation.
uint32_t CoreAllocTracked(Guest& g, uint32_t size);
void CoreFreeTracked(Guest& g, uint32_t block);

}  // namespace title
