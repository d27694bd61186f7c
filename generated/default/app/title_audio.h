#pragma once
// The title's audio start-up, shutdown and per-frame update: the sound engine,
// the one sound cue table and the three sound resource groups that are bound
// and unbound around the changes between front end and match.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// The sound cue table, 0 before the audio start-up and after its shutdown.
uint32_t GetSoundCueTable(Guest& g);

void InitTitleAudio(Guest& g);
void ShutdownTitleAudio(Guest& g);
void UpdateTitleAudio(Guest& g, float frame_time);
// all 0: groups 3 and 2 (and all sounds stop first); else groups 3, 2 and 1.
void UnbindSoundGroups(Guest& g, uint32_t all);
// all 0: groups 3 and 2, then the front-end cue of group 3; else groups 3, 2 and 1.
void BindSoundGroups(Guest& g, uint32_t all);

}  // namespace title
