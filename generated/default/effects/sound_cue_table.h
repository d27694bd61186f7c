#pragma once
// The sound engine's named cue table as the effect system and the title's
// visual element reach it.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// The table stored at start-up, or 0 before that.
uint32_t GetSoundCueTable(Guest& g);

}  // namespace title
