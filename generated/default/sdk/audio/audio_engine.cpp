/*
 * Plays queued 16-bit PCM in software: started source voices are resampled to the output rate,
 * spread over six speakers by their matrices, summed and folded down to stereo. One process-wide
 * state behind a single mutex holds the engines and voices, and callers see only integer handles.
 * An engine needs a mastering voice before it accepts source voices, which then take buffers and
 * are started. In real-time mode a thread per engine produces the mix; in manual mode
 * ConsumeFrames does so on request. Release ends the thread and drops the engine's source voices.
 */
#include "generated/default/sdk/audio/audio_engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/logging/logging.h"
#include "runtime/memory/guest_ptr.h"
#include "runtime/runtime.h"
#include "runtime/system/interfaces.h"

namespace title::audio {

namespace {

// About 60 ms: enough to ride over a late wake-up of the mixer thread, little
// enough that a change of the mix is heard at once.
constexpr size_t kTargetQueuedFrames = 2880;
// Twelve periods fit into a full output queue, so a few late wake-ups do not run it dry.
constexpr auto kMixerPeriod = std::chrono::milliseconds(5);

// The top byte of a handle gives its kind and the low 24 bits a serial number, so GetVoiceDetails
// can recognise a mastering voice from the handle alone.
constexpr uint32_t kEngineTag = 0xA1000000;
constexpr uint32_t kMasteringTag = 0xA2000000;
constexpr uint32_t kSourceTag = 0xA3000000;
constexpr uint32_t kTagMask = 0xFF000000;

// All positions count frames from the start of the buffer's audio data. SubmitSourceBuffer ensures
// that play_end lies within the data and loop_end does not pass play_end; PullFrame relies on this
// and reads without further bounds checks.
struct QueuedBuffer {
    XAUDIO2_BUFFER desc;
    uint32_t play_end = 0;  // frame after the last one played
    uint32_t loop_end = 0;
    uint32_t position = 0;  // next frame to read
    uint32_t loops_done = 0;
};

// Tied to its engine by handle rather than by pointer. It is read and changed only under the state
// lock.
struct SourceVoice {
    uint32_t engine = 0;
    uint32_t flags = 0;
    uint32_t channels = 1;
    uint32_t sample_rate = kOutputSampleRate;
    float volume = 1.0f;
    std::vector<float> matrix;  // channels x 6, destination-major
    std::deque<QueuedBuffer> queue;
    bool started = false;
    // Counts source frames as they are read from the queue, so it includes frames the resampler
    // has fetched ahead.
    uint64_t samples_played = 0;
    // Resampler: output lies `phase` of the way from `current` to `next`.
    bool primed = false;
    double phase = 0.0;
    float current[2] = {0.0f, 0.0f};
    float next[2] = {0.0f, 0.0f};
};

// Kept behind a unique_ptr so that its address stays the same when Release takes it out of the map
// while the mixer thread still holds a pointer to it.
struct Engine {
    MixMode mode = MixMode::RealTime;
    uint32_t mastering = 0;
    // The host output the mastering voice feeds: the runtime's, taken when the
    // mastering voice is made; shared so that it outlives a runtime that goes first.
    std::shared_ptr<tern::system::IAudioSystem> device;
    bool stop = false;
    std::condition_variable wake;
    std::thread mixer;
};

struct AudioState {
    std::mutex mutex;
    // Copied into each engine when it is created, so a later SetMixMode does not affect engines
    // that already exist.
    MixMode mode = MixMode::RealTime;
    // A test's output, in place of every engine's device.
    tern::system::IAudioSystem* output = nullptr;
    std::map<uint32_t, std::unique_ptr<Engine>> engines;
    std::map<uint32_t, SourceVoice> voices;
    uint32_t next_serial = 1;
};

AudioState& State() {
    static AudioState state;
    return state;
}

uint32_t NewHandle(AudioState& s, uint32_t tag) {
    const uint32_t serial = s.next_serial;
    // Serials run from 1 to 0xFFFFFF and then start again at 1 (0xFFFFFF % 0xFFFFFF + 1), so they
    // never spill into the tag byte and no handle has serial 0.
    s.next_serial = (s.next_serial % 0x00FFFFFFu) + 1;
    return tag | serial;
}

Engine* FindEngine(AudioState& s, uint32_t handle) {
    auto it = s.engines.find(handle);
    return it == s.engines.end() ? nullptr : it->second.get();
}

// Where the engine's mix goes: a test's output, else its mastering voice's device.
tern::system::IAudioSystem* OutputOf(AudioState& s, Engine& engine) {
    return s.output ? s.output : engine.device.get();
}

SourceVoice* FindVoice(AudioState& s, uint32_t handle) {
    auto it = s.voices.find(handle);
    return it == s.voices.end() ? nullptr : &it->second;
}

// The default matrix until the owner sets one: mono to both front speakers,
// stereo left to front left and right to front right.
std::vector<float> DefaultMatrix(uint32_t channels) {
    std::vector<float> m(channels * kOutputChannels, 0.0f);
    if (channels == 1) {
        m[MatrixIndex(1, 0, kFrontLeft)] = 1.0f;
        m[MatrixIndex(1, 0, kFrontRight)] = 1.0f;
    } else {
        m[MatrixIndex(2, 0, kFrontLeft)] = 1.0f;
        m[MatrixIndex(2, 1, kFrontRight)] = 1.0f;
    }
    return m;
}

// Maps -32768 to -1.0 and 32767 to just below 1.0.
float ReadSample(uint32_t address) { return float(int16_t(Load16(address))) * (1.0f / 32768.0f); }

// The next source frame of the voice's queue; false (and silence) when the
// queue is empty. Finished buffers leave the queue as their last frame is read.
bool PullFrame(SourceVoice& v, float out[2]) {
    while (!v.queue.empty()) {
        QueuedBuffer& b = v.queue.front();
        const bool loops_left =
            b.desc.loop_count == XAUDIO2_LOOP_INFINITE || b.loops_done < b.desc.loop_count;
        // loop_count is the number of repeats after the first pass. With play_end 4, loop_begin 1,
        // loop_end 3 and loop_count 2, the frames read are 0 1 2, 1 2, 1 2 3: the jump back
        // happens twice, then reading runs on past the loop to play_end.
        if (b.position >= b.loop_end && b.desc.loop_count != 0 && loops_left) {
            b.position = b.desc.loop_begin;
            ++b.loops_done;
        }
        if (b.position >= b.play_end) {
            v.queue.pop_front();
            continue;
        }
        const uint32_t at = b.desc.audio_data + b.position * v.channels * 2;
        out[0] = ReadSample(at);
        // A mono sample fills both slots, though MixVoice reads only the first for a one-channel
        // voice.
        out[1] = v.channels == 2 ? ReadSample(at + 2) : out[0];
        ++b.position;
        ++v.samples_played;
        // Testing here, not at the next pull, lets GetState stop counting a buffer as soon as it
        // is used up. The loop part keeps a buffer whose loop ends exactly at play_end while
        // repeats remain.
        const bool last = b.position >= b.play_end &&
                          !(b.desc.loop_count != 0 && b.position >= b.loop_end &&
                            (b.desc.loop_count == XAUDIO2_LOOP_INFINITE || b.loops_done < b.desc.loop_count));
        if (last) v.queue.pop_front();
        return true;
    }
    // An empty queue yields silence without advancing samples_played.
    out[0] = out[1] = 0.0f;
    return false;
}

// Adds `frames` output frames of one voice to the six-speaker accumulator.
void MixVoice(SourceVoice& v, float* speakers, size_t frames) {
    // Interpolation needs two frames, so the first mix reads both. If the queue is empty at that
    // point the voice starts from silence and still counts as primed.
    if (!v.primed) {
        PullFrame(v, v.current);
        PullFrame(v, v.next);
        v.phase = 0.0;
        v.primed = true;
    }
    // Source frames consumed per output frame: at half the output rate the step is 0.5 and each
    // source frame spans two output frames; at twice the rate it is 2 and two frames are pulled
    // each time.
    const double step = double(v.sample_rate) / double(kOutputSampleRate);
    for (size_t f = 0; f < frames; ++f) {
        float* out = speakers + f * kOutputChannels;
        const float t = float(v.phase);
        for (uint32_t c = 0; c < v.channels; ++c) {
            const float s = (v.current[c] + (v.next[c] - v.current[c]) * t) * v.volume;
            for (uint32_t d = 0; d < kOutputChannels; ++d)
                out[d] += v.matrix[MatrixIndex(v.channels, c, d)] * s;
        }
        v.phase += step;
        // A loop rather than a single test, because a step above 1 can cross several source frames
        // at once. The remainder stays in phase, so no timing is lost between calls.
        while (v.phase >= 1.0) {
            v.phase -= 1.0;
            v.current[0] = v.next[0];
            v.current[1] = v.next[1];
            PullFrame(v, v.next);
        }
    }
}

int16_t ToSample(float x) {
    // Several voices can add up to more than 1.0, so the clamp must come before the conversion to
    // keep it within 16 bits. Full scale becomes 32767 or -32767.
    const float scaled = std::clamp(x, -1.0f, 1.0f) * 32767.0f;
    return int16_t(std::lrint(scaled));
}

// Mixes the engine's started voices; the caller holds the state lock.
std::vector<int16_t> MixLocked(AudioState& s, uint32_t engine, size_t frames) {
    std::vector<float> speakers(frames * kOutputChannels, 0.0f);
    for (auto& [handle, v] : s.voices) {
        // A stopped voice is skipped entirely, so its queue and resampler stand still instead of
        // running on silently.
        if (v.engine == engine && v.started) MixVoice(v, speakers.data(), frames);
    }
    std::vector<int16_t> stereo(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        const float* in = &speakers[f * kOutputChannels];
        // Centre and low frequency have no side of their own and go equally to left and right.
        const float shared = kFoldCentre * in[kFrontCentre] + kFoldLowFrequency * in[kLowFrequency];
        const float left = kFoldFront * in[kFrontLeft] + kFoldBack * in[kBackLeft] + shared;
        const float right = kFoldFront * in[kFrontRight] + kFoldBack * in[kBackRight] + shared;
        stereo[2 * f] = ToSample(left);
        stereo[2 * f + 1] = ToSample(right);
    }
    return stereo;
}

void MixerThread(uint32_t handle) {
    AudioState& s = State();
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    uint64_t frames_done = 0;  // frames mixed without an output, against the clock
    // XAudio2Create holds this lock while it starts the thread and stores the engine, so the
    // lookup below cannot run too early. From here on the lock is given up only during the wait,
    // which means API calls from other threads wait for a mix in progress.
    std::unique_lock lock(s.mutex);
    // The result is null if Release removed the engine before this thread got the lock; the thread
    // then simply ends.
    Engine* engine = FindEngine(s, handle);
    while (engine && !engine->stop) {
        // The pointer stays valid after Release has removed the map entry, because Release keeps
        // the object until this thread has been joined.
        engine->wake.wait_for(lock, kMixerPeriod, [engine] { return engine->stop; });
        if (engine->stop) break;
        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - started);
        // Computed from the start time on every pass instead of adding up periods, so rounding
        // down does not build up into drift.
        const uint64_t frames_due = uint64_t(elapsed.count()) * kOutputSampleRate / 1000000000ull;
        size_t frames = 0;
        tern::system::IAudioSystem* output = OutputOf(s, *engine);
        if (output) {
            // Nothing is mixed while the output is paused, so the voices keep their place in their
            // buffers.
            if (output->is_paused()) continue;
            const size_t queued = output->queued_frames();
            // Tops the queue up to the target: with 2000 frames waiting, 880 are mixed.
            if (queued < kTargetQueuedFrames) frames = kTargetQueuedFrames - queued;
        } else {
            // A stall does not make up for lost time all at once.
            if (frames_due > frames_done + kTargetQueuedFrames)
                frames_done = frames_due - kTargetQueuedFrames;
            frames = size_t(frames_due - frames_done);
        }
        if (frames == 0) continue;
        std::vector<int16_t> mixed = MixLocked(s, handle, frames);
        frames_done += frames;
        if (output) output->SubmitFrames(mixed.data(), frames);
    }
}

}  // namespace

void SetMixMode(MixMode mode) {
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    s.mode = mode;
}

// The pointer is borrowed and must stay valid while it is set. Mixing and submitting happen under
// the same lock, so once this call returns the previous output is no longer in use; passing null
// returns engines to their own devices.
void SetAudioOutput(tern::system::IAudioSystem* output) {
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    s.output = output;
}

int32_t XAudio2Create(uint32_t* engine_out, uint32_t /*flags*/, uint32_t /*processor*/) {
    if (!engine_out) return kAudioFailed;
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    const uint32_t handle = NewHandle(s, kEngineTag);
    auto engine = std::make_unique<Engine>();
    engine->mode = s.mode;
    // The new thread blocks on the state lock, held here, until the engine is in the map.
    if (engine->mode == MixMode::RealTime) engine->mixer = std::thread(MixerThread, handle);
    s.engines.emplace(handle, std::move(engine));
    *engine_out = handle;
    TERN_LOG_DEBUG("audio", "audio engine {:08X} created ({})", handle,
                   s.mode == MixMode::RealTime ? "real time" : "manual mixing");
    return kAudioOk;
}

uint32_t Release(uint32_t handle) {
    AudioState& s = State();
    std::unique_ptr<Engine> engine;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.engines.find(handle);
        if (it == s.engines.end()) return 0;
        // The engine leaves the map under the lock but is joined after the lock is released. The
        // mixer needs the lock to see the stop flag, so joining while holding it would deadlock.
        engine = std::move(it->second);
        s.engines.erase(it);
        // Source voices go with their engine, so their handles fail in later calls.
        std::erase_if(s.voices, [handle](const auto& entry) { return entry.second.engine == handle; });
        engine->stop = true;
    }
    engine->wake.notify_all();
    if (engine->mixer.joinable()) engine->mixer.join();
    return 0;
}

namespace {
// Atomic because CreateMasteringVoice reads it before taking the state lock.
std::atomic<bool> g_refuse_mastering{false};
}  // namespace

void RefuseMasteringVoices(bool refuse) { g_refuse_mastering = refuse; }

int32_t CreateMasteringVoice(uint32_t engine_handle, uint32_t* voice_out, uint32_t input_channels,
                             uint32_t sample_rate, uint32_t /*flags*/, uint32_t /*device*/) {
    if (!voice_out || g_refuse_mastering) return kAudioFailed;
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    Engine* engine = FindEngine(s, engine_handle);
    // An engine has at most one mastering voice at a time.
    if (!engine || engine->mastering != 0) return kAudioFailed;
    // Zero asks for the default; otherwise only the fixed output layout and rate are accepted,
    // since the mixer produces nothing else.
    if ((input_channels != 0 && input_channels != kOutputChannels) ||
        (sample_rate != 0 && sample_rate != kOutputSampleRate))
        return kAudioFailed;
    engine->mastering = NewHandle(s, kMasteringTag);
    // Without a runtime the device stays empty, and the mixer is paced by the clock unless a test
    // output is set.
    if (tern::Runtime* runtime = tern::Runtime::instance()) engine->device = runtime->owned_audio_system();
    *voice_out = engine->mastering;
    return kAudioOk;
}

int32_t CreateSourceVoice(uint32_t engine_handle, uint32_t* voice_out, const WAVEFORMATEX& format,
                          uint32_t flags, float /*max_frequency_ratio*/) {
    if (!voice_out) return kAudioFailed;
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    Engine* engine = FindEngine(s, engine_handle);
    if (!engine || engine->mastering == 0) return kAudioFailed;
    const uint32_t channels = format.channels;
    // The two-channel limit matches the resampler's two-element frames, 16 bits is what ReadSample
    // decodes, and a rate of at least 1 keeps the resampling step above zero.
    const bool served = format.format_tag == kFormatPcm && format.bits_per_sample == 16 &&
                        (channels == 1 || channels == 2) && format.samples_per_second >= 1 &&
                        format.block_align == channels * 2;
    if (!served) return kAudioFailed;
    SourceVoice v;
    v.engine = engine_handle;
    v.flags = flags;
    v.channels = channels;
    v.sample_rate = format.samples_per_second;
    v.matrix = DefaultMatrix(channels);
    const uint32_t handle = NewHandle(s, kSourceTag);
    s.voices.emplace(handle, std::move(v));
    *voice_out = handle;
    return kAudioOk;
}

int32_t SetVolume(uint32_t voice, float volume, uint32_t /*operation_set*/) {
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    SourceVoice* v = FindVoice(s, voice);
    // A NaN or infinite volume would spread through the shared speaker sums to the other voices,
    // so it is refused and the old volume stays.
    if (!v || !std::isfinite(volume)) return kAudioFailed;
    v->volume = volume;
    return kAudioOk;
}

int32_t SubmitSourceBuffer(uint32_t voice, const XAUDIO2_BUFFER& buffer) {
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    SourceVoice* v = FindVoice(s, voice);
    if (!v || v->queue.size() >= kMaxQueuedBuffers) return kAudioFailed;
    const uint32_t frame_bytes = v->channels * 2;
    // The size must be a whole number of frames, for example a multiple of 4 bytes for stereo.
    if (buffer.audio_data == 0 || buffer.audio_bytes == 0 || buffer.audio_bytes % frame_bytes != 0)
        return kAudioFailed;
    if ((buffer.flags & ~XAUDIO2_END_OF_STREAM) != 0 || buffer.loop_count > XAUDIO2_LOOP_INFINITE)
        return kAudioFailed;
    const uint32_t frames = buffer.audio_bytes / frame_bytes;
    QueuedBuffer b;
    b.desc = buffer;
    // A play length of 0 means up to the end of the data: with 1000 frames and play_begin 200 it
    // gives 1000, while a length of 300 gives 500.
    b.play_end = buffer.play_length == 0 ? frames : buffer.play_begin + buffer.play_length;
    // The last test also refuses a begin plus length that wraps past 32 bits, since the wrapped
    // sum falls below play_begin.
    if (buffer.play_begin >= frames || b.play_end > frames || b.play_end <= buffer.play_begin)
        return kAudioFailed;
    b.loop_end = b.play_end;
    if (buffer.loop_count != 0) {
        // A loop length of 0 loops up to play_end. The check below refuses empty, wrapped or
        // overlong loops.
        b.loop_end = buffer.loop_length == 0 ? b.play_end : buffer.loop_begin + buffer.loop_length;
        if (buffer.loop_begin >= b.loop_end || b.loop_end > b.play_end) return kAudioFailed;
    }
    b.position = buffer.play_begin;
    v->queue.push_back(b);
    return kAudioOk;
}

int32_t Start(uint32_t voice, uint32_t /*flags*/, uint32_t /*operation_set*/) {
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    SourceVoice* v = FindVoice(s, voice);
    if (!v) return kAudioFailed;
    // Works with an empty queue too; the voice then mixes silence until a buffer is submitted.
    v->started = true;
    return kAudioOk;
}

int32_t Stop(uint32_t voice, uint32_t /*flags*/, uint32_t /*operation_set*/) {
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    SourceVoice* v = FindVoice(s, voice);
    if (!v) return kAudioFailed;
    // Only the flag changes. Queue, position and sample count stay, so a later Start resumes where
    // playback stopped.
    v->started = false;
    return kAudioOk;
}

void GetState(uint32_t voice, XAUDIO2_VOICE_STATE* state) {
    if (!state) return;
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    *state = {};
    SourceVoice* v = FindVoice(s, voice);
    if (!v) return;
    state->buffers_queued = uint32_t(v->queue.size());
    // An unknown voice leaves the whole state zero. For a known one the context belongs to the
    // front buffer, the one being read.
    state->current_buffer_context = v->queue.empty() ? 0 : v->queue.front().desc.context;
    state->samples_played = v->samples_played;
}

void GetVoiceDetails(uint32_t voice, XAUDIO2_VOICE_DETAILS* details) {
    if (!details) return;
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    *details = {};
    if (SourceVoice* v = FindVoice(s, voice)) {
        *details = {v->flags, v->channels, v->sample_rate};
        return;
    }
    if ((voice & kTagMask) == kMasteringTag) *details = {0, kOutputChannels, kOutputSampleRate};
}

int32_t SetOutputMatrix(uint32_t voice, uint32_t destination, uint32_t source_channels,
                        uint32_t destination_channels, uint32_t matrix, uint32_t /*operation_set*/) {
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    SourceVoice* v = FindVoice(s, voice);
    // The voice's matrix was sized from its own channel count, so a different source count would
    // write outside it.
    if (!v || matrix == 0 || source_channels != v->channels || destination_channels != kOutputChannels)
        return kAudioFailed;
    Engine* engine = FindEngine(s, v->engine);
    // Destination 0 stands for the mastering voice of the voice's own engine; any other value must
    // be exactly that handle.
    if (destination != 0 && (!engine || destination != engine->mastering)) return kAudioFailed;
    for (uint32_t i = 0; i < source_channels * destination_channels; ++i) {
        const float gain = LoadF32(matrix + 4 * i);
        // Entries are copied one for one because the guest array has the same order as the voice's
        // matrix. A gain that is not finite becomes 0 instead of failing the call.
        v->matrix[i] = std::isfinite(gain) ? gain : 0.0f;
    }
    return kAudioOk;
}

void DestroyVoice(uint32_t voice) {
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    // Source voices are tried first; a handle not found there is looked for among the engines'
    // mastering voices, and an unknown one changes nothing.
    if (s.voices.erase(voice) != 0) return;
    for (auto& [handle, engine] : s.engines) {
        if (engine->mastering != voice) continue;
        // Clearing the handle lets CreateMasteringVoice succeed again on this engine. Its source
        // voices stay and keep their queues.
        engine->mastering = 0;
        engine->device.reset();
    }
}

std::vector<int16_t> ConsumeFrames(uint32_t engine_handle, size_t frames) {
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    Engine* engine = FindEngine(s, engine_handle);
    // Real-time engines are refused because their own thread already advances the voices.
    if (!engine || engine->mode != MixMode::Manual || frames == 0) return {};
    tern::system::IAudioSystem* output = OutputOf(s, *engine);
    // A paused output returns no frames and leaves the voices where they are.
    if (output && output->is_paused()) return {};
    std::vector<int16_t> mixed = MixLocked(s, engine_handle, frames);
    if (output) output->SubmitFrames(mixed.data(), frames);
    return mixed;
}

size_t LiveSourceVoiceCount() {
    AudioState& s = State();
    std::lock_guard lock(s.mutex);
    // Counts the source voices of all engines, whether started or stopped; mastering voices are
    // not in this map.
    return s.voices.size();
}

}  // namespace title::audio
