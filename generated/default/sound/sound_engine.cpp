// Streamed sounds. The audio thread calls the fill under the pool lock; every
// other operation runs on the title's main thread and stops the voice (which
// takes the lock) before it replaces or frees the source.

#include "generated/default/sound/sound_engine.h"

#include <algorithm>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/sound/sound_data.h"
#include "generated/default/sound/voice_statics.h"
#include "generated/default/title_data.h"

namespace title {

using namespace sound_data;

namespace {

void DropVoiceAndSource(Guest& g, GuestPtr<StreamedSound> stream) {
    // The stop has to precede the release: ReleaseAudioVoice asserts that a looping voice is no
    // longer playing. It also has to precede the deletion below, since the voice's fill reads from
    // stream->source.
    if (GuestPtr<AudioVoice> voice = stream->voice) {
        StopAudioVoice(g, voice);
        ReleaseAudioVoice(g, voice);
        stream->voice = 0;
    }
    if (GuestPtr<SoundSource> source = stream->source) {
        DeleteSoundSource(g, source);
        stream->source = 0;
    }
}

}  // namespace

// Clearing the record first makes voice, source and buffer null, which DropVoiceAndSource and the
// first PlayStreamedSound rely on. The table address is stored after the base constructor so that
// this type's table is the one that stays.
void ConstructStreamedSound(Guest& g, GuestPtr<StreamedSound> stream, GuestPtr<char> name, uint32_t flag) {
    std::memset(static_cast<void*>(stream.get()), 0, sizeof(StreamedSound));
    ConstructNamedObject(g, stream.At(&StreamedSound::base), name, flag);
    stream->base.vtable = kStreamedSoundVtable;
}
TITLE_FUNCTION(0x8215a190, ConstructStreamedSound);

// Bit 0 of flags also frees the record itself; the returned address is then just a number and must
// not be followed.
uint32_t DestroyStreamedSound(Guest& g, GuestPtr<StreamedSound> stream, uint32_t flags) {
    DropVoiceAndSource(g, stream);
    if (GuestPtr<SoundBuffer> buffer = stream->buffer) {
        ReleaseSoundBuffer(g, buffer);
        FreeTracked(g, buffer.address());
        stream->buffer = 0;
    }
    DestructNamedObject(g, stream.At(&StreamedSound::base));
    if (flags & 1) FreeTracked(g, stream.address());
    return stream.address();
}
TITLE_FUNCTION_SYNTHETIC(DestroyStreamedSound);

// Prepares the stream without sounding it; StartStreamedSound does that. On a failed open or with
// no free voice, stream->voice stays null and a later start simply returns.
void PlayStreamedSound(Guest& g, GuestPtr<StreamedSound> stream, GuestPtr<char> name, bool loop) {
    DropVoiceAndSource(g, stream);
    // The base object's flag serves as the loop setting, read again by the start and by each fill.
    stream->base.flag = loop ? 1 : 0;
    GuestPtr<SoundSource> source = OpenSoundSource(g, name, 0, 0);
    if (!source) {
        AssertMsgValue(g, 0, kStreamOpenFailedMessage, name.address());
        return;
    }
    stream->source = source;
    const int32_t channels = int32_t(SoundSourceChannels(g, source));
    const uint32_t rate = SoundSourceSampleRate(g, source);
    // The buffer outlives the source: it is made on the first play and then reused, so the format
    // is set anew each time below.
    if (!stream->buffer) {
        GuestPtr<SoundBuffer> buffer(AllocTracked(g, sizeof(SoundBuffer)));
        if (!buffer) return;
        CreateSoundBuffer(g, buffer, channels, rate, kStreamBlockBytes, true, GuestPtr<TitleHeap>());
        stream->buffer = buffer;
    }
    SetSoundBufferFormat(g, stream->buffer, channels, rate);
    stream->total_bytes = SoundSourceDataSize(g, source);
    stream->bytes_streamed = 0u;
    // With no sound to match, the pool gives its first idle voice or else takes the oldest unowned
    // one. The stream keeps ownership until DropVoiceAndSource, so no other sound can take the
    // voice meanwhile.
    GuestPtr<AudioVoice> voice = AllocateAudioVoice(g, GuestPtr<SoundBuffer>(), false);
    if (!voice) {
        AssertMsgValue(g, 0, kNoStreamVoiceMessage, name.address());
        return;
    }
    stream->voice = voice;
    SetVoiceStream(g, voice, GuestAddressOf<&FillStreamedSoundBuffer>(), stream.address());
}
TITLE_FUNCTION(0x8215a540, PlayStreamedSound);

void StartStreamedSound(Guest& g, GuestPtr<StreamedSound> stream, uint32_t positional,
                        GuestPtr<be<float>> position, uint32_t category, uint32_t id, float volume) {
    GuestPtr<AudioVoice> voice = stream->voice;
    if (!voice) return;
    voice->positional = uint8_t(positional);
    if (position) {
        for (uint32_t k = 0; k < 4; ++k) voice->position[k] = float(position[k]);
    }
    const bool loop = stream->base.flag != 0;
    voice->base_volume = volume;
    voice->target_volume = volume;
    if (loop) {
        // A looping start fades in from silence over 1 / K seconds.
        voice->volume = 0.0f;
        // With volume 0.8 and the constant 0.5 the step is 0.4 per second, which reaches 0.8 after
        // 2 seconds.
        voice->volume_step = volume * LoadF32(kAudioLevelConstant);
    } else {
        voice->volume = volume;
        voice->volume_step = 0.0f;
    }
    stream->id = id;
    stream->playing = 1;
    StartAudioVoice(g, voice, stream->buffer, loop, category);
}
TITLE_FUNCTION_SYNTHETIC(StartStreamedSound);

// The voice stays owned and the source stays open without a rewind; only DropVoiceAndSource gives
// them up.
void StopStreamedSound(Guest& g, GuestPtr<StreamedSound> stream) {
    if (GuestPtr<AudioVoice> voice = stream->voice) {
        StopAudioVoice(g, voice);
        stream->playing = 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(StopStreamedSound);

// The level scales the volume given at the start, not the current one, so repeated calls do not
// compound. With base 0.8, level 0.5 and a fade of 2 from full volume, the target is 0.4 and the
// step -0.2.
void SetStreamedSoundVolume(Guest&, GuestPtr<StreamedSound> stream, float level, float fade_time) {
    GuestPtr<AudioVoice> voice = stream->voice;
    if (!voice) return;
    const float target = voice->base_volume * level;
    voice->target_volume = target;
    if (fade_time != 0.0f) {
        voice->volume_step = (target - voice->volume) / fade_time;
    } else {
        voice->volume = target;
        voice->volume_step = 0.0f;
    }
}
TITLE_FUNCTION_SYNTHETIC(SetStreamedSoundVolume);

// Refreshes stream->playing from the voice, because a voice can end without StopStreamedSound
// being called.
uint8_t IsStreamedSoundPlaying(Guest&, GuestPtr<StreamedSound> stream) {
    GuestPtr<AudioVoice> voice = stream->voice;
    stream->playing = voice ? voice->playing : 0;
    return stream->playing;
}
TITLE_FUNCTION(0x8215a480, IsStreamedSoundPlaying);

// Returns the bytes of real sound, not counting the silence added. Say count is 4096 and 2000
// bytes are left: a one-shot copies 2000, clears 2096 and returns 2000, while a loop rewinds,
// reads 2096 more and returns 4096.
uint32_t FillStreamedSoundBuffer(Guest& g, uint32_t destination, uint32_t count,
                                 GuestPtr<StreamedSound> stream) {
    uint32_t remaining = count;
    if (GuestPtr<SoundSource> source = stream->source) {
        while (remaining > 0) {
            if (stream->bytes_streamed >= stream->total_bytes) {
                if (stream->base.flag == 0) break;
                SoundSourceRewind(g, source);
                stream->bytes_streamed = 0u;
            }
            const uint32_t k = std::min(remaining, uint32_t(stream->total_bytes - stream->bytes_streamed));
            // An announced size of 0 would otherwise keep a looping stream rewinding forever.
            if (k < 1) break;
            // Reads are bounded by the announced size: a source that delivers
            // less ends the fill early and the rest stays silent.
            const int32_t r = SoundSourceRead(g, source, destination, int32_t(k));
            // A short read above 0 just goes round again; only 0 or a negative result ends the
            // fill.
            if (r < 1) break;
            remaining -= uint32_t(r);
            destination += uint32_t(r);
            stream->bytes_streamed = stream->bytes_streamed + uint32_t(r);
        }
    }
    // destination has moved past the copied bytes, so only the tail is cleared.
    if (remaining > 0) std::memset(GuestToHost(destination), 0, remaining);
    return count - remaining;
}
TITLE_FUNCTION_SYNTHETIC(FillStreamedSoundBuffer);

namespace {
// Callers find these functions by slot position, 4 bytes apart, so the order destroy, start, stop
// must hold.
const TitleDatum kStreamedSoundData[] = {
    DatumU32("StreamedSound vtable: destroy", kStreamedSoundVtable, GuestAddressOf<&DestroyStreamedSound>(),
             DataOrigin::Chosen),
    DatumU32("StreamedSound vtable: start", kStreamedSoundVtable + 4, GuestAddressOf<&StartStreamedSound>(),
             DataOrigin::Chosen),
    DatumU32("StreamedSound vtable: stop", kStreamedSoundVtable + 8, GuestAddressOf<&StopStreamedSound>(),
             DataOrigin::Chosen),
    DatumText("sound: cue table already set message", kCueTableAlreadySetMessage,
              "sound cue table already set", DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kStreamedSoundData);
}  // namespace

// A word of 0 means no table is set. The check comes first because the store overwrites the word
// it tests.
void SetSoundEngineCueTable(Guest& g, uint32_t table) {
    AssertMsg(g, Load32(kSoundEngineCueTable) == 0, kCueTableAlreadySetMessage);
    Store32(kSoundEngineCueTable, table);
}
TITLE_FUNCTION_SYNTHETIC(SetSoundEngineCueTable);

}  // namespace title
