/*
 * Moves each playing voice on by one frame and sends its gains to the audio engine. The update
 * first checks whether the voice has run out of sound, then steps its volume towards the target,
 * and then builds the output matrix from volume, category level and either 3D or flat gains.
 * Listener transforms arrive from another thread, so one mutex guards both the write to a slot and
 * the copy the mix takes. The matrix memory belongs to the voice and is kept from frame to frame.
 */
#include "generated/default/sound/voice_mix.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/core/system_services.h"
#include "generated/default/sdk/audio/audio_engine.h"
#include "generated/default/sound/audio_globals.h"
#include "generated/default/sound/audio_voice_pool.h"
#include "generated/default/sound/sound_data.h"
#include "generated/default/sound/voice_statics.h"

namespace title {

using namespace sound_data;

namespace {

constexpr uint32_t kMatrixBytes = 64;
constexpr uint32_t kUserVolumeCategories = 3;

// Serialises the render thread's copy into a listener slot with the mix's reads.
std::mutex& ListenerMutex() {
    static std::mutex mutex;
    return mutex;
}

// A voice without a listener (one never started by a one-shot play) listens through listener 0.
void CopyListener(uint32_t listener, uint32_t destination) {
    if (listener == 0) listener = AudioListenerTransform(0);
    std::lock_guard lock(ListenerMutex());
    std::memcpy(GuestToHost(destination), GuestToHost(listener), kMatrixBytes);
}

// Categories 0 to 2 take their setting from the system services; others count as 1. The setting v
// is shaped to v * v + v before the constant is applied: 0 gives 0, 0.5 gives 0.75 and 1 gives 2
// times the constant.
float CategoryLevel(Guest& g, uint32_t category) {
    const float v = category < kUserVolumeCategories ? GetServicesFloat(g, category) : 1.0f;
    return MulAdd(v, v, v) * LoadF32(kAudioLevelConstant);
}

// The voice's output matrix with room for `floats`; none when it cannot be had.
uint32_t OutputMatrix(Guest& g, GuestPtr<AudioVoice> voice, uint32_t floats) {
    // The memory is reused while it is large enough and never shrinks. When it grows, the old
    // contents are dropped, which is fine because the caller rewrites the gains on each call.
    if (voice->output_matrix != 0u && voice->output_matrix_capacity >= floats) return voice->output_matrix;
    FreeTracked(g, voice->output_matrix);
    const uint32_t matrix = AllocTracked(g, floats * 4);
    voice->output_matrix = matrix;
    // After a failed allocation both pointer and capacity are 0, so the next frame tries again
    // instead of using the freed matrix.
    voice->output_matrix_capacity = matrix != 0 ? floats : 0u;
    return matrix;
}

}  // namespace

void SetAudioListener(Guest& g, uint32_t listener_index, MatrixPtr transform) {
    if (listener_index >= kListenerCount) {
        AssertMsg(g, 0, kBadListenerIndexMessage, listener_index);
        listener_index = 0;
    }
    // The transform is read before the lock is taken, so the lock covers just the write to the
    // slot.
    uint8_t copy[kMatrixBytes];
    std::memcpy(copy, GuestToHost(transform.address()), kMatrixBytes);
    std::lock_guard lock(ListenerMutex());
    std::memcpy(GuestToHost(AudioListenerTransform(listener_index)), copy, kMatrixBytes);
}

void UpdateAudioVoices(Guest& g, float frame_time) {
    for (uint32_t i = 0; i < kVoiceCount; ++i) {
        if (GuestPtr<AudioVoice> voice = VoiceAt(i)) UpdateAudioVoice3D(g, voice, frame_time);
    }
}
TITLE_FUNCTION_SYNTHETIC(UpdateAudioVoices);

void UpdateAudioVoice3D(Guest& g, GuestPtr<AudioVoice> voice, float frame_time) {
    if (voice->playing == 0 || voice->engine_voice == 0u) return;
    // The mark first: a block queued before it was set shows in the state read after.
    const bool stream_fed = StreamFed(voice).load(std::memory_order_acquire) != 0;
    audio::XAUDIO2_VOICE_STATE state;
    audio::GetState(voice->engine_voice, &state);
    // An empty queue never ends a looping voice; it goes on to the fade and the mix.
    if (state.buffers_queued == 0 && voice->loop == 0) {
        // A stream's queue is empty until its first block arrives; only a
        // drained queue after a fill ends it.
        const bool awaiting_first_block = voice->stream_fill != 0u && !stream_fed;
        if (!awaiting_first_block) {
            StopAudioVoice(g, voice);
            return;
        }
    }
    const float target = voice->target_volume;
    if (float(voice->volume) != target) {
        const float step = voice->volume_step;
        // The fade is linear in time. From volume 1 to target 0 with a step of -0.5 per second, a
        // frame of 0.1 seconds gives 0.95. Near the end, 0.02 would become -0.03, which has passed
        // the target, so the volume is set to exactly 0 and the step is cleared. A step of 0
        // counts as not rising, so a volume below its target jumps there at once.
        float volume = MulAdd(frame_time, step, voice->volume);
        const bool rising = step > 0.0f;
        if ((!rising && volume < target) || (rising && volume > target)) {
            volume = target;
            voice->volume_step = 0.0f;
        }
        voice->volume = volume;
    }
    ApplyVoice3D(g, voice);
}

void ApplyVoice3D(Guest& g, GuestPtr<AudioVoice> voice) {
    const float level = CategoryLevel(g, voice->category);
    const uint32_t engine_voice = voice->engine_voice;
    audio::XAUDIO2_VOICE_DETAILS details;
    audio::GetVoiceDetails(engine_voice, &details);
    const uint32_t inputs = details.input_channels;
    const uint32_t gains =
        voice->dsp_settings.source_channel_count * voice->dsp_settings.destination_channel_count;
    // The room must suit both branches: the 3D one writes one gain for each source and destination
    // channel pair, the flat one and the engine call use inputs times the output channel count.
    const uint32_t matrix = OutputMatrix(g, voice, std::max(gains, inputs * kOutputChannelCount));
    // Without a matrix the engine is not called, so the voice keeps the gains it last received.
    if (matrix == 0) return;
    const float volume = voice->volume;
    GuestPtr<AudioSystemGlobals> globals = AudioGlobals();

    if (voice->positional != 0) {
        StackBuffer listener(g, kMatrixBytes);
        StackBuffer position(g, 16);
        StackBuffer seen(g, 16);
        CopyListener(voice->listener, listener.address());
        auto p = position.As<be<float>>();
        for (int i = 0; i < 4; ++i) p[i] = float(voice->position[i]);
        auto out = seen.As<be<float>>();
        // The position is moved into the listener's own space here. That is why the one shared
        // listener record can stay at the origin while four listener transforms are in use.
        Vec4Transform(g, out, listener.As<Matrix44>(), p);
        voice->emitter.position = {float(out[0]), float(out[1]), float(out[2])};
        voice->emitter.curve_distance_scaler = LoadF32(kDistanceScale);
        audio::X3DAudioCalculate(globals.At(&AudioSystemGlobals::instance),
                                 globals.At(&AudioSystemGlobals::listener), voice.At(&AudioVoice::emitter),
                                 audio::X3DAUDIO_CALCULATE_MATRIX, voice.At(&AudioVoice::dsp_settings));
        const uint32_t coefficients = voice->dsp_settings.matrix_coefficients;
        const float positional_level = LoadF32(kPositionalMixLevel);
        for (uint32_t i = 0; i < gains; ++i) {
            // Without a coefficient table the gains become 0 and the voice is silent.
            const float c = coefficients != 0 ? LoadF32(coefficients + 4 * i) : 0.0f;
            StoreF32(matrix + 4 * i, c * volume * level * positional_level);
        }
    } else {
        // Each input channel goes to each output channel with the same gain, so a flat voice has
        // no direction.
        const float gain = volume * level * LoadF32(kFlatMixLevel);
        for (uint32_t i = 0; i < inputs * kOutputChannelCount; ++i) StoreF32(matrix + 4 * i, gain);
    }
    audio::SetOutputMatrix(engine_voice, globals->output_voice, inputs, kOutputChannelCount, matrix,
                           audio::kCommitNow);
}

// This record has to stay at the origin and unturned: emitter positions reach the 3D calculation
// already relative to the listener, and a position set here would be applied on top of that.
void InitAudioListenerRecord(Guest&) {
    audio::X3DAUDIO_LISTENER& l = AudioGlobals()->listener;
    l.orient_front = {0.0f, LoadF32(kListenerFrontY), 0.0f};
    l.orient_top = {0.0f, 0.0f, 1.0f};
    l.position = {0.0f, 0.0f, 0.0f};
    l.velocity = {0.0f, 0.0f, 0.0f};
    l.cone = 0u;
}

}  // namespace title
