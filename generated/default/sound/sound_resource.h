#pragma once
// The resource object of a sound: on load it decodes the whole sound from the
// block the resource system read into one sound buffer, which the cue player
// plays; unloading stops the voices that play it and frees it.

#include <cstddef>
#include <cstdint>

#include "generated/default/sound/audio_voice.h"
#include "generated/default/title_function.h"
#include "generated/default/users/resource_registry.h"

namespace title {

constexpr uint32_t kSoundResourceVtable = 0x8201acf4;

struct SoundResource {
    ResourceObject base;
    be<uint32_t> reserved;
    be<uint32_t> data;                   // the block given to the last load; not owned
    GuestPtr<SoundBuffer> sound_buffer;  // owned; none before loading and after unloading
};
static_assert(sizeof(SoundResource) == 284);
static_assert(offsetof(SoundResource, sound_buffer) == 280);

uint32_t ConstructSoundResource(Guest& g, uint32_t object);
// The table: unload, the deleting destructor, load.
void UnloadSoundResource(Guest& g, GuestPtr<SoundResource> resource);
uint32_t DestroySoundResource(Guest& g, GuestPtr<SoundResource> resource, uint32_t flags);
// True when the sound is ready, or when there is no data to load yet.
bool LoadSoundResource(Guest& g, GuestPtr<SoundResource> resource, GuestPtr<char> name, uint32_t data,
                       uint32_t size, GuestPtr<TitleHeap> heap);

}  // namespace title
