#pragma once
// Streamed sounds: music and other long sounds read block by block from a game
// file into a three-block stream buffer while their voice plays, with looping,
// the fade-in of a looping start and timed fades; and the engine's cue table word.

#include <cstdint>

#include "generated/default/core/named_object.h"
#include "generated/default/sound/audio_voice_pool.h"
#include "generated/default/sound/sound_source.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kSoundEngineCueTable = 0x82381710;
inline constexpr uint32_t kStreamedSoundVtable = 0x84660000;
inline constexpr uint32_t kCueTableAlreadySetMessage = 0x820157d8;
inline constexpr int32_t kStreamBlockBytes = 0x20000;

// The flag byte of the base is the loop flag.
struct StreamedSound {
    NamedObject base;
    GuestPtr<SoundBuffer> buffer;  // owned, made on the first play and kept
    GuestPtr<AudioVoice> voice;    // held from a play until the next one or destruction
    GuestPtr<SoundSource> source;  // owned
    be<uint32_t> bytes_streamed;   // since the last start or rewind
    be<uint32_t> total_bytes;
    uint8_t playing;  // the last answer of IsStreamedSoundPlaying
    uint8_t pad[3];
    be<uint32_t> reserved;
    be<uint32_t> id;  // what the caller plays; the cue player's group
};
static_assert(sizeof(StreamedSound) == 300);
static_assert(offsetof(StreamedSound, id) == 296);

void ConstructStreamedSound(Guest& g, GuestPtr<StreamedSound> stream, GuestPtr<char> name, uint32_t flag);
uint32_t DestroyStreamedSound(Guest& g, GuestPtr<StreamedSound> stream, uint32_t flags);
void PlayStreamedSound(Guest& g, GuestPtr<StreamedSound> stream, GuestPtr<char> name, bool loop);
void StartStreamedSound(Guest& g, GuestPtr<StreamedSound> stream, uint32_t positional,
                        GuestPtr<be<float>> position, uint32_t category, uint32_t id, float volume);
void StopStreamedSound(Guest& g, GuestPtr<StreamedSound> stream);
void SetStreamedSoundVolume(Guest& g, GuestPtr<StreamedSound> stream, float level, float fade_time);
uint8_t IsStreamedSoundPlaying(Guest& g, GuestPtr<StreamedSound> stream);
// The voice's stream function: fills `count` bytes, returns those that came from the source.
uint32_t FillStreamedSoundBuffer(Guest& g, uint32_t destination, uint32_t count,
                                 GuestPtr<StreamedSound> stream);
void SetSoundEngineCueTable(Guest& g, uint32_t table);

}  // namespace title
