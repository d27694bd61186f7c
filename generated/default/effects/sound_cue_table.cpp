#include "generated/default/effects/sound_cue_table.h"

#include "generated/default/sound/sound_engine.h"

namespace title {

uint32_t GetSoundCueTable(Guest&) { return Load32(kSoundEngineCueTable); }
TITLE_FUNCTION(0x820d1748, GetSoundCueTable);

}  // namespace title
