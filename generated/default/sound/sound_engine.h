#pragma once
// The part of the sound engine that the cue player and the stream slots rely
// on: streamed sounds with their group and volume, and the engine's cue table
// word; one-shot sounds start on the voice pool (audio_voice_pool.h). A stream
// here only records what it was asked to play until it is stopped.

#include <cstdint>

#include "generated/default/sound/audio_voice_pool.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kSoundEngineCueTable = 0x82381710;
inline constexpr uint32_t kStreamedSoundVtable = 0x84660000;
inline constexpr uint32_t kCueTableAlreadySetMessage = 0x820157d8;
inline constexpr uint32_t kStreamNameCapacity = 240;

struct StreamedSound {
    be<uint32_t> vtable;
    uint8_t voice_playing;  // the voice's state
    uint8_t playing;        // copied from the voice by IsStreamedSoundPlaying
    uint8_t loop;
    uint8_t flag;
    be<float> base_volume;
    be<float> volume;
    be<float> target_volume;
    be<float> volume_step;  // per second, 0 when not ramping
    be<int32_t> mode;
    be<float> vector[4];
    be<float> pitch;
    be<uint32_t> play_count;
    char name[kStreamNameCapacity];  // sound being streamed
    be<uint32_t> reserved;
    be<int32_t> group;
};
static_assert(sizeof(StreamedSound) == 300);
static_assert(offsetof(StreamedSound, group) == 296);

void ConstructStreamedSound(Guest& g, GuestPtr<StreamedSound> stream, GuestPtr<char> name, uint32_t flag);
uint8_t IsStreamedSoundPlaying(Guest& g, GuestPtr<StreamedSound> stream);
void PlayStreamedSound(Guest& g, GuestPtr<StreamedSound> stream, GuestPtr<char> name, bool loop);
void SetStreamedSoundVolume(Guest& g, GuestPtr<StreamedSound> stream, float level, float fade_time);
void SetSoundEngineCueTable(Guest& g, uint32_t table);

}  // namespace title
