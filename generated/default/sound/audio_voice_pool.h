#pragma once
// The pool of 64 voices, as far as the voices need it so far: the voice table,
// the playing flag's one writer, stopping by sound and by pool, and the
// one-shot play that the cue player uses. Until the pool gets its lock and
// its audio thread, the start-up only brings up the engine, the 3D instance
// and the voices, and a one-shot takes the first idle voice.

#include <cstdint>

#include "generated/default/sound/audio_voice.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kVoiceCount = 64;
inline constexpr uint32_t kVoiceTable = 0x82381cb8;  // 64 voice words

inline GuestPtr<AudioVoice> VoiceAt(uint32_t index) {
    return GuestPtr<AudioVoice>(Load32(kVoiceTable + 4 * index));
}

// The only writer of a voice's playing flag.
void SetVoicePlaying(Guest& g, GuestPtr<AudioVoice> voice, bool playing);
// Stops every voice that plays the sound (no lock).
void StopVoicesOfSound(Guest& g, GuestPtr<SoundBuffer> sound);

void PlaySoundOnVoice(Guest& g, GuestPtr<SoundBuffer> sound, int32_t max_instances, uint32_t positional,
                      GuestPtr<be<float>> position, uint32_t category, uint32_t listener_index, float volume,
                      bool loop);
void StartAudioVoicePool(Guest& g);
void StopAllAudioVoices(Guest& g);
void StopAudioVoicePool(Guest& g);

}  // namespace title
