/*
 * Decodes a whole sound into one sound buffer when its resource is loaded, and gives that buffer
 * back on unload. A load opens a temporary reader over the block, sizes the buffer from what the
 * reader announces, decodes straight into the locked buffer and deletes the reader on success and
 * failure alike. Destruction runs the unload first. The table at the end puts unload, destroy and
 * load in slots 0 to 2 of the class.
 */
#include "generated/default/sound/sound_resource.h"

#include <algorithm>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/sound/sound_data.h"
#include "generated/default/sound/sound_source.h"
#include "generated/default/title_data.h"

namespace title {

using namespace sound_data;

uint32_t ConstructSoundResource(Guest&, uint32_t object) {
    std::memset(GuestToHost(object), 0, sizeof(SoundResource));
    GuestPtr<SoundResource>(object)->base.vtable = kSoundResourceVtable;
    return object;
}
TITLE_FUNCTION(0x8216f4f0, ConstructSoundResource);

// The buffer is released before its record is freed, because the release still works on the
// record. Both fields are then cleared, so the unload that the destructor runs after an earlier
// one finds nothing to free.
void UnloadSoundResource(Guest& g, GuestPtr<SoundResource> resource) {
    if (GuestPtr<SoundBuffer> sound = resource->sound_buffer) {
        ReleaseSoundBuffer(g, sound);
        FreeTracked(g, sound.address());
    }
    resource->data = 0u;
    resource->sound_buffer = 0;
}
TITLE_FUNCTION_SYNTHETIC(UnloadSoundResource);

uint32_t DestroySoundResource(Guest& g, GuestPtr<SoundResource> resource, uint32_t flags) {
    UnloadSoundResource(g, resource);
    resource->base.vtable = kResourceObjectVtable;
    if (flags & 1) FreeTracked(g, resource.address());
    return resource.address();
}
TITLE_FUNCTION_SYNTHETIC(DestroySoundResource);

bool LoadSoundResource(Guest& g, GuestPtr<SoundResource> resource, GuestPtr<char> name, uint32_t data,
                       uint32_t size, GuestPtr<TitleHeap> heap) {
    resource->data = data;
    // No earlier buffer is released here, so a resource that holds a sound has to be unloaded
    // before it is loaded again.
    resource->sound_buffer = 0;
    if (!data) return true;

    GuestPtr<SoundSource> source = OpenSoundSource(g, name, data, size);
    if (!source) {
        DebugPrintf(g, kSoundOpenFailedMessage, name);
        return false;
    }
    const uint32_t bytes = SoundSourceDataSize(g, source);
    // The Vorbis reader also answers 0 when the library cannot tell the length, so that case is
    // refused here too.
    if (bytes == 0) {
        DebugPrintf(g, kSoundEmptyMessage, name);
        DeleteSoundSource(g, source);
        return false;
    }

    GuestPtr<SoundBuffer> sound(AllocTracked(g, sizeof(SoundBuffer)));
    if (sound) {
        CreateSoundBuffer(g, sound, int32_t(SoundSourceChannels(g, source)), SoundSourceSampleRate(g, source),
                          int32_t(bytes), false, heap);
    }
    resource->sound_buffer = sound;
    // A failed allocation and a failed lock both end as 0 and share the clean-up below.
    const uint32_t memory = sound ? LockSoundBuffer(g, sound) : 0u;
    if (!memory) {
        DebugPrintf(g, kSoundNoMemoryMessage, name);
        if (sound) {
            ReleaseSoundBuffer(g, sound);
            FreeTracked(g, sound.address());
        }
        DeleteSoundSource(g, source);
        // The field was set before the lock; left as it was, it would point at the freed record
        // and the next unload would free it again.
        resource->sound_buffer = 0;
        return false;
    }

    // A failed first read gives -1, which counts as 0 bytes: the load still succeeds, with a
    // silent sound. With 1000 bytes announced and 600 read, the last 400 are zeroed.
    const int32_t read = SoundSourceRead(g, source, memory, int32_t(bytes));
    // A stream shorter than it announced plays silence for the rest, never stale memory.
    const uint32_t filled = uint32_t(std::clamp<int32_t>(read, 0, int32_t(bytes)));
    std::memset(GuestToHost(memory + filled), 0, bytes - filled);

    UnlockSoundBuffer(g, sound);
    DeleteSoundSource(g, source);
    return true;
}
TITLE_FUNCTION_SYNTHETIC(LoadSoundResource);

namespace {
const TitleDatum kSoundResourceClass[] = {
    DatumU32("SoundResource vtable: unload", kSoundResourceVtable, GuestAddressOf<&UnloadSoundResource>(),
             DataOrigin::Chosen),
    DatumU32("SoundResource vtable: destroy", kSoundResourceVtable + 4,
             GuestAddressOf<&DestroySoundResource>(), DataOrigin::Chosen),
    DatumU32("SoundResource vtable: load", kSoundResourceVtable + 8, GuestAddressOf<&LoadSoundResource>(),
             DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kSoundResourceClass);
}  // namespace

}  // namespace title
