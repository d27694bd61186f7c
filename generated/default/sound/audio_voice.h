#pragma once
// One voice of the pool and the sample memory it plays. A voice binds a
// sound's samples to a source voice of the audio engine and carries the play
// parameters (volume and its fade, position, listener, category, loop) and the
// 3D records of its mix; it is fed once with a sound held whole, or block by
// block from a stream by the audio thread.

#include <atomic>
#include <cstdint>

#include "generated/default/core/title_heap.h"
#include "generated/default/sdk/audio/audio_3d.h"
#include "generated/default/title_function.h"

namespace title {

// The sample buffers of one sound: one for a sound held whole, three rotating
// ones for a stream.
struct SoundBufferSet {
    be<uint32_t> buffers;  // guest array of `count` buffer addresses
    be<int32_t> count;
    be<int32_t> cursor;  // next buffer to queue
};
static_assert(sizeof(SoundBufferSet) == 12);

struct SoundBuffer {
    GuestPtr<SoundBufferSet> buffer_set;  // none after release
    be<int32_t> size_bytes;               // of each buffer: whole sample frames
    be<uint32_t> sample_rate;
    be<int32_t> channels;        // 1 or 2
    be<uint32_t> locked_memory;  // none while not locked
    be<int32_t> playing_voices;
    uint8_t streamed;
    uint8_t pad[3];
    GuestPtr<TitleHeap> heap;  // where buffer 0 comes from; none: the general allocator
};
static_assert(sizeof(SoundBuffer) == 32);

// A guest function (buffer, size in bytes, context) -> bytes written, 0 to size.
// It runs on the audio thread with the pool lock held.
using StreamFillFunction = uint32_t;

constexpr uint32_t kListenerCount = 4;
constexpr uint32_t kOutputChannelCount = 6;

struct AudioVoice {
    GuestPtr<SoundBuffer> sound;
    be<uint32_t> engine_voice;  // source voice handle of the audio engine, 0 for none
    uint8_t loop;
    uint8_t pad0[3];
    be<float> base_volume;
    be<float> volume;
    be<float> target_volume;
    be<float> volume_step;  // per second
    uint8_t allocated;
    uint8_t pad1[3];
    be<StreamFillFunction> stream_fill;
    be<uint32_t> stream_context;
    be<int32_t> start_stamp;
    uint8_t positional;
    uint8_t pad2[3];
    be<float> position[4];
    be<uint32_t> listener;  // one of the pool's four listener transforms
    be<uint32_t> category;  // 1 is music; 0 to 2 pick a user volume setting
    audio::X3DAUDIO_EMITTER emitter;
    audio::X3DAUDIO_DSP_SETTINGS dsp_settings;  // its coefficient array belongs to the voice
    be<int32_t> engine_channels;                // -1 before the first engine voice
    be<int32_t> engine_sample_rate;             // -1 before the first engine voice
    be<uint32_t> output_matrix;                 // guest float array, or none
    be<uint32_t> output_matrix_capacity;        // floats
    uint8_t playing;                            // written only through SetVoicePlaying
    // Set once the stream's fill has run after a start and what it wrote is
    // queued (or it wrote nothing): until then an empty queue only means the
    // first block has not arrived. Accessed through StreamFed.
    uint8_t stream_fed;
    uint8_t reserved[50];
};
static_assert(sizeof(AudioVoice) == 252);
static_assert(offsetof(AudioVoice, emitter) == 72);
static_assert(offsetof(AudioVoice, playing) == 200);

// The audio thread sets the stream mark while the main thread reads it without
// the pool lock: the mark is set (release) only after its block is queued, and
// read (acquire) before the engine's queue, so a reader that sees it set also
// sees that block.
inline std::atomic_ref<uint8_t> StreamFed(GuestPtr<AudioVoice> voice) {
    return std::atomic_ref<uint8_t>(voice->stream_fed);
}

// Voices.
GuestPtr<AudioVoice> ConstructAudioVoice(Guest& g, GuestPtr<AudioVoice> voice);
void ResetVoiceParameters(Guest& g, GuestPtr<AudioVoice> voice);
void StartAudioVoice(Guest& g, GuestPtr<AudioVoice> voice, GuestPtr<SoundBuffer> sound, bool loop,
                     uint32_t category);
void StopAudioVoice(Guest& g, GuestPtr<AudioVoice> voice);
void DestroyAudioVoice(Guest& g, GuestPtr<AudioVoice> voice);
void SetVoiceStream(Guest& g, GuestPtr<AudioVoice> voice, StreamFillFunction fill, uint32_t context);
// On the audio thread, with the pool lock held.
void PumpAudioVoiceStream(Guest& g, GuestPtr<AudioVoice> voice);

// Sound buffers.
GuestPtr<SoundBuffer> CreateSoundBuffer(Guest& g, GuestPtr<SoundBuffer> sound, int32_t channels,
                                        uint32_t sample_rate, int32_t size_bytes, bool streamed,
                                        GuestPtr<TitleHeap> heap);
void ReleaseSoundBuffer(Guest& g, GuestPtr<SoundBuffer> sound);
uint32_t LockSoundBuffer(Guest& g, GuestPtr<SoundBuffer> sound);
void UnlockSoundBuffer(Guest& g, GuestPtr<SoundBuffer> sound);
void SetSoundBufferFormat(Guest& g, GuestPtr<SoundBuffer> sound, int32_t channels, uint32_t sample_rate);

}  // namespace title
