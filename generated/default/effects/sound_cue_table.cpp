/*
 * Reads the guest word on each call, so a later installation is picked up.
 */
#include "generated/default/effects/sound_cue_table.h"

#include "generated/default/sound/sound_engine.h"

namespace title {

uint32_t GetInstalledNamedTable(Guest&) { return Load32(kSoundEngineCueTable); }
TITLE_FUNCTION_SYNTHETIC(GetInstalledNamedTable);

}  // namespace title
