#pragma once
// The console's audio engine as the title's sound code uses it: an engine with
// one 6-channel mastering voice and source voices that play 16-bit PCM (one or
// two channels, any rate) straight from big-endian guest memory.
//
// Objects are named by 32-bit handles (never 0), so guest records can keep
// them in one word. Every call may come from any thread; one lock covers the
// engine's state and the mix, so once DestroyVoice (or Release) returns, that
// voice's sample memory is never read again.
//
// The mix: each started voice is resampled (linear interpolation) to the host
// output's 48 kHz, scaled by its volume and by its output matrix onto the six
// speakers, and the six speakers are folded to stereo (kFold* below) before
// they go to the host's audio system. In real-time mode a mixer thread keeps
// about kTargetQueuedFrames queued at the host output (none while it is
// paused; without an output it consumes sound at the wall clock's pace). In
// manual mode there is no thread: ConsumeFrames mixes on request.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tern::system {
class IAudioSystem;
}

namespace title::audio {

// Results: 0 success, negative failure.
constexpr int32_t kAudioOk = 0;
constexpr int32_t kAudioFailed = int32_t(0x80004005);

constexpr uint32_t XAUDIO2_END_OF_STREAM = 0x40;  // buffer flag: no more data follows
constexpr uint32_t XAUDIO2_LOOP_INFINITE = 255;   // loop count
constexpr uint32_t XAUDIO2_VOICE_MUSIC = 0x10;    // source voice flag
constexpr uint32_t kOutputChannels = 6;           // FL, FR, FC, LFE, BL, BR
constexpr uint32_t kOutputSampleRate = 48000;     // what a voice is resampled to
constexpr uint32_t kMaxQueuedBuffers = 64;        // per source voice
constexpr uint32_t kCommitNow = 0;                // operation set: apply at once
constexpr uint16_t kFormatPcm = 1;

// The mastering voice's speakers, in matrix order.
enum Speaker : uint32_t {
    kFrontLeft = 0,
    kFrontRight = 1,
    kFrontCentre = 2,
    kLowFrequency = 3,
    kBackLeft = 4,
    kBackRight = 5,
};

// The fold of six speakers to stereo: each side takes its own front and back
// speaker, and the centre and low-frequency speakers equally; the weights come
// from 1, 1/sqrt(2), 1/sqrt(2) and 1/2, scaled so that six equal speakers give
// each side that same level.
constexpr float kFoldFront = 0.34314575f;
constexpr float kFoldCentre = 0.24264069f;
constexpr float kFoldBack = 0.24264069f;
constexpr float kFoldLowFrequency = 0.17157288f;

// Output matrices are destination-major: gain of source channel s on speaker d
// at index d * source_channels + s.
constexpr uint32_t MatrixIndex(uint32_t source_channels, uint32_t source, uint32_t destination) {
    return destination * source_channels + source;
}

struct WAVEFORMATEX {
    uint16_t format_tag = 0;
    uint16_t channels = 0;
    uint32_t samples_per_second = 0;
    uint32_t average_bytes_per_second = 0;
    uint16_t block_align = 0;
    uint16_t bits_per_sample = 0;
    uint16_t extra_size = 0;
};

// One buffer handed to a source voice. `audio_data` is a guest address; the
// caller keeps the memory alive until the buffer has played or the voice is
// destroyed. Loop begin and length count sample frames (length 0: to the end).
struct XAUDIO2_BUFFER {
    uint32_t flags = 0;
    uint32_t audio_bytes = 0;
    uint32_t audio_data = 0;
    uint32_t play_begin = 0;
    uint32_t play_length = 0;
    uint32_t loop_begin = 0;
    uint32_t loop_length = 0;
    uint32_t loop_count = 0;
    uint32_t context = 0;
};

struct XAUDIO2_VOICE_STATE {
    uint32_t current_buffer_context = 0;
    uint32_t buffers_queued = 0;  // the one playing included
    uint64_t samples_played = 0;
};

struct XAUDIO2_VOICE_DETAILS {
    uint32_t creation_flags = 0;
    uint32_t input_channels = 0;
    uint32_t input_sample_rate = 0;
};

enum class MixMode { RealTime, Manual };

// The mode of engines created from now on (real time unless a test says so).
void SetMixMode(MixMode mode);
// A mastering voice feeds the runtime's audio system (the one it had when the
// voice was made), or nothing when there is no runtime or it has no output.
// A test's output set here takes the place of every engine's (null: none set).
void SetAudioOutput(tern::system::IAudioSystem* output);

// Test control: while set, CreateMasteringVoice fails as a device without output would.
void RefuseMasteringVoices(bool refuse);

// Engine. `processor` names the console hardware threads; it is accepted and not used.
int32_t XAudio2Create(uint32_t* engine_out, uint32_t flags, uint32_t processor);
// Ends the engine with its mixer thread and every voice; returns the remaining references (0).
uint32_t Release(uint32_t engine);
// Input channels 0 and sample rate 0 mean the defaults (6 and 48000), the only
// values served. One mastering voice per engine.
int32_t CreateMasteringVoice(uint32_t engine, uint32_t* voice_out, uint32_t input_channels = 0,
                             uint32_t sample_rate = 0, uint32_t flags = 0, uint32_t device = 0);
// Formats served: PCM, 16 bits, 1 or 2 channels, a rate of 1 Hz or more, with
// consistent block alignment. The voice plays into the engine's mastering voice.
int32_t CreateSourceVoice(uint32_t engine, uint32_t* voice_out, const WAVEFORMATEX& format, uint32_t flags,
                          float max_frequency_ratio);

// Source voices.
int32_t SetVolume(uint32_t voice, float volume, uint32_t operation_set);
int32_t SubmitSourceBuffer(uint32_t voice, const XAUDIO2_BUFFER& buffer);
int32_t Start(uint32_t voice, uint32_t flags, uint32_t operation_set);
int32_t Stop(uint32_t voice, uint32_t flags, uint32_t operation_set);
void GetState(uint32_t voice, XAUDIO2_VOICE_STATE* state);
void GetVoiceDetails(uint32_t voice, XAUDIO2_VOICE_DETAILS* details);
// `destination` is the mastering voice (or 0 for it); `matrix` is the guest
// address of source_channels x destination_channels big-endian floats.
int32_t SetOutputMatrix(uint32_t voice, uint32_t destination, uint32_t source_channels,
                        uint32_t destination_channels, uint32_t matrix, uint32_t operation_set);
// Source or mastering voice.
void DestroyVoice(uint32_t voice);

// Manual mode: mixes `frames` frames of 48 kHz stereo, hands them to the host
// output when there is one and returns them. Nothing is mixed (an empty
// result) while the output is paused or in real-time mode.
std::vector<int16_t> ConsumeFrames(uint32_t engine, size_t frames);

// Source voices that exist now, in any engine.
size_t LiveSourceVoiceCount();

}  // namespace title::audio
