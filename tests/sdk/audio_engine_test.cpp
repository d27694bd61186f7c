/*
 * Runs the voice engine from guest sample buffers through to the stereo frames given to a
 * recording output. A buffer is queued on a source voice, its matrix spreads it over six speakers,
 * and the speakers are folded to two channels at 48 kHz. With the fixture, mixing is manual: time
 * passes when a test calls ConsumeFrames, so queue lengths and played counts can be worked out
 * exactly. The last test lets the real-time mixer run by itself and therefore waits for conditions
 * instead.
 */
#include "generated/default/sdk/audio/audio_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "tests/support/audio_capture.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/wait_until.h"

namespace {

using namespace title::audio;

using Output = test::RecordingAudioOutput;

// Derives the sizes from the arguments, so stereo at 22050 Hz gets 4 bytes a frame and 88200 bytes
// a second. Nothing is checked here, which lets the refusal test build formats with 0 or 3
// channels.
WAVEFORMATEX Pcm(uint16_t channels, uint32_t rate) {
    WAVEFORMATEX f;
    f.format_tag = kFormatPcm;
    f.channels = channels;
    f.samples_per_second = rate;
    f.average_bytes_per_second = rate * channels * 2;
    f.block_align = uint16_t(channels * 2);
    f.bits_per_sample = 16;
    return f;
}

class AudioEngine : public test::GuestFixture {
  protected:
    AudioEngine() {
        // Mode and output are chosen before the engine is created, so it starts out in manual mode
        // with somewhere to send its frames.
        SetMixMode(MixMode::Manual);
        SetAudioOutput(&output_);
        EXPECT_EQ(XAudio2Create(&engine_, 0, 0x10), kAudioOk);
        EXPECT_EQ(CreateMasteringVoice(engine_, &master_), kAudioOk);
    }
    ~AudioEngine() override {
        // The engine goes before the output is detached, and output_ itself is destroyed after
        // this body, so the engine never outlives the object it writes to.
        Release(engine_);
        SetAudioOutput(nullptr);
    }
    uint32_t Voice(uint16_t channels, uint32_t rate) {
        uint32_t v = 0;
        EXPECT_EQ(CreateSourceVoice(engine_, &v, Pcm(channels, rate), 0, 2.0f), kAudioOk);
        return v;
    }
    // Big-endian samples of a sine in guest memory.
    uint32_t Sine(double frequency, uint32_t rate, uint32_t frames, double amplitude = 12000.0) {
        const uint32_t data = Alloc(frames * 2);
        for (uint32_t i = 0; i < frames; ++i)
            Store16(data + 2 * i,
                    uint16_t(int16_t(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / rate)))));
        return data;
    }
    // A constant level makes the expected output simple arithmetic. frames counts whole frames, so
    // stereo data holds twice as many samples.
    uint32_t Constant(uint32_t frames, int16_t value, uint32_t channels = 1) {
        const uint32_t data = Alloc(frames * 2 * channels);
        for (uint32_t i = 0; i < frames * channels; ++i) Store16(data + 2 * i, uint16_t(value));
        return data;
    }
    // Copies the gains into guest memory, since the engine takes the matrix by its guest address.
    uint32_t Matrix(const std::vector<float>& gains) {
        const uint32_t m = Alloc(uint32_t(4 * gains.size()));
        for (size_t i = 0; i < gains.size(); ++i) StoreF32(m + 4 * uint32_t(i), gains[i]);
        return m;
    }
    XAUDIO2_VOICE_STATE State(uint32_t voice) {
        XAUDIO2_VOICE_STATE s;
        GetState(voice, &s);
        return s;
    }

    Output output_;
    uint32_t engine_ = 0;
    uint32_t master_ = 0;
};

TEST_F(AudioEngine, FlatSineReachesTheOutputAt48kHzWithItsFrequencyOnBothSides) {
    const uint32_t rate = 22050;
    const uint32_t voice = Voice(1, rate);
    XAUDIO2_BUFFER buffer;
    // One second of sound. The half second mixed below needs 11025 of its 22050 frames, so the
    // tone does not run out.
    buffer.audio_data = Sine(1000.0, rate, rate);
    buffer.audio_bytes = rate * 2;
    buffer.flags = XAUDIO2_END_OF_STREAM;
    ASSERT_EQ(SubmitSourceBuffer(voice, buffer), kAudioOk);
    // The fold weights of one side add up to 1, so a gain of 0.5 on every speaker gives each side
    // half the source level.
    ASSERT_EQ(SetOutputMatrix(voice, master_, 1, 6, Matrix(std::vector<float>(6, 0.5f)), 0), kAudioOk);
    ASSERT_EQ(Start(voice, 0, 0), kAudioOk);
    // The result is interleaved stereo: 24000 frames are 48000 samples.
    EXPECT_EQ(ConsumeFrames(engine_, 24000).size(), 48000u);
    ASSERT_EQ(output_.submitted(), 24000u);
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        const std::vector<int16_t> out = output_.Channel(channel);
        const double at_tone = test::GoertzelPower(out, 4800, 9600, 1000.0, kOutputSampleRate);
        // A power ratio of 1000 is 30 dB, so the tone must stand well clear of frequencies on
        // either side.
        EXPECT_GT(at_tone, 1000.0 * test::GoertzelPower(out, 4800, 9600, 1300.0, kOutputSampleRate));
        EXPECT_GT(at_tone, 1000.0 * test::GoertzelPower(out, 4800, 9600, 750.0, kOutputSampleRate));
        // The tone at 22050 Hz would land at 1000 * 48000 / 22050 Hz if it were not resampled.
        EXPECT_GT(at_tone,
                  1000.0 * test::GoertzelPower(out, 4800, 9600, 1000.0 * 48000 / 22050, kOutputSampleRate));
    }
    EXPECT_EQ(output_.Channel(0), output_.Channel(1));
}

TEST_F(AudioEngine, EachSpeakerFoldsToStereoByItsWeights) {
    const struct {
        Speaker speaker;
        float left, right;
    } cases[] = {{kFrontLeft, kFoldFront, 0},
                 {kFrontRight, 0, kFoldFront},
                 {kFrontCentre, kFoldCentre, kFoldCentre},
                 {kLowFrequency, kFoldLowFrequency, kFoldLowFrequency},
                 {kBackLeft, kFoldBack, 0},
                 {kBackRight, 0, kFoldBack}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.speaker));
        const uint32_t voice = Voice(1, kOutputSampleRate);
        XAUDIO2_BUFFER buffer;
        // 16384 is half of full scale, which is the 0.5 in the expected values below.
        buffer.audio_data = Constant(64, 16384);
        buffer.audio_bytes = 128;
        SubmitSourceBuffer(voice, buffer);
        std::vector<float> gains(6, 0.0f);
        gains[c.speaker] = 1.0f;
        // Destination 0 is accepted as well as the mastering voice's own handle.
        SetOutputMatrix(voice, 0, 1, 6, Matrix(gains), 0);
        Start(voice, 0, 0);
        const std::vector<int16_t> out = ConsumeFrames(engine_, 16);
        // Left and right alternate, so samples 20 and 21 are the two sides of frame 10.
        EXPECT_EQ(out[20], int16_t(std::lrint(0.5f * c.left * 32767.0f)));
        EXPECT_EQ(out[21], int16_t(std::lrint(0.5f * c.right * 32767.0f)));
        // Without this the voice would keep playing its 64 frames into the next speaker's check.
        DestroyVoice(voice);
    }
    // With weights that add up to 1, full-scale sound on all the speakers that feed one side still
    // fits the output range.
    EXPECT_NEAR(kFoldFront + kFoldCentre + kFoldBack + kFoldLowFrequency, 1.0f, 1e-6f);
}

TEST_F(AudioEngine, QueueCountsThePlayingBufferUntilItHasPlayed) {
    const uint32_t voice = Voice(2, kOutputSampleRate);
    XAUDIO2_BUFFER buffer;
    buffer.audio_data = Constant(100, 1000, 2);
    // 100 frames of two 16-bit channels. Submitting the same buffer twice makes two queue entries.
    buffer.audio_bytes = 400;
    SubmitSourceBuffer(voice, buffer);
    SubmitSourceBuffer(voice, buffer);
    EXPECT_EQ(State(voice).buffers_queued, 2u);
    ConsumeFrames(engine_, 150);
    EXPECT_EQ(State(voice).buffers_queued, 2u) << "a voice not started consumes nothing";
    Start(voice, 0, 0);
    // Uses up the first 100 frames and half of the second buffer, which still counts as queued.
    ConsumeFrames(engine_, 150);
    EXPECT_EQ(State(voice).buffers_queued, 1u) << "the second buffer is playing";
    // Just 50 frames are left, so the rest of this mix has no source. samples_played stops at 200
    // and counts frames, not the samples of both channels.
    ConsumeFrames(engine_, 100);
    EXPECT_EQ(State(voice).buffers_queued, 0u);
    EXPECT_EQ(State(voice).samples_played, 200u);
}

TEST_F(AudioEngine, StartedVoiceDrainsItsQueueAndALoopNeverDoes) {
    const uint32_t once = Voice(1, 24000);
    const uint32_t looping = Voice(1, 24000);
    XAUDIO2_BUFFER buffer;
    buffer.audio_data = Constant(100, 1000);
    buffer.audio_bytes = 200;
    SubmitSourceBuffer(once, buffer);
    SubmitSourceBuffer(once, buffer);
    // Changed after both submissions to the first voice, so the loop applies to the second voice
    // alone.
    buffer.loop_count = XAUDIO2_LOOP_INFINITE;
    SubmitSourceBuffer(looping, buffer);
    Start(once, 0, 0);
    Start(looping, 0, 0);
    ConsumeFrames(engine_, 200);  // 100 source frames
    EXPECT_EQ(State(once).buffers_queued, 1u);
    // Now 500 output frames have passed, or 250 source frames at 24000 Hz. The first voice had 200
    // and is empty, while the loop has gone past its 100 frames more than twice.
    ConsumeFrames(engine_, 300);
    EXPECT_EQ(State(once).buffers_queued, 0u);
    EXPECT_EQ(State(once).samples_played, 200u);
    EXPECT_EQ(State(looping).buffers_queued, 1u);
    EXPECT_GT(State(looping).samples_played, 240u);
    Stop(looping, 0, 0);
    const uint64_t played = State(looping).samples_played;
    ConsumeFrames(engine_, 100);
    EXPECT_EQ(State(looping).samples_played, played) << "a stopped voice keeps its place";
}

TEST_F(AudioEngine, NothingIsConsumedWhileTheOutputIsPaused) {
    const uint32_t voice = Voice(1, kOutputSampleRate);
    XAUDIO2_BUFFER buffer;
    buffer.audio_data = Constant(10, 1000);
    buffer.audio_bytes = 20;
    SubmitSourceBuffer(voice, buffer);
    Start(voice, 0, 0);
    output_.Pause();
    // A paused output gets no frames at all, not even silent ones, and the queued buffer stays
    // where it is.
    EXPECT_TRUE(ConsumeFrames(engine_, 100).empty());
    EXPECT_EQ(State(voice).buffers_queued, 1u);
    output_.Resume();
    // The buffer holds 10 frames, yet the mix still returns all 100 asked for.
    EXPECT_EQ(ConsumeFrames(engine_, 100).size(), 200u);
    EXPECT_EQ(State(voice).buffers_queued, 0u);
}

TEST_F(AudioEngine, CallsOutsideWhatTheEngineServesAreRefused) {
    uint32_t v = 0;
    WAVEFORMATEX eight_bit = Pcm(1, 8000);
    // A valid format with one field changed, so the sample size alone is the reason for the
    // refusal.
    eight_bit.bits_per_sample = 8;
    const WAVEFORMATEX formats[] = {Pcm(3, 8000), Pcm(0, 8000), Pcm(1, 0), eight_bit};
    // Failure codes are negative when read as signed values, hence the comparison with 0.
    for (const WAVEFORMATEX& f : formats) EXPECT_LT(CreateSourceVoice(engine_, &v, f, 0, 1.0f), 0);
    EXPECT_LT(CreateSourceVoice(0x1234, &v, Pcm(1, 8000), 0, 1.0f), 0) << "no such engine";
    // The fixture has already created the engine's mastering voice.
    EXPECT_LT(CreateMasteringVoice(engine_, &v), 0) << "one mastering voice";

    const uint32_t voice = Voice(2, 8000);
    const uint32_t data = Constant(8, 1, 2);
    // A frame is 4 bytes here, so 32 bytes are 8 frames and 30 bytes end inside one. The last case
    // loops 8 frames from frame 4, which would end at 12.
    const struct {
        const char* name;
        XAUDIO2_BUFFER buffer;
    } buffers[] = {
        {"no data", {0, 32, 0}},
        {"no bytes", {0, 0, data}},
        {"part of a frame", {0, 30, data}},
        {"unknown flag", {0x1, 32, data}},
        {"loop past the end", {0, 32, data, 0, 0, 4, 8, 1}},
    };
    for (const auto& b : buffers) EXPECT_LT(SubmitSourceBuffer(voice, b.buffer), 0) << b.name;
    const XAUDIO2_BUFFER fine{0, 32, data};
    // The refused buffers must not have taken places in the queue, or it would be full before the
    // loop ends.
    for (uint32_t i = 0; i < kMaxQueuedBuffers; ++i) ASSERT_EQ(SubmitSourceBuffer(voice, fine), kAudioOk);
    EXPECT_LT(SubmitSourceBuffer(voice, fine), 0) << "the queue is full";

    // Twelve gains are two sources by six speakers, the one shape accepted below.
    const uint32_t matrix = Matrix(std::vector<float>(12, 1.0f));
    EXPECT_LT(SetOutputMatrix(voice, master_, 1, 6, matrix, 0), 0) << "wrong source count";
    EXPECT_LT(SetOutputMatrix(voice, master_, 2, 2, matrix, 0), 0) << "wrong destination count";
    EXPECT_LT(SetOutputMatrix(voice, voice, 2, 6, matrix, 0), 0) << "not the output voice";
    EXPECT_EQ(SetOutputMatrix(voice, master_, 2, 6, matrix, 0), kAudioOk);

    XAUDIO2_VOICE_DETAILS details;
    GetVoiceDetails(voice, &details);
    EXPECT_EQ(details.input_channels, 2u);
    EXPECT_EQ(details.input_sample_rate, 8000u);
    DestroyVoice(voice);
    // details still holds the earlier values, so the 0 shows that the call clears it for a voice
    // that is gone.
    GetVoiceDetails(voice, &details);
    EXPECT_EQ(details.input_channels, 0u);
    EXPECT_LT(Start(voice, 0, 0), 0) << "a destroyed voice is gone";
}

TEST_F(AudioEngine, DestroyedVoiceIsNeverReadAgain) {
    const uint32_t voice = Voice(1, kOutputSampleRate);
    const uint32_t data = Alloc(0x2000);
    XAUDIO2_BUFFER buffer;
    buffer.audio_data = data;
    buffer.audio_bytes = 0x2000;
    SubmitSourceBuffer(voice, buffer);
    Start(voice, 0, 0);
    // Leaves the voice early in its buffer of 4096 frames, with nearly all of it still to be read
    // when it is destroyed.
    ConsumeFrames(engine_, 16);
    DestroyVoice(voice);
    // The sample memory may now go: reading it would fault.
    heap().Free(data);
    // Memory is decommitted in whole pages, so the start is rounded down. Three pages cover the
    // 0x2000 bytes wherever in its page the data begins.
    ASSERT_TRUE(memory().Decommit(data & ~0xFFFu, 0x3000));
    // Long enough to have run through the rest of the buffer if the voice were still mixed.
    EXPECT_EQ(ConsumeFrames(engine_, 4096).size(), 8192u);
    // Committed again because these pages can also hold other heap data that is used after this
    // test.
    memory().Commit(data & ~0xFFFu, 0x3000);
}

TEST(AudioEngineRealTime, MixerKeepsLittleQueuedAndWaitsWhilePaused) {
    Output output;
    SetMixMode(MixMode::RealTime);
    SetAudioOutput(&output);
    uint32_t engine = 0, master = 0;
    ASSERT_EQ(XAudio2Create(&engine, 0, 0x10), kAudioOk);
    ASSERT_EQ(CreateMasteringVoice(engine, &master), kAudioOk);
    // The 20 seconds are a ceiling for a slow machine; the wait ends as soon as the condition
    // holds.
    const auto wait_for = [](const std::function<bool()>& condition) {
        return test::WaitUntil(condition, std::chrono::seconds(20));
    };
    // Rounds of the mixer from now on: it asks the output once a round.
    const auto rounds = [&](size_t n) {
        // Counted from the moment of the call, so rounds that were over before it do not help to
        // meet the condition.
        const size_t from = output.pause_checks();
        return wait_for([&] { return output.pause_checks() >= from + n; });
    };
    EXPECT_TRUE(wait_for([&] { return output.submitted() > 0; }));
    EXPECT_TRUE(rounds(5));
    const size_t kept = output.queued_frames();
    EXPECT_GT(kept, 0u);
    EXPECT_LE(kept, size_t(kOutputSampleRate / 10)) << "no more than a tenth of a second waits";
    output.Pause();
    EXPECT_TRUE(rounds(1));  // a mix under way ended before the mixer asked again
    // Empties the output's queue, so frames found there later must have been mixed during the
    // pause.
    output.PlayAll();
    EXPECT_TRUE(rounds(3));
    EXPECT_EQ(output.queued_frames(), 0u) << "nothing is mixed while paused";
    output.Resume();
    EXPECT_TRUE(wait_for([&] { return output.queued_frames() > 0; }));
    // The mixer must be gone before the output is detached and goes out of scope, because it runs
    // by itself and would still use it.
    Release(engine);
    SetAudioOutput(nullptr);
    // The mode belongs to no engine and outlasts this test, so it is put back to the one the
    // fixture uses.
    SetMixMode(MixMode::Manual);
}

}  // namespace
