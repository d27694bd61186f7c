// The voice pool: start-up, the audio thread, voice choice, one-shot play,
// stopping and shutdown.

#include "generated/default/sound/audio_voice_pool.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/voice_chat.h"
#include "generated/default/sdk/audio/audio_engine.h"
#include "generated/default/sound/audio_globals.h"
#include "generated/default/sound/sound_data.h"
#include "generated/default/sound/voice_mix.h"
#include "generated/default/sound/voice_statics.h"
#include "generated/default/users/title_lock.h"
#include "generated/default/users/title_threads.h"

namespace title {

using namespace sound_data;

namespace {

constexpr int32_t kAudioThreadPriority = 1;
constexpr int32_t kAudioThreadCore = 2;  // hardware thread 4, beside the engine's processing
constexpr uint32_t kPauseBetweenVoicesMs = 1;
constexpr uint32_t kPauseBetweenPassesMs = 10;

bool IsOwned(GuestPtr<AudioVoice> voice) { return voice->allocated != 0; }
bool IsOlder(GuestPtr<AudioVoice> a, GuestPtr<AudioVoice> b) {
    return int32_t(a->start_stamp) < int32_t(b->start_stamp);
}

// Frees every voice object made so far; used by shutdown and by a failed start.
void DestroyPoolVoices(Guest& g) {
    for (uint32_t i = 0; i < kVoiceCount; ++i) {
        GuestPtr<AudioVoice> voice = VoiceAt(i);
        if (!voice) continue;
        if (IsOwned(voice)) ReleaseAudioVoice(g, voice);
        DestroyAudioVoice(g, voice);
        FreeTracked(g, voice.address());
        Store32(kVoiceTable + 4 * i, 0);
    }
}

// The oldest unowned voice already playing `sound`, or none.
GuestPtr<AudioVoice> OldestVoiceOfSound(GuestPtr<SoundBuffer> sound) {
    GuestPtr<AudioVoice> choice;
    for (uint32_t i = 0; i < kVoiceCount; ++i) {
        GuestPtr<AudioVoice> voice = VoiceAt(i);
        if (!voice || IsOwned(voice) || voice->sound != sound) continue;
        if (!choice || IsOlder(voice, choice)) choice = voice;
    }
    return choice;
}

// The first idle voice, else the best stealable one: one that plays `sound`
// before one that does not, then the oldest.
GuestPtr<AudioVoice> IdleOrStealableVoice(GuestPtr<SoundBuffer> sound) {
    GuestPtr<AudioVoice> candidate;
    for (uint32_t i = 0; i < kVoiceCount; ++i) {
        GuestPtr<AudioVoice> voice = VoiceAt(i);
        if (!voice || IsOwned(voice)) continue;
        if (voice->playing == 0) return voice;
        if (!candidate) {
            candidate = voice;
        } else if (sound && (candidate->sound == sound) != (voice->sound == sound)) {
            if (voice->sound == sound) candidate = voice;
        } else if (IsOlder(voice, candidate)) {
            candidate = voice;
        }
        // A candidate that ended meanwhile is as good as an idle voice.
        if (candidate->playing == 0) return candidate;
    }
    return candidate;
}

}  // namespace

bool StartAudioSystem(Guest& g) {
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
            globals->output_voice = 0u;
            return false;
        }
        globals->output_voice = output;
    }
    audio::X3DAudioInitialize(audio::SPEAKER_5POINT1, LoadF32(kSpeedOfSound),
                              globals.At(&AudioSystemGlobals::instance));
    InitAudioListenerRecord(g);
    InitVoiceChatState(g);
    CreateVoiceChatEngine(g);
    return true;
}
TITLE_FUNCTION_SYNTHETIC(StartAudioSystem);

void ReleaseAudioEngine(Guest&) {
    GuestPtr<AudioSystemGlobals> globals = AudioGlobals();
    if (globals->engine == 0u) return;
    audio::Release(globals->engine);  // ends the mastering voice with it
    globals->engine = 0u;
    globals->output_voice = 0u;
}
TITLE_FUNCTION_SYNTHETIC(ReleaseAudioEngine);

bool StartAudioVoicePool(Guest& g) {
    if (!StartAudioSystem(g)) {
        // An engine without its output voice would only leak: nothing else would end it.
        ReleaseAudioEngine(g);
        return false;
    }
    GuestPtr<AudioVoicePoolState> pool = AudioVoicePool();
    // A voice, the lock or the thread that cannot be made leaves no pool at
    // all: what was made is undone and the title runs without sound, the same
    // as when the engine cannot start.
    bool complete = true;
    for (uint32_t i = 0; i < kVoiceCount && complete; ++i) {
        GuestPtr<AudioVoice> voice(AllocTracked(g, sizeof(AudioVoice)));
        complete = bool(voice);
        if (voice) ConstructAudioVoice(g, voice);
        Store32(kVoiceTable + 4 * i, voice.address());
    }
    uint32_t lock = complete ? CreateLock(g) : 0;
    if (lock != 0) {
        pool->stop = 0;
        pool->lock = lock;
        pool->thread = StartThread(g, GuestAddressOf<&AudioThreadMain>(), 0, GuestPtr<char>(kAudioThreadName),
                                   false, kAudioThreadPriority, kAudioThreadCore);
    }
    if (lock == 0 || pool->thread == 0u) {
        pool->lock = 0u;
        DestroyLock(g, lock);
        DestroyPoolVoices(g);
        ReleaseAudioEngine(g);
        return false;
    }
    return true;
}
TITLE_FUNCTION_SYNTHETIC(StartAudioVoicePool);

void PumpAudioVoicesOnce(Guest& g) {
    GuestPtr<AudioVoicePoolState> pool = AudioVoicePool();
    for (uint32_t i = 0; i < kVoiceCount; ++i) {
        // Never wait for the lock: a busy voice is left for the next pass.
        if (!Lock(g, pool->lock, 0)) continue;
        PumpAudioVoiceStream(g, VoiceAt(i));
        Unlock(g, pool->lock);
        SleepMs(g, kPauseBetweenVoicesMs);
    }
    SleepMs(g, kPauseBetweenPassesMs);
}

void AudioThreadMain(Guest& g) {
    GuestPtr<AudioVoicePoolState> pool = AudioVoicePool();
    // The stop flag is read between passes only: shutdown waits for a whole pass.
    while (__atomic_load_n(&pool->stop, __ATOMIC_ACQUIRE) == 0) PumpAudioVoicesOnce(g);
}
TITLE_FUNCTION(0x8211c888, AudioThreadMain);

void ShutdownAudioVoicePool(Guest& g) {
    GuestPtr<AudioVoicePoolState> pool = AudioVoicePool();
    if (pool->lock == 0u) return;
    __atomic_store_n(&pool->stop, uint8_t(1), __ATOMIC_RELEASE);
    WaitForThread(g, pool->thread);
    pool->thread = 0u;
    const uint32_t lock = pool->lock;
    pool->lock = 0u;
    DestroyLock(g, lock);
    DestroyPoolVoices(g);
    ReleaseAudioEngine(g);
}
TITLE_FUNCTION_SYNTHETIC(ShutdownAudioVoicePool);

GuestPtr<AudioVoice> AllocateAudioVoice(Guest& g, GuestPtr<SoundBuffer> sound, bool same_sound_first) {
    GuestPtr<AudioVoice> voice;
    if (sound && same_sound_first) voice = OldestVoiceOfSound(sound);
    if (!voice) voice = IdleOrStealableVoice(sound);
    if (!voice) return voice;
    if (voice->playing != 0) StopAudioVoice(g, voice);
    voice->allocated = 1;
    return voice;
}
TITLE_FUNCTION_SYNTHETIC(AllocateAudioVoice);

void ReleaseAudioVoice(Guest& g, GuestPtr<AudioVoice> voice) {
    if (!voice) return;
    AssertMsg(g, voice->allocated != 0, kReleaseUnownedVoiceMessage);
    // A looping voice with no owner would sound on with nobody to stop it.
    AssertMsg(g, !(voice->playing != 0 && voice->loop != 0), kReleaseLoopingVoiceMessage);
    voice->allocated = 0;
}
TITLE_FUNCTION_SYNTHETIC(ReleaseAudioVoice);

void PlaySoundOnVoice(Guest& g, GuestPtr<SoundBuffer> sound, int32_t max_instances, uint32_t positional,
                      GuestPtr<be<float>> position, uint32_t category, uint32_t listener_index, float volume,
                      bool loop) {
    const bool same_sound_first = sound && int32_t(sound->playing_voices) >= max_instances;
    GuestPtr<AudioVoice> voice = AllocateAudioVoice(g, sound, same_sound_first);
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
    ReleaseAudioVoice(g, voice);
}
TITLE_FUNCTION(0x8211cc70, PlaySoundOnVoice);

void StopAllAudioVoices(Guest& g) {
    const uint32_t lock = AudioVoicePool()->lock;
    if (lock == 0u) return;
    Lock(g, lock, 1);
    for (uint32_t i = 0; i < kVoiceCount; ++i) {
        if (GuestPtr<AudioVoice> voice = VoiceAt(i)) StopAudioVoice(g, voice);
    }
    Unlock(g, lock);
}
TITLE_FUNCTION_SYNTHETIC(StopAllAudioVoices);

void StopVoicesOfSound(Guest& g, GuestPtr<SoundBuffer> sound) {
    for (uint32_t i = 0; i < kVoiceCount; ++i) {
        GuestPtr<AudioVoice> voice = VoiceAt(i);
        if (voice && voice->sound == sound) StopAudioVoice(g, voice);
    }
}
TITLE_FUNCTION_SYNTHETIC(StopVoicesOfSound);

void SetVoicePlaying(Guest& g, GuestPtr<AudioVoice> voice, bool playing) {
    const uint32_t lock = AudioVoicePool()->lock;
    if (lock == 0u) {
        voice->playing = playing ? 1 : 0;
        return;
    }
    Lock(g, lock, 1);
    voice->playing = playing ? 1 : 0;
    Unlock(g, lock);
}
TITLE_FUNCTION_SYNTHETIC(SetVoicePlaying);

}  // namespace title
