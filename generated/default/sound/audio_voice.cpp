// A voice's life: construction, start on a sound, stop, destruction, and the
// stream refill that the audio thread runs.

#include "generated/default/sound/audio_voice.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/sdk/audio/audio_engine.h"
#include "generated/default/sound/audio_globals.h"
#include "generated/default/sound/audio_voice_pool.h"
#include "generated/default/sound/sound_data.h"
#include "generated/default/sound/voice_mix.h"

namespace title {

using namespace sound_data;

namespace {

// A pool voice is taken here from construction through start and stop to destruction. Starting
// creates a source voice in the audio engine and queues a whole sound at once, while a stream's
// blocks come later from the pump on the audio thread. SetVoiceStream has to be called before each
// start, because start looks at stream_fill to choose between the two and every stop clears it.
// Start and pump share the buffer cursor, which belongs to the sound and not to the voice.
void ClearDspSettings(Guest& g, GuestPtr<AudioVoice> voice) {
    FreeTracked(g, voice->dsp_settings.matrix_coefficients);
    std::memset(&voice->dsp_settings, 0, sizeof(voice->dsp_settings));
}

// The array holds 4-byte guest addresses. The index is not checked, so it must lie within 0 to
// count - 1.
uint32_t BufferAt(GuestPtr<SoundBufferSet> set, int32_t index) {
    return Load32(set->buffers + 4 * uint32_t(index));
}

}  // namespace

GuestPtr<AudioVoice> ConstructAudioVoice(Guest& g, GuestPtr<AudioVoice> voice) {
    // Cleared before the reset, which asserts that the voice is not playing and would otherwise
    // read whatever the memory held.
    voice->playing = 0;
    ResetVoiceParameters(g, voice);
    voice->engine_voice = 0u;
    voice->allocated = 0;
    voice->category = 0u;

    audio::X3DAUDIO_EMITTER& e = voice->emitter;
    std::memset(&e, 0, sizeof(e));
    e.orient_front = {0.0f, 1.0f, 0.0f};
    e.orient_top = {0.0f, 0.0f, 1.0f};
    e.channel_count = 1u;
    // The azimuth table is shared by all voices, so no voice may free it.
    e.channel_azimuths = kSharedAzimuthTable;
    e.curve_distance_scaler = 1.0f;
    e.doppler_scaler = 1.0f;

    // Nothing is freed here, because the old contents are not yet valid pointers. Running this on
    // a voice in use would lose its coefficient array.
    std::memset(&voice->dsp_settings, 0, sizeof(voice->dsp_settings));
    voice->dsp_settings.source_channel_count = 1u;
    voice->dsp_settings.destination_channel_count = kOutputChannelCount;

    // No real format matches -1.
    voice->engine_channels = -1;
    voice->engine_sample_rate = -1;
    voice->output_matrix = 0u;
    voice->output_matrix_capacity = 0u;
    return voice;
}

// Resets what belongs to one play. The engine voice, the allocated mark, the category and the 3D
// records keep their values, so a caller has to deal with those separately.
void ResetVoiceParameters(Guest& g, GuestPtr<AudioVoice> voice) {
    AssertMsg(g, voice->playing == 0, kResetPlayingVoiceMessage);
    voice->loop = 0;
    voice->sound = 0;
    voice->volume = 1.0f;
    // Equal volume and target with a zero step mean that no fade is under way.
    voice->target_volume = 1.0f;
    voice->volume_step = 0.0f;
    voice->stream_fill = 0u;
    voice->stream_context = 0u;
    voice->start_stamp = 0;
    voice->positional = 0;
    voice->position[0] = 0.0f;
    voice->position[1] = 0.0f;
    voice->position[2] = 0.0f;
    voice->position[3] = 1.0f;
    StreamFed(voice).store(0, std::memory_order_relaxed);
}

// The voice counts as playing only once the last line has run. An early return leaves playing at 0
// and the sound's voice count unchanged.
void StartAudioVoice(Guest& g, GuestPtr<AudioVoice> voice, GuestPtr<SoundBuffer> sound, bool loop,
                     uint32_t category) {
    if (!sound) {
        AssertMsg(g, 0, kStartWithoutSoundMessage);
        return;
    }
    if (voice->playing != 0) {
        DebugPrintf(g, kVoiceAlreadyPlayingMessage);
        return;
    }
    AssertMsg(g, voice->engine_voice == 0u, kLeftoverEngineVoiceMessage);
    AssertMsg(g, sound->locked_memory == 0u, kStartLockedSoundMessage);
    voice->category = category;
    voice->loop = loop ? 1 : 0;

    // A sound whose buffers could not be made has nothing to play.
    GuestPtr<SoundBufferSet> set = sound->buffer_set;
    if (!set) {
        AssertMsg(g, 0, kNoSampleMemoryMessage);
        return;
    }

    const int32_t channels = sound->channels;
    const uint32_t sample_rate = sound->sample_rate;
    // A left-over engine voice is kept only if it was created for the same format. One made for a
    // mono sound is destroyed when a stereo sound starts.
    if (voice->engine_voice != 0u &&
        (voice->engine_channels != channels || uint32_t(int32_t(voice->engine_sample_rate)) != sample_rate)) {
        audio::DestroyVoice(voice->engine_voice);
        voice->engine_voice = 0u;
    }
    if (voice->engine_voice == 0u) {
        // Frees the previous coefficient array, whose size depended on the old channel count,
        // before a new one is allocated below.
        ClearDspSettings(g, voice);
        audio::WAVEFORMATEX format;
        format.format_tag = audio::kFormatPcm;
        format.channels = uint16_t(channels);
        format.samples_per_second = sample_rate;
        // Samples are 16-bit, hence the factor 2: 48000 Hz stereo gives 192000 bytes per second
        // and a block of 4 bytes.
        format.average_bytes_per_second = sample_rate * uint32_t(channels) * 2;
        format.block_align = uint16_t(channels * 2);
        format.bits_per_sample = 16;
        format.extra_size = 0;

        voice->dsp_settings.destination_channel_count = kOutputChannelCount;
        voice->dsp_settings.source_channel_count = uint32_t(channels);
        voice->engine_channels = channels;
        voice->engine_sample_rate = int32_t(sample_rate);
        voice->emitter.channel_count = uint32_t(channels);
        // One 4-byte float for each pair of source and output channel: stereo into six outputs
        // takes 2 * 6 * 4 = 48 bytes.
        voice->dsp_settings.matrix_coefficients =
            AllocTracked(g, uint32_t(channels) * kOutputChannelCount * 4);

        uint32_t engine_voice = 0;
        const uint32_t flags = category == 1 ? audio::XAUDIO2_VOICE_MUSIC : 0u;
        const int32_t result = audio::CreateSourceVoice(AudioGlobals()->engine, &engine_voice, format, flags,
                                                        LoadF32(kMaxFrequencyRatio));
        // On failure the handle stays 0, so the next start tries again and frees the array
        // allocated above.
        if (result < 0) {
            AssertMsg(g, 0, kSourceVoiceFailedMessage, uint32_t(result));
            return;
        }
        voice->engine_voice = engine_voice;
    }
    const uint32_t engine_voice = voice->engine_voice;
    audio::SetVolume(engine_voice, 1.0f, audio::kCommitNow);
    // Applied before Start, so that no sample is played ahead of its mix.
    ApplyVoice3D(g, voice);

    audio::XAUDIO2_BUFFER buffer;
    buffer.audio_bytes = uint32_t(int32_t(sound->size_bytes));
    // Only a sound held whole gets an end mark or a loop. A streamed buffer gets neither, because
    // more blocks follow it.
    if (sound->streamed == 0) {
        if (!loop) {
            buffer.flags = audio::XAUDIO2_END_OF_STREAM;
        } else {
            // For the engine, a begin and length of 0 mean that the whole buffer loops.
            buffer.loop_begin = 0;
            buffer.loop_length = 0;
            buffer.loop_count = audio::XAUDIO2_LOOP_INFINITE;
        }
    }
    // With a fill function nothing is queued here; the voice starts on an empty queue and the pump
    // delivers the first block.
    if (voice->stream_fill == 0u) {
        buffer.audio_data = BufferAt(set, 0);
        if (audio::SubmitSourceBuffer(engine_voice, buffer) < 0) return;
        // With a single buffer the cursor stays at (0 + 1) % 1 = 0; with three it moves on to 1.
        set->cursor = (set->cursor + 1) % set->count;
    }
    audio::Start(engine_voice, 0, audio::kCommitNow);

    voice->sound = sound;
    GuestPtr<AudioSystemGlobals> globals = AudioGlobals();
    globals->start_sequence = globals->start_sequence + 1;
    // A later start gets a higher stamp, so stamps give the order in which voices began.
    voice->start_stamp = int32_t(globals->start_sequence);
    // StopAudioVoice takes this count back, and does so only when the voice has a sound bound.
    sound->playing_voices = sound->playing_voices + 1;
    // Cleared before the voice is marked as playing, so a mark left from an earlier stream is not
    // taken for this one.
    StreamFed(voice).store(0, std::memory_order_relaxed);
    SetVoicePlaying(g, voice, true);
}

void StopAudioVoice(Guest& g, GuestPtr<AudioVoice> voice) {
    // The playing mark has to go first, since the reset at the end asserts that it is clear.
    if (voice->playing != 0) SetVoicePlaying(g, voice, false);
    if (voice->engine_voice != 0u) {
        audio::Stop(voice->engine_voice, 0, audio::kCommitNow);
        audio::DestroyVoice(voice->engine_voice);
        voice->engine_voice = 0u;
        // A start that failed after creating its engine voice bound no sound, so there is no count
        // to take back.
        if (GuestPtr<SoundBuffer> sound = voice->sound) {
            sound->playing_voices = sound->playing_voices - 1;
            voice->sound = 0;
        }
    }
    // Runs for an idle voice too, which also drops a stream that was set but never started.
    ResetVoiceParameters(g, voice);
}

void DestroyAudioVoice(Guest& g, GuestPtr<AudioVoice> voice) {
    AssertMsg(g, voice->allocated == 0, kDestroyOwnedVoiceMessage);
    FreeTracked(g, voice->dsp_settings.matrix_coefficients);
    // Zeroed so that a later start or destroy does not free the same array twice.
    voice->dsp_settings.matrix_coefficients = 0u;
    FreeTracked(g, voice->output_matrix);
    voice->output_matrix = 0u;
    voice->output_matrix_capacity = 0u;
    StopAudioVoice(g, voice);
}

void SetVoiceStream(Guest&, GuestPtr<AudioVoice> voice, StreamFillFunction fill, uint32_t context) {
    // Ignored while playing, so the fill and its context cannot change under a running stream.
    if (voice->playing != 0) return;
    voice->stream_fill = fill;
    voice->stream_context = context;
}

void PumpAudioVoiceStream(Guest& g, GuestPtr<AudioVoice> voice) {
    if (voice->playing == 0 || voice->engine_voice == 0u || voice->stream_fill == 0u) return;
    audio::XAUDIO2_VOICE_STATE state;
    audio::GetState(voice->engine_voice, &state);
    GuestPtr<SoundBuffer> sound = voice->sound;
    if (!sound) {
        AssertMsg(g, 0, kStreamWithoutSoundMessage);
        return;
    }
    GuestPtr<SoundBufferSet> set = sound->buffer_set;
    if (!set) {
        AssertMsg(g, 0, kNoSampleMemoryMessage);
        return;
    }
    // With three buffers, three queued means all are in use. With two or fewer, the buffer at the
    // cursor is the oldest and has already been played.
    if (int64_t(state.buffers_queued) >= int64_t(set->count)) return;

    const int32_t cursor = set->cursor;
    const uint32_t block = BufferAt(set, cursor);
    const int32_t size = sound->size_bytes;
    std::memset(GuestToHost(block), 0, uint32_t(size));
    // At most one block is filled per pass. After the stream has ended the cursor stays put, and
    // the fill is asked again on each pass while the voice still plays.
    const int32_t written =
        CallGuest<int32_t>(g, voice->stream_fill, block, size, uint32_t(voice->stream_context));
    if (written <= 0) {
        // The stream has ended: the queue runs dry and the voice may end.
        StreamFed(voice).store(1, std::memory_order_release);
        return;
    }
    audio::XAUDIO2_BUFFER buffer;
    // Capped at the buffer size: a fill that reports 5000 bytes for a 4096-byte block queues 4096.
    buffer.audio_bytes = uint32_t(written < size ? written : size);
    buffer.audio_data = block;
    const int32_t result = audio::SubmitSourceBuffer(voice->engine_voice, buffer);
    if (result < 0) {
        AssertMsg(g, 0, kStreamBlockRefusedMessage, uint32_t(result));
        return;  // not fed: the block is offered again on the next pass
    }
    // The cursor moves only after the engine has taken the block, so a refused one does not use up
    // its place in the rotation.
    set->cursor = (cursor + 1) % set->count;
    StreamFed(voice).store(1, std::memory_order_release);
}

}  // namespace title
