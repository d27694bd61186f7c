#pragma once
// The name table that the start-up installs with the sound engine, as the
// effect system and the title's visual element reach it.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// The installed table, or 0 before the installation.
uint32_t GetInstalledNamedTable(Guest& g);

}  // namespace title
