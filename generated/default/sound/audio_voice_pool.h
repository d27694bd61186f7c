#pragma once
// The pool of 64 voices every sound plays on: start-up of the audio system and
// the pool, the audio thread that keeps streamed voices fed, the choice of a
// voice for a new sound (taking a playing one-shot away when none is idle),
// one-shot play, stopping and shutdown.

#include <cstdint>

#include "generated/default/sound/audio_voice.h"
#include "generated/default/sound/sound_data.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kVoiceCount = 64;
inline constexpr uint32_t kVoiceTable = 0x82381cb8;  // 64 voice words

// The pool's own words; the listener transforms live beside them (voice_statics.h).
struct AudioVoicePoolState {
    be<uint32_t> thread;  // audio thread handle
    be<uint32_t> lock;    // pool lock; its existence marks the pool as started
    uint8_t stop;         // asks the audio thread to end after its pass
    uint8_t pad[3];
};
static_assert(sizeof(AudioVoicePoolState) == 12);

inline GuestPtr<AudioVoicePoolState> AudioVoicePool() {
    return GuestPtr<AudioVoicePoolState>(sound_data::kAudioVoicePoolState);
}

inline GuestPtr<AudioVoice> VoiceAt(uint32_t index) {
    return GuestPtr<AudioVoice>(Load32(kVoiceTable + 4 * index));
}

bool StartAudioVoicePool(Guest& g);
bool StartAudioSystem(Guest& g);
void ShutdownAudioVoicePool(Guest& g);
void ReleaseAudioEngine(Guest& g);

// A voice for `sound`, stopped and owned by the caller, or none when all 64 are owned.
GuestPtr<AudioVoice> AllocateAudioVoice(Guest& g, GuestPtr<SoundBuffer> sound, bool same_sound_first);
// Ends the caller's ownership; the sound plays on.
void ReleaseAudioVoice(Guest& g, GuestPtr<AudioVoice> voice);

void PlaySoundOnVoice(Guest& g, GuestPtr<SoundBuffer> sound, int32_t max_instances, uint32_t positional,
                      GuestPtr<be<float>> position, uint32_t category, uint32_t listener_index, float volume,
                      bool loop);
void StopAllAudioVoices(Guest& g);
// Stops every voice that plays the sound (no lock).
void StopVoicesOfSound(Guest& g, GuestPtr<SoundBuffer> sound);
// The only writer of a voice's playing flag.
void SetVoicePlaying(Guest& g, GuestPtr<AudioVoice> voice, bool playing);

void AudioThreadMain(Guest& g);
// One pass of the audio thread over the 64 voices.
void PumpAudioVoicesOnce(Guest& g);

}  // namespace title
