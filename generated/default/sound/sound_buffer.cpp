// The sample memory of one sound: created whole or streamed, locked while its
// owner reads a whole sound into it, released with its voices stopped.

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/sound/audio_voice.h"
#include "generated/default/sound/audio_voice_pool.h"
#include "generated/default/sound/sound_data.h"

namespace title {

using namespace sound_data;

namespace {

// A streamed sound gets three blocks of size_bytes each, a whole sound only one.
constexpr int32_t kStreamBufferCount = 3;

// Buffer 0 goes back to the heap it came from, the others to the general allocator.
void FreeSampleBuffer(Guest& g, GuestPtr<TitleHeap> heap, int32_t index, uint32_t block) {
    // A set that failed half way still has zeros in its later slots, and the walk over all slots
    // passes them here.
    if (block == 0) return;
    if (index == 0 && heap) {
        FreeToTitleHeap(g, block);
    } else {
        FreeTracked(g, block);
    }
}

// The blocks go before the array that lists them, and the array before the set that holds its
// address and count. A half-built set is accepted: the array may be 0.
void FreeBufferSet(Guest& g, GuestPtr<TitleHeap> heap, GuestPtr<SoundBufferSet> set) {
    const uint32_t array = set->buffers;
    if (array != 0) {
        for (int32_t i = 0; i < set->count; ++i)
            FreeSampleBuffer(g, heap, i, Load32(array + 4 * uint32_t(i)));
    }
    FreeTracked(g, array);
    FreeTracked(g, set.address());
}

}  // namespace

// Returns `sound` even when memory runs out, so the result says nothing about success. A
// buffer_set of 0 is the sign of failure, and LockSoundBuffer checks for it.
GuestPtr<SoundBuffer> CreateSoundBuffer(Guest& g, GuestPtr<SoundBuffer> sound, int32_t channels,
                                        uint32_t sample_rate, int32_t size_bytes, bool streamed,
                                        GuestPtr<TitleHeap> heap) {
    AssertMsg(g, channels == 1 || channels == 2, kBadChannelCountMessage, channels);
    const int32_t frame_bytes = channels * 2;
    // Samples take 2 bytes per channel, so a stereo frame is 4 bytes: 4096 passes, 4098 leaves 2
    // over and fails. The frame_bytes test comes first to keep a channel count of 0 out of the
    // division.
    AssertMsg(g, size_bytes > 0 && frame_bytes > 0 && size_bytes % frame_bytes == 0, kBadBufferSizeMessage,
              size_bytes);
    sound->size_bytes = size_bytes;
    sound->sample_rate = sample_rate;
    sound->channels = channels;
    sound->streamed = streamed ? 1 : 0;
    sound->heap = heap;
    sound->locked_memory = 0u;
    sound->playing_voices = 0;
    sound->buffer_set = 0;

    // Every buffer or none: a set that could not be completed is given back whole.
    const int32_t count = streamed ? kStreamBufferCount : 1;
    GuestPtr<SoundBufferSet> set(AllocTracked(g, sizeof(SoundBufferSet)));
    if (set) {
        set->count = count;
        set->cursor = 0;
        set->buffers = AllocTracked(g, 4 * uint32_t(count));
    }
    bool complete = set && set->buffers != 0u;
    if (complete) {
        for (int32_t i = 0; i < count; ++i) Store32(set->buffers + 4 * uint32_t(i), 0);
        // A negative size becomes 0 here; converted directly it would ask for almost 4 GB.
        const uint32_t size = size_bytes > 0 ? uint32_t(size_bytes) : 0u;
        for (int32_t i = 0; i < count && complete; ++i) {
            // FreeSampleBuffer repeats this choice by index and heap, so both conditions must
            // change together.
            const uint32_t block =
                i == 0 && heap ? AllocFromTitleHeap(g, heap, size, false) : AllocTracked(g, size);
            Store32(set->buffers + 4 * uint32_t(i), block);
            complete = block != 0;
        }
    }
    if (!complete) {
        if (set) FreeBufferSet(g, heap, set);
        AssertMsg(g, 0, kBufferAllocationMessage);
        return sound;
    }
    sound->buffer_set = set;
    return sound;
}

// Voices are stopped first because they may still be reading the blocks freed below. The
// SoundBuffer record itself stays with the caller, as DestroyStreamedSound shows by freeing it
// afterwards.
void ReleaseSoundBuffer(Guest& g, GuestPtr<SoundBuffer> sound) {
    StopVoicesOfSound(g, sound);
    AssertMsg(g, sound->playing_voices == 0, kReleasePlayingSoundMessage, int32_t(sound->playing_voices));
    AssertMsg(g, sound->locked_memory == 0u, kReleaseLockedSoundMessage);
    if (GuestPtr<SoundBufferSet> set = sound->buffer_set) {
        FreeBufferSet(g, sound->heap, set);
        sound->buffer_set = 0;
    }
}

// The lock is only a mark: locked_memory holds the block's address while locked and 0 otherwise.
// No thread waits on it.
uint32_t LockSoundBuffer(Guest& g, GuestPtr<SoundBuffer> sound) {
    if (sound->streamed != 0) {
        AssertMsg(g, 0, kStreamedLockMessage);
        return 0;
    }
    AssertMsg(g, sound->locked_memory == 0u, kAlreadyLockedMessage);
    GuestPtr<SoundBufferSet> set = sound->buffer_set;
    if (!set) {
        AssertMsg(g, 0, kNoSampleMemoryMessage);
        return 0;
    }
    sound->locked_memory = Load32(set->buffers);
    return sound->locked_memory;
}

void UnlockSoundBuffer(Guest& g, GuestPtr<SoundBuffer> sound) {
    if (sound->streamed != 0) {
        AssertMsg(g, 0, kStreamedLockMessage);
        return;
    }
    AssertMsg(g, sound->locked_memory != 0u, kNotLockedMessage);
    sound->locked_memory = 0u;
}

// Only the description changes; the blocks keep their byte size. This lets PlayStreamedSound reuse
// one buffer for sources of different formats.
void SetSoundBufferFormat(Guest& g, GuestPtr<SoundBuffer> sound, int32_t channels, uint32_t sample_rate) {
    AssertMsg(g, sound->streamed != 0, kWholeSoundFormatMessage);
    sound->channels = channels;
    sound->sample_rate = sample_rate;
}

}  // namespace title
