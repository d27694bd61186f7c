// The voice table and what the voices need of their pool until the pool's
// lock, audio thread and voice choice exist.

#include "generated/default/sound/audio_voice_pool.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/sdk/audio/audio_engine.h"
#include "generated/default/sound/audio_globals.h"
#include "generated/default/sound/sound_data.h"
#include "generated/default/sound/voice_mix.h"
#include "generated/default/sound/voice_statics.h"

namespace title {

using namespace sound_data;

namespace {

// The engine, its output voice, the 3D instance and the listener record.
bool StartAudioEngine(Guest& g) {
    GuestPtr<AudioSystemGlobals> globals = AudioGlobals();
    if (globals->engine == 0u) {
        uint32_t engine = 0;
        const int32_t result = audio::XAudio2Create(&engine, 0, 0x10);
        if (result < 0) {
            AssertMsg(g, 0, kEngineStartMessage, uint32_t(result));
            return false;
        }
        globals->engine = engine;
    }
    if (globals->output_voice == 0u) {
        uint32_t output = 0;
        const int32_t result = audio::CreateMasteringVoice(globals->engine, &output);
        if (result < 0) {
            AssertMsg(g, 0, kEngineStartMessage, uint32_t(result));
            return false;
        }
        globals->output_voice = output;
    }
    audio::X3DAudioInitialize(audio::SPEAKER_5POINT1, LoadF32(kSpeedOfSound),
                              globals.At(&AudioSystemGlobals::instance));
    InitAudioListenerRecord(g);
    return true;
}

}  // namespace

void SetVoicePlaying(Guest&, GuestPtr<AudioVoice> voice, bool playing) { voice->playing = playing ? 1 : 0; }

void StopVoicesOfSound(Guest& g, GuestPtr<SoundBuffer> sound) {
    for (uint32_t i = 0; i < kVoiceCount; ++i) {
        GuestPtr<AudioVoice> voice = VoiceAt(i);
        if (voice && voice->sound == sound) StopAudioVoice(g, voice);
    }
}

void PlaySoundOnVoice(Guest& g, GuestPtr<SoundBuffer> sound, int32_t /*max_instances*/, uint32_t positional,
                      GuestPtr<be<float>> position, uint32_t category, uint32_t listener_index, float volume,
                      bool loop) {
    GuestPtr<AudioVoice> voice;
    for (uint32_t i = 0; i < kVoiceCount && !voice; ++i) {
        GuestPtr<AudioVoice> candidate = VoiceAt(i);
        if (candidate && candidate->allocated == 0 && candidate->playing == 0) voice = candidate;
    }
    if (!voice) return;
    if (listener_index >= kListenerCount) {
        AssertMsg(g, 0, kBadListenerIndexMessage, listener_index);
        listener_index = 0;
    }
    voice->base_volume = volume;
    voice->volume = volume;
    voice->target_volume = volume;
    voice->volume_step = 0.0f;
    voice->positional = uint8_t(positional);
    voice->listener = AudioListenerTransform(listener_index);
    if (position) {
        for (uint32_t k = 0; k < 4; ++k) voice->position[k] = float(position[k]);
    }
    StartAudioVoice(g, voice, sound, loop, category);
}
TITLE_FUNCTION(0x8211cc70, PlaySoundOnVoice);

void StartAudioVoicePool(Guest& g) {
    if (!StartAudioEngine(g)) return;
    for (uint32_t i = 0; i < kVoiceCount; ++i) {
        if (Load32(kVoiceTable + 4 * i) != 0) continue;
        GuestPtr<AudioVoice> voice(AllocTracked(g, sizeof(AudioVoice)));
        if (voice) ConstructAudioVoice(g, voice);
        Store32(kVoiceTable + 4 * i, voice.address());
    }
}

void StopAllAudioVoices(Guest& g) {
    for (uint32_t i = 0; i < kVoiceCount; ++i) {
        if (GuestPtr<AudioVoice> voice = VoiceAt(i)) StopAudioVoice(g, voice);
    }
}

void StopAudioVoicePool(Guest& g) {
    for (uint32_t i = 0; i < kVoiceCount; ++i) {
        GuestPtr<AudioVoice> voice = VoiceAt(i);
        if (!voice) continue;
        voice->allocated = 0;
        DestroyAudioVoice(g, voice);
        FreeTracked(g, voice.address());
        Store32(kVoiceTable + 4 * i, 0);
    }
    GuestPtr<AudioSystemGlobals> globals = AudioGlobals();
    if (globals->engine != 0u) audio::Release(globals->engine);
    globals->engine = 0u;
    globals->output_voice = 0u;
}

}  // namespace title
