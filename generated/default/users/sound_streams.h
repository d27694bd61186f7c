#pragma once
// The four stream slots of the title's streamed sounds (music and other long
// sounds), and the operations that work on all of them at once.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kSoundStreamSlots = 0x822c7008;  // four words
inline constexpr uint32_t kSoundStreamSlotCount = 4;

inline uint32_t SoundStreamSlot(uint32_t i) { return kSoundStreamSlots + 4 * i; }

// `unused`: most callers pass the NamedTable; it is not read.
void StopAllSounds(Guest& g, uint32_t unused);
void ApplyVolumeToRegisteredSounds(Guest& g, int32_t group, float level, float fade_time);
void DestroySoundStreams(Guest& g);

}  // namespace title
