#pragma once
// Stand-ins for three front-end resource operations whose owners are not
// built yet: each does nothing. Callers reach them through their guest
// entries, so the real operations replace these bodies in place.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// Releases and registers again the resource of a front-end resource slot.
void RegisterFontResource(Guest& g, uint32_t slot);
// With no name: sends the front-end resource of `slot` a message 40 carrying `flag`.
void UnregisterUiResource(Guest& g, uint32_t name, uint32_t flag, uint32_t slot);

// Loads the front-end package of that index (0, 2 or 3).
void LoadUiPackage(Guest& g, uint32_t index);

}  // namespace title
