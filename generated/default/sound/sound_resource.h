#pragma once
// The least of the sound engine's resource class that resource creation needs:
// a SoundResource object that can be constructed, loaded and deleted. It keeps
// no sound buffer yet.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kSoundResourceVtable = 0x8201acf4;

uint32_t ConstructSoundResource(Guest& g, uint32_t object);
uint32_t DeleteSoundResource(Guest& g, uint32_t object, uint32_t flags);
// Nonzero on success; with no file data (a sound loaded later) it succeeds at once.
uint32_t LoadSoundResource(Guest& g, uint32_t object, GuestPtr<char> name, uint32_t data, uint32_t size,
                           uint32_t heap);

}  // namespace title
