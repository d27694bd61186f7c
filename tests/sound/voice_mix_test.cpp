/*
 * Checks the gains and volumes the voice mixer computes, mostly by reading a voice's output matrix
 * rather than listening. StartLooping fills in voice 0 and starts it, which already computes the
 * matrix; UpdateAudioVoices recomputes it after a listener has moved, and a time step of 0 does so
 * with no time passing. Expected values are rebuilt from the guest's own constants, in exact
 * floats where a test compares with EXPECT_EQ. The last test renders samples into a recording
 * output instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "tests/sound/sound_fixture.h"
#include "tests/support/audio_capture.h"

namespace {

using namespace title;

class VoiceMix : public test::SoundFixture {
  protected:
    // Starts voice 0 on a looping sound (it never ends by itself).
    GuestPtr<AudioVoice> StartLooping(int32_t channels, uint32_t category, bool positional = false,
                                      uint32_t listener = 0, const float position[4] = nullptr) {
        // Position and listener go in before the start, because tests read the matrix straight
        // after it with no update in between.
        GuestPtr<AudioVoice> voice = Voice(0);
        voice->positional = positional ? 1 : 0;
        voice->listener = AudioListenerTransform(listener);
        if (position) {
            for (int i = 0; i < 4; ++i) voice->position[i] = position[i];
        }
        StartAudioVoice(guest(), voice, WholeSound(channels, 22050, 256), true, category);
        return voice;
    }
    // This is v * v + v, fused into one rounding, times the constant: a setting of 1 gives 2 times
    // the constant, 0.5 gives 0.75 times, 0 gives silence. The 2.0f factors in the other tests are
    // this value at full setting.
    float Level(float v) const { return std::fma(v, v, v) * Constant(sound_data::kAudioLevelConstant); }
    void SetTranslation(uint32_t listener, float x, float y, float z) {
        auto m = New<Matrix44>();
        // Indices 0, 5, 10 and 15 are the diagonal; the offset sits in elements 12 to 14, so a
        // position with w = 1 is shifted by it.
        for (int i = 0; i < 16; ++i) m->m[i] = i % 5 == 0 ? 1.0f : 0.0f;
        m->m[12] = x;
        m->m[13] = y;
        m->m[14] = z;
        SetAudioListener(guest(), listener, m);
    }
};

struct FadeCase {
    const char* name;
    float volume, target, step;
    std::vector<float> expected;  // volume after each 0.5 s frame
    float final_step;
};

TEST_F(VoiceMix, FadeMovesByFusedStepsAndStopsAtItsTarget) {
    const float f = 0.5f;
    // At 0.5 s a frame the rising step of 0.5 adds 0.25: 0.45, 0.7, 0.95, then 1.2 is held at 1.0.
    // Falling, 1.0 goes to 0.5, and the next 0.0 is held at 0.25. The nested fma calls repeat the
    // mixer's rounding, which the exact comparison below depends on.
    const FadeCase cases[] = {
        {"rising",
         0.2f,
         1.0f,
         0.5f,
         {std::fma(f, 0.5f, 0.2f), std::fma(f, 0.5f, std::fma(f, 0.5f, 0.2f)),
          std::fma(f, 0.5f, std::fma(f, 0.5f, std::fma(f, 0.5f, 0.2f))), 1.0f},
         0.0f},
        {"no step below the target jumps to it", 0.3f, 0.8f, 0.0f, {0.8f, 0.8f}, 0.0f},
        {"no step above the target changes nothing", 0.9f, 0.4f, 0.0f, {0.9f, 0.9f}, 0.0f},
        {"falling", 1.0f, 0.25f, -1.0f, {0.5f, 0.25f, 0.25f}, 0.0f},
    };
    // The rising table in plain numbers.
    EXPECT_FLOAT_EQ(cases[0].expected[0], 0.45f);
    EXPECT_FLOAT_EQ(cases[0].expected[1], 0.7f);
    EXPECT_FLOAT_EQ(cases[0].expected[2], 0.95f);
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        GuestPtr<AudioVoice> voice = StartLooping(2, 5);
        voice->volume = c.volume;
        voice->target_volume = c.target;
        voice->volume_step = c.step;
        for (float expected : c.expected) {
            UpdateAudioVoices(guest(), f);
            EXPECT_EQ(float(voice->volume), expected);
        }
        EXPECT_EQ(float(voice->volume_step), c.final_step);
        StopAudioVoice(guest(), voice);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(VoiceMix, FlatStereoVoiceSendsBothChannelsToAllSixSpeakersAtOneGain) {
    GuestPtr<AudioVoice> voice = StartLooping(2, 5);
    voice->volume = 0.6f;
    // The volume was changed after the start, so the matrix has to be computed again before it is
    // read.
    ApplyVoice3D(guest(), voice);
    const float gain =
        0.6f * (2.0f * Constant(sound_data::kAudioLevelConstant)) * Constant(sound_data::kFlatMixLevel);
    EXPECT_EQ(uint32_t(voice->output_matrix_capacity), 12u);
    for (float g : OutputMatrix(voice, 12)) EXPECT_EQ(g, gain);
}

TEST_F(VoiceMix, UserSettingOfTheCategorySetsTheLevel) {
    SetUserVolume(0, 0.5f);
    SetUserVolume(1, 0.25f);
    SetUserVolume(2, 0.0f);
    // Categories 3 and 5 have no setting made here and are expected at full level, 1.0.
    const struct {
        uint32_t category;
        float v;
    } cases[] = {{0, 0.5f}, {1, 0.25f}, {2, 0.0f}, {3, 1.0f}, {5, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        GuestPtr<AudioVoice> voice = StartLooping(1, c.category);
        const float gain = 1.0f * Level(c.v) * Constant(sound_data::kFlatMixLevel);
        for (float g : OutputMatrix(voice, 6)) EXPECT_EQ(g, gain);
        StopAudioVoice(guest(), voice);
    }
}

TEST_F(VoiceMix, OutputMatrixOnlyGrows) {
    GuestPtr<AudioVoice> voice = Voice(0);
    StartAudioVoice(guest(), voice, WholeSound(1, 22050, 64), true, 5);
    EXPECT_EQ(uint32_t(voice->output_matrix_capacity), 6u);
    StopAudioVoice(guest(), voice);
    StartAudioVoice(guest(), voice, WholeSound(2, 22050, 64), true, 5);
    EXPECT_EQ(uint32_t(voice->output_matrix_capacity), 12u);
    // Mono needs 6 gains and stereo 12. Going back to mono keeps both the capacity and this
    // address, so the larger matrix is reused, not replaced.
    const uint32_t stereo_matrix = voice->output_matrix;
    StopAudioVoice(guest(), voice);
    StartAudioVoice(guest(), voice, WholeSound(1, 22050, 64), true, 5);
    EXPECT_EQ(uint32_t(voice->output_matrix_capacity), 12u);
    EXPECT_EQ(uint32_t(voice->output_matrix), stereo_matrix);
}

TEST_F(VoiceMix, PositionalVoiceAtItsListenerSoundsEvenlyOnTheMainSpeakers) {
    // Listener 2 was never set (every element 0): the voice is heard at the listener's own position.
    const float far_away[4] = {500.0f, -300.0f, 20.0f, 1.0f};
    GuestPtr<AudioVoice> voice = StartLooping(1, 5, true, 2, far_away);
    // The five speakers other than the low-frequency one share the voice at equal power: five
    // squares of 1 / sqrt(5) add up to 1.
    const float coefficient = 1.0f / std::sqrt(5.0f);
    const float level = 2.0f * Constant(sound_data::kAudioLevelConstant);
    const std::vector<float> m = OutputMatrix(voice, 6);
    for (uint32_t d = 0; d < 6; ++d) {
        const float expected = d == audio::kLowFrequency
                                   ? 0.0f
                                   : coefficient * 1.0f * level * Constant(sound_data::kPositionalMixLevel);
        EXPECT_NEAR(m[d], expected, 1e-6f) << "speaker " << d;
    }
}

TEST_F(VoiceMix, PositionIsSeenThroughItsListenersTransform) {
    const float scale = Constant(sound_data::kDistanceScale);
    const float ahead[4] = {0.0f, 4.0f * scale, 0.0f, 1.0f};
    GuestPtr<AudioVoice> voice = StartLooping(1, 5, true, 1, ahead);
    SetTranslation(1, 0.0f, -2.0f * scale, 0.0f);  // the listener steps back: twice the scaler to go
    UpdateAudioVoices(guest(), 0.0f);
    // The voice stands at 4 * scale and the translation takes off 2 * scale, leaving a distance of
    // 2 * scale and so a factor of scale / (2 * scale) = 0.5.
    const float level =
        2.0f * Constant(sound_data::kAudioLevelConstant) * Constant(sound_data::kPositionalMixLevel);
    std::vector<float> m = OutputMatrix(voice, 6);
    EXPECT_NEAR(m[audio::kFrontCentre], 0.5f * level, 1e-5f)
        << "straight ahead, attenuated by scaler / distance";
    EXPECT_NEAR(m[audio::kFrontLeft] + m[audio::kBackLeft] + m[audio::kBackRight] + m[audio::kFrontRight],
                0.0f, 1e-5f);
    SetTranslation(1, 0.0f, -4.0f * scale, 0.0f);  // now the voice stands on the listener
    UpdateAudioVoices(guest(), 0.0f);
    m = OutputMatrix(voice, 6);
    EXPECT_NEAR(m[audio::kFrontLeft], m[audio::kBackRight], 1e-6f);
    EXPECT_NEAR(m[audio::kFrontCentre], level / std::sqrt(5.0f), 1e-5f);
}

TEST_F(VoiceMix, ListenerIndexOutOfRangeSetsListenerZero) {
    auto m = New<Matrix44>();
    // Sixteen different values, so an element copied to the wrong place would show.
    for (int i = 0; i < 16; ++i) m->m[i] = float(i + 1);
    SetAudioListener(guest(), 7, m);
    EXPECT_EQ(ReportCount(), 1u);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(LoadF32(AudioListenerTransform(0) + 4 * i), float(i + 1));
    // Byte 48 is element 12, which is 13 in the matrix passed in; 0 shows that the other listeners
    // were not written.
    for (uint32_t l = 1; l < 4; ++l) EXPECT_EQ(LoadF32(AudioListenerTransform(l) + 48), 0.0f);
}

// The render thread sets the listener while the main thread mixes: every mix
// sees one whole transform or the other, never a blend of the two.
TEST_F(VoiceMix, MixNeverSeesAHalfCopiedListener) {
    const float scale = Constant(sound_data::kDistanceScale);
    const float at[4] = {3.0f * scale, 3.0f * scale, 3.0f * scale, 1.0f};
    GuestPtr<AudioVoice> voice = StartLooping(1, 5, true, 0, at);
    auto on_voice = New<Matrix44>();
    auto far_off = New<Matrix44>();
    for (int i = 0; i < 16; ++i) on_voice->m[i] = far_off->m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    for (int i = 12; i < 15; ++i) on_voice->m[i] = -3.0f * scale;  // the voice at the listener
    for (int i = 12; i < 15; ++i) far_off->m[i] = 5.0f * scale;    // the voice far away, behind to the left
    // The two whole answers, taken before the other thread starts changing the listener.
    SetAudioListener(guest(), 0, on_voice);
    UpdateAudioVoices(guest(), 0.0f);
    const std::vector<float> near_gains = OutputMatrix(voice, 6);
    SetAudioListener(guest(), 0, far_off);
    UpdateAudioVoices(guest(), 0.0f);
    const std::vector<float> far_gains = OutputMatrix(voice, 6);
    std::atomic<bool> done{false};
    std::thread render([&] {
        PPCContext ctx{};
        Guest g{ctx, base()};
        for (int i = 0; !done.load(); ++i) SetAudioListener(g, 0, i % 2 ? on_voice : far_off);
    });
    int torn = 0;
    for (int i = 0; i < 3000; ++i) {
        UpdateAudioVoices(guest(), 0.0f);
        const std::vector<float> m = OutputMatrix(voice, 6);
        // Exact comparison works because the same transform gives the same floats each time. A
        // blend, such as x from on_voice with y and z from far_off, would put the voice at (0, 8,
        // 8) * scale and match neither answer.
        if (m != near_gains && m != far_gains) ++torn;
    }
    // The render loop ends only on this flag, so it has to be set before the join. The count is
    // checked after it, since leaving the test with the thread still joinable would terminate the
    // process.
    done = true;
    render.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(VoiceMix, FlatSineIsHeardAtItsOwnPitchOnBothSides) {
    test::RecordingAudioOutput output;
    audio::SetAudioOutput(&output);
    const uint32_t rate = 32000;
    const double tone = 880.0;
    auto sound = New<SoundBuffer>();
    // The size is in bytes: 32000 of them are 16000 mono 16-bit samples at 32000 Hz.
    CreateSoundBuffer(guest(), sound, 1, rate, int32_t(rate), false, nullptr);  // half a second
    const uint32_t samples = LockSoundBuffer(guest(), sound);
    for (uint32_t i = 0; i < rate / 2; ++i)
        Store16(samples + 2 * i,
                uint16_t(int16_t(std::lround(8000.0 * std::sin(2 * M_PI * tone * i / rate)))));
    UnlockSoundBuffer(guest(), sound);
    StartAudioVoice(guest(), Voice(0), sound, false, 5);
    Consume(12000);
    // The recorder lives on this stack frame, so it is detached before the assertions, one of
    // which can return early.
    audio::SetAudioOutput(nullptr);
    const std::vector<int16_t> left = output.Channel(0);
    ASSERT_EQ(left.size(), 12000u);
    EXPECT_EQ(output.Channel(1), left) << "a flat mono voice is centred";
    const double at_tone = test::GoertzelPower(left, 2000, 9600, tone, audio::kOutputSampleRate);
    // The neighbours are 1100 Hz and 704 Hz; a resampling error that shifts the pitch would move
    // power away from 880 Hz.
    EXPECT_GT(at_tone, 1000.0 * test::GoertzelPower(left, 2000, 9600, tone * 1.25, audio::kOutputSampleRate));
    EXPECT_GT(at_tone, 1000.0 * test::GoertzelPower(left, 2000, 9600, tone * 0.8, audio::kOutputSampleRate));
}

}  // namespace
