/*
 * Follows single voices through construction, start, update, stop and destruction on an engine
 * that mixes only when told to. A start queues a whole sound at once but leaves a stream empty;
 * each pump then asks the stream's fill for a block and queues what it wrote. Consume plays frames
 * out of the queue, and the next update stops a voice whose sound is over. The fixture holds the
 * pool lock, so the audio thread stays out and each step happens where the test calls it. The fill
 * is steered and observed through globals.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "runtime/kernel/guest_thread_state.h"
#include "tests/sound/sound_fixture.h"

namespace {

using namespace title;

// The stream fill the tests attach: checks that it is handed a zero-filled
// block, writes `g_fill_result` bytes of a marker and returns that count.
int32_t g_fill_result = 0;
// Counts calls even when the fill returns 0, which tells a pump that asked for data from one that
// did not.
int g_fill_calls = 0;
// One non-zero byte in any block turns this false for the rest of the test. It starts out true, so
// it proves something only once the fill has been called.
bool g_block_was_zero = true;
int32_t TestStreamFill(Guest&, GuestPtr<uint8_t> block, int32_t size, uint32_t context) {
    ++g_fill_calls;
    EXPECT_EQ(context, 0xC0FFEEu);
    // Has to run before the marker loop, which writes into the same block.
    for (int32_t i = 0; i < size; ++i) g_block_was_zero = g_block_was_zero && block[uint32_t(i)] == 0;
    for (int32_t i = 0; i < g_fill_result && i < size; ++i) block[uint32_t(i)] = 0x22;
    return g_fill_result;
}
TITLE_FUNCTION_SYNTHETIC(TestStreamFill);

class AudioVoices : public test::SoundFixture {
  protected:
    // The globals outlive a test, while gtest builds a new fixture for each one, so resetting them
    // here keeps results from leaking into the next test.
    AudioVoices() {
        g_fill_result = 0;
        g_fill_calls = 0;
        g_block_was_zero = true;
    }
    // Voice 0 attached to a mono stream of three 4096-byte blocks, started.
    GuestPtr<AudioVoice> StartStream(bool loop = false) {
        stream_ = New<SoundBuffer>();
        CreateSoundBuffer(guest(), stream_, 1, 24000, 4096, true, nullptr);
        GuestPtr<AudioVoice> voice = Voice(0);
        // The fill must be attached before the start, because a playing voice refuses a new one.
        SetVoiceStream(guest(), voice, GuestAddressOf<&TestStreamFill>(), 0xC0FFEE);
        StartAudioVoice(guest(), voice, stream_, loop, 1);
        return voice;
    }
    // Replaced by each StartStream call; a test that calls it repeatedly has to release the old
    // buffer first.
    GuestPtr<SoundBuffer> stream_;
};

TEST_F(AudioVoices, ConstructionGivesTheInitialState) {
    GuestPtr<AudioVoice> voice = Voice(63);
    EXPECT_EQ(voice->playing, 0);
    EXPECT_EQ(uint32_t(voice->engine_voice), 0u);
    EXPECT_EQ(float(voice->volume), 1.0f);
    EXPECT_EQ(float(voice->position[3]), 1.0f);
    // No sound has -1 channels or a rate of -1, so a fresh voice cannot pass for one that already
    // has a matching engine voice.
    EXPECT_EQ(int32_t(voice->engine_channels), -1);
    EXPECT_EQ(int32_t(voice->engine_sample_rate), -1);
    EXPECT_EQ(float(voice->emitter.orient_front.y), 1.0f);
    EXPECT_EQ(float(voice->emitter.orient_top.z), 1.0f);
    EXPECT_EQ(float(voice->emitter.curve_distance_scaler), 1.0f);
    EXPECT_EQ(uint32_t(voice->emitter.channel_azimuths), sound_data::kSharedAzimuthTable);
    EXPECT_EQ(uint32_t(voice->dsp_settings.destination_channel_count), 6u);
}

TEST_F(AudioVoices, OneShotPlaysItsBufferOnceAndEndsAtTheNextUpdateAfterDraining) {
    GuestPtr<SoundBuffer> sound = WholeSound(1, 48000, 480);
    GuestPtr<AudioVoice> voice = Voice(3);
    // These fields are moved away from their resting values so that the checks at the end can show
    // that stopping resets them.
    voice->positional = 1;
    voice->position[0] = 7.0f;
    voice->volume = 0.5f;
    voice->target_volume = 0.5f;
    StartAudioVoice(guest(), voice, sound, false, 5);
    StartAudioVoice(guest(), Voice(4), sound, true, 5);  // the same sound, looping on
    EXPECT_EQ(voice->playing, 1);
    EXPECT_EQ(int32_t(voice->start_stamp), 1);
    EXPECT_EQ(int32_t(sound->playing_voices), 2);
    EXPECT_EQ(EngineState(voice).buffers_queued, 1u);

    Consume(240);
    UpdateAudioVoices(guest(), 0.016f);
    EXPECT_EQ(voice->playing, 1) << "half played";
    // With the 240 frames before, 720 are now consumed, 240 more than the sound holds, yet the
    // played count must stop at 480.
    Consume(480);
    EXPECT_EQ(EngineState(voice).buffers_queued, 0u);
    EXPECT_EQ(EngineState(voice).samples_played, 480u) << "the buffer plays once";
    // Draining alone ends nothing. The voice gives up its engine voice only in the following
    // update, hence the count just before it.
    const size_t engine_voices = audio::LiveSourceVoiceCount();
    UpdateAudioVoices(guest(), 0.016f);
    EXPECT_EQ(voice->playing, 0);
    EXPECT_EQ(Voice(4)->playing, 1);
    EXPECT_EQ(int32_t(sound->playing_voices), 1);
    EXPECT_EQ(uint32_t(voice->engine_voice), 0u);
    EXPECT_EQ(audio::LiveSourceVoiceCount(), engine_voices - 1);
    EXPECT_EQ(uint32_t(voice->sound.address()), 0u);
    EXPECT_EQ(float(voice->volume), 1.0f);
    EXPECT_EQ(voice->positional, 0);
    const float rest[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(float(voice->position[i]), rest[i]);
    EXPECT_EQ(uint32_t(voice->stream_fill), 0u);
    EXPECT_EQ(int32_t(voice->start_stamp), 0);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(AudioVoices, LoopingSoundIsQueuedOnceAndNeverEndsByItself) {
    GuestPtr<SoundBuffer> sound = WholeSound(2, 48000, 100);
    GuestPtr<AudioVoice> voice = Voice(0);
    StartAudioVoice(guest(), voice, sound, true, 5);
    // Ten passes over 100 frames. The single buffer stays queued throughout, so the repeats come
    // from the engine and not from queuing it again.
    Consume(1000);
    EXPECT_EQ(EngineState(voice).buffers_queued, 1u);
    EXPECT_GE(EngineState(voice).samples_played, 999u);
    UpdateAudioVoices(guest(), 1.0f);
    EXPECT_EQ(voice->playing, 1);
}

TEST_F(AudioVoices, StartStampsCountEveryStart) {
    GuestPtr<SoundBuffer> sound = WholeSound(1, 22050, 64);
    for (uint32_t i = 0; i < 3; ++i) StartAudioVoice(guest(), Voice(i), sound, false, 5);
    // One counter serves all voices, so the three starts get 1, 2 and 3.
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(int32_t(Voice(i)->start_stamp), int32_t(i + 1));
    EXPECT_EQ(int32_t(sound->playing_voices), 3);
    StopVoicesOfSound(guest(), sound);
    EXPECT_EQ(int32_t(sound->playing_voices), 0);
}

TEST_F(AudioVoices, InconsistentStartsAreReportedOrRefused) {
    GuestPtr<AudioVoice> voice = Voice(0);
    // Without a sound: reported, nothing starts.
    StartAudioVoice(guest(), voice, nullptr, false, 0);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(voice->playing, 0);
    // A rate the engine cannot take: the source voice is refused, reported.
    GuestPtr<SoundBuffer> silent_rate = WholeSound(1, 0, 64);
    // Drops whatever creating the zero-rate sound reported, so that the count below belongs to the
    // start alone.
    ClearReports();
    StartAudioVoice(guest(), voice, silent_rate, false, 0);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(voice->playing, 0);
    EXPECT_EQ(uint32_t(voice->engine_voice), 0u);
    // Starting twice: the second start only prints.
    GuestPtr<SoundBuffer> sound = WholeSound(1, 22050, 64);
    StartAudioVoice(guest(), voice, sound, false, 5);
    ClearReports();
    StartAudioVoice(guest(), voice, sound, false, 5);
    EXPECT_EQ(ReportCount(), 1u);
    // The refused second start must not count the voice again, or the sound's count would never
    // return to zero.
    EXPECT_EQ(int32_t(sound->playing_voices), 1);
}

TEST_F(AudioVoices, RefusedFirstBufferLeavesTheVoiceStoppedAndItsEngineVoiceForTheNextStart) {
    // A whole sound of an odd byte count cannot be queued: no whole frame at its end.
    auto odd = New<SoundBuffer>();
    // 101 bytes of 16-bit mono are 50 frames and one byte left over.
    CreateSoundBuffer(guest(), odd, 1, 22050, 101, false, nullptr);
    EXPECT_EQ(ReportCount(), 1u) << "the size is reported at creation";
    GuestPtr<AudioVoice> voice = Voice(0);
    StartAudioVoice(guest(), voice, odd, false, 5);
    EXPECT_EQ(ReportCount(), 1u) << "the refused buffer is not";
    EXPECT_EQ(voice->playing, 0);
    // The engine voice is created before the buffer is queued, so it survives the refusal. The
    // next start has the same channel count and rate and can take it over.
    const uint32_t left_over = voice->engine_voice;
    EXPECT_NE(left_over, 0u);
    GuestPtr<SoundBuffer> same_format = WholeSound(1, 22050, 64);
    StartAudioVoice(guest(), voice, same_format, false, 5);
    EXPECT_EQ(voice->playing, 1);
    EXPECT_EQ(uint32_t(voice->engine_voice), left_over) << "a matching engine voice serves again";
}

TEST_F(AudioVoices, StreamStartsEmptyAndLivesUntilItsFillHasRun) {
    GuestPtr<AudioVoice> voice = StartStream();
    EXPECT_EQ(EngineState(voice).buffers_queued, 0u);
    // An empty queue alone looks like a finished stream; the update must also know that no fill
    // has run yet.
    UpdateAudioVoices(guest(), 0.016f);
    EXPECT_EQ(voice->playing, 1) << "the first block has not arrived yet";

    g_fill_result = 4096;
    PumpAudioVoiceStream(guest(), voice);
    EXPECT_EQ(EngineState(voice).buffers_queued, 1u);
    EXPECT_EQ(int32_t(stream_->buffer_set->cursor), 1);
    // The engine mixes at 48 kHz, so 2048 frames at 24 kHz take 4096 output frames, and 4200 goes
    // safely past the end.
    Consume(4200);  // the block's 2048 frames at 24 kHz
    // A fill that returns 0 declares the end of the stream. The voice then stops once its queue is
    // empty.
    g_fill_result = 0;
    PumpAudioVoiceStream(guest(), voice);
    EXPECT_EQ(g_fill_calls, 2);
    EXPECT_EQ(int32_t(stream_->buffer_set->cursor), 1) << "nothing queued, the cursor stays";
    UpdateAudioVoices(guest(), 0.016f);
    EXPECT_EQ(voice->playing, 0) << "the stream ended and its queue drained";
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(AudioVoices, StreamQueuesExactlyWhatItsFillWrote) {
    GuestPtr<AudioVoice> voice = StartStream();
    g_fill_result = 100;
    PumpAudioVoiceStream(guest(), voice);
    EXPECT_TRUE(g_block_was_zero);
    EXPECT_EQ(EngineState(voice).buffers_queued, 1u);
    // 10000 output frames are 5000 at 24 kHz, more than a full block of 2048. Had the whole block
    // been queued, the count would show 2048 instead of 50.
    Consume(10000);
    EXPECT_EQ(EngineState(voice).samples_played, 50u) << "100 bytes of 16-bit mono";
    EXPECT_EQ(EngineState(voice).buffers_queued, 0u);
}

TEST_F(AudioVoices, StreamGainsAtMostOneBlockPerPumpAndKeepsOneFree) {
    GuestPtr<AudioVoice> voice = StartStream();
    g_fill_result = 4096;
    // The cursor goes 1, 2, 0 over three pumps. The fourth finds all three blocks queued and does
    // not call the fill, which could otherwise overwrite a block still being played.
    for (int pass = 0; pass < 4; ++pass) PumpAudioVoiceStream(guest(), voice);
    EXPECT_EQ(g_fill_calls, 3);
    EXPECT_EQ(EngineState(voice).buffers_queued, 3u);
    EXPECT_EQ(int32_t(stream_->buffer_set->cursor), 0) << "the cursor wrapped";
}

TEST_F(AudioVoices, RefusedStreamBlockIsReportedAndOfferedAgain) {
    GuestPtr<AudioVoice> voice = StartStream();
    g_fill_result = 101;  // half a frame too long for 16-bit mono
    PumpAudioVoiceStream(guest(), voice);
    EXPECT_EQ(ReportCount(), 1u);
    // The cursor stays on block 0, so the next pump fills that same block again.
    EXPECT_EQ(int32_t(stream_->buffer_set->cursor), 0);
    EXPECT_EQ(EngineState(voice).buffers_queued, 0u);
    // The fill ran but nothing was queued: the stream has not ended.
    UpdateAudioVoices(guest(), 0.016f);
    ASSERT_EQ(voice->playing, 1) << "a stream whose block was refused is not over";
    g_fill_result = 4096;
    PumpAudioVoiceStream(guest(), voice);
    EXPECT_EQ(EngineState(voice).buffers_queued, 1u);
    EXPECT_EQ(int32_t(stream_->buffer_set->cursor), 1);
}

// The audio thread's first pump of a fresh stream racing the frame's update
// on the main thread: whatever the interleaving, the update never finds the
// stream fed with nothing queued, so it never ends a stream at its start.
TEST_F(AudioVoices, StreamStartRacingItsFirstPumpIsNeverEndedByTheUpdate) {
    g_fill_result = 4096;
    for (int round = 0; round < 300; ++round) {
        GuestPtr<AudioVoice> voice = StartStream();
        std::atomic<bool> go{false};
        std::thread audio_thread([&] {
            // A thread needs its own guest context, made current before it calls guest code.
            tern::kernel::GuestThreadState state(memory());
            state.MakeCurrent();
            Guest g{state.context(), base()};
            // Spinning keeps the thread's setup out of the race, so that the pump lands among the
            // updates below.
            while (!go.load()) {
            }
            PumpAudioVoiceStream(g, voice);
        });
        go.store(true);
        for (int i = 0; i < 20; ++i) UpdateAudioVoices(guest(), 0.0f);
        // The main thread still holds the pool lock while it waits here, so the pump must not take
        // that lock itself. Joining before the assertions also means a failure cannot leave a
        // running thread behind.
        audio_thread.join();
        ASSERT_EQ(voice->playing, 1) << "round " << round;
        ASSERT_EQ(EngineState(voice).buffers_queued, 1u) << "round " << round;
        // Voice 0 must be idle and its blocks freed before the next round starts a new stream on
        // it.
        StopAudioVoice(guest(), voice);
        ReleaseSoundBuffer(guest(), stream_);
    }
}

TEST_F(AudioVoices, StreamOfAPlayingVoiceCannotChange) {
    GuestPtr<AudioVoice> voice = StartStream();
    SetVoiceStream(guest(), voice, 0x1234, 0x5678);
    // Fill and context both keep their old values; a new context under the old fill would fail the
    // check inside TestStreamFill.
    EXPECT_EQ(uint32_t(voice->stream_fill), GuestAddressOf<&TestStreamFill>());
    EXPECT_EQ(uint32_t(voice->stream_context), 0xC0FFEEu);
}

TEST_F(AudioVoices, DestroyingAVoiceStopsItAndFreesItsArrays) {
    GuestPtr<AudioVoice> voice = Voice(5);
    GuestPtr<SoundBuffer> sound = WholeSound(2, 44100, 64);
    StartAudioVoice(guest(), voice, sound, true, 5);
    // Ownership is faked to provoke the report; the destruction goes through all the same.
    voice->allocated = 1;
    DestroyAudioVoice(guest(), voice);
    EXPECT_EQ(ReportCount(), 1u) << "an owned voice is reported";
    EXPECT_EQ(voice->playing, 0);
    EXPECT_EQ(int32_t(sound->playing_voices), 0);
    // Null marks the arrays as gone, which matters because the pool's shutdown still follows.
    EXPECT_EQ(uint32_t(voice->output_matrix), 0u);
    EXPECT_EQ(uint32_t(voice->dsp_settings.matrix_coefficients), 0u);
    voice->allocated = 0;
}

}  // namespace
