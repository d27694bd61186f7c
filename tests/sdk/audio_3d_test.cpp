/*
 * Checks the gains that the 3D calculation writes for a 5.1 speaker layout. The fixture sets up
 * one handle, listener and emitter, and a guest matrix filled with a marker value. A test moves
 * the emitter through Gains, which runs the calculation and reads back the six gains of one source
 * channel. Beyond the emitter's distance scaler of 10 the level falls as scaler over distance;
 * within it the sound spreads over the speakers at constant power.
 */
#include "generated/default/sdk/audio/audio_3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "generated/default/sdk/audio/audio_engine.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title::audio;

class Audio3d : public test::GuestFixture {
  protected:
    Audio3d() {
        handle_ = New<X3DAUDIO_HANDLE>();
        EXPECT_EQ(X3DAudioInitialize(SPEAKER_5POINT1, 343.0f, handle_), kAudioOk);
        listener_ = New<X3DAUDIO_LISTENER>();
        // The listener faces along +y with +z up, and the cases below take +x as its right.
        listener_->orient_front = {0.0f, 1.0f, 0.0f};
        listener_->orient_top = {0.0f, 0.0f, 1.0f};
        emitter_ = New<X3DAUDIO_EMITTER>();
        emitter_->curve_distance_scaler = 10.0f;
        dsp_ = New<X3DAUDIO_DSP_SETTINGS>();
        dsp_->destination_channel_count = 6u;
        Channels(1);
    }
    void Channels(uint32_t n) {
        dsp_->source_channel_count = n;
        dsp_->matrix_coefficients = Alloc(4 * 6 * n);
        // No real gain is -1, so an entry that still holds it was not written by the calculation.
        for (uint32_t i = 0; i < 6 * n; ++i) StoreF32(dsp_->matrix_coefficients + 4 * i, -1.0f);
    }
    // Writes the matrix for all source channels but returns the gains of one; Read fetches another
    // without calculating again.
    std::array<float, 6> Gains(float x, float y, float z, uint32_t channel = 0) {
        emitter_->position = {x, y, z};
        X3DAudioCalculate(handle_, listener_, emitter_, X3DAUDIO_CALCULATE_MATRIX, dsp_);
        return Read(channel);
    }
    std::array<float, 6> Read(uint32_t channel) {
        std::array<float, 6> g;
        const uint32_t n = dsp_->source_channel_count;
        for (uint32_t d = 0; d < 6; ++d)
            g[d] = LoadF32(dsp_->matrix_coefficients + 4 * MatrixIndex(n, channel, d));
        return g;
    }

    GuestPtr<X3DAUDIO_HANDLE> handle_;
    GuestPtr<X3DAUDIO_LISTENER> listener_;
    GuestPtr<X3DAUDIO_EMITTER> emitter_;
    GuestPtr<X3DAUDIO_DSP_SETTINGS> dsp_;
};

TEST_F(Audio3d, DirectionsFarAwayPanBetweenNeighbouringSpeakers) {
    // The source at 90 degrees lies 60 of the 80 degrees between front right at 30 and back right
    // at 110. That share of a quarter turn is 67.5 degrees; the cosine goes to the front speaker
    // and the sine to the back one.
    const float c = std::cos(67.5f * float(M_PI) / 180.0f);
    const float s = std::sin(67.5f * float(M_PI) / 180.0f);
    const struct {
        const char* name;
        float x, y;
        std::array<float, 6> gains;  // FL FR FC LFE BL BR at distance 20 (attenuated by half)
    } cases[] = {
        {"ahead", 0, 20, {0, 0, 0.5f, 0, 0, 0}},
        {"front right",
         20 * std::sin(30 * float(M_PI) / 180),
         20 * std::cos(30 * float(M_PI) / 180),
         {0, 0.5f, 0, 0, 0, 0}},
        {"right", 20, 0, {0, 0.5f * c, 0, 0, 0, 0.5f * s}},
        {"left", -20, 0, {0.5f * c, 0, 0, 0, 0.5f * s, 0}},
        {"behind", 0, -20, {0, 0, 0, 0, 0.5f * std::sqrt(0.5f), 0.5f * std::sqrt(0.5f)}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::array<float, 6> g = Gains(k.x, k.y, 0.0f);
        for (int d = 0; d < 6; ++d) EXPECT_NEAR(g[d], k.gains[d], 1e-5f) << "speaker " << d;
    }
}

TEST_F(Audio3d, NearTheListenerTheSoundSpreadsWithConstantPower) {
    // Five speakers with a gain of 1/sqrt(5) have a total power of 1. The low-frequency channel
    // takes no share.
    const float even = 1.0f / std::sqrt(5.0f);
    const std::array<float, 6> at_zero = Gains(0, 0, 0);
    for (int d = 0; d < 6; ++d) EXPECT_NEAR(at_zero[d], d == kLowFrequency ? 0.0f : even, 1e-6f);
    for (float distance : {0.0f, 2.5f, 5.0f, 9.99f, 10.0f}) {
        // (0.6, 0.8) has length 1, so the emitter is exactly this far away.
        const std::array<float, 6> g = Gains(distance * 0.6f, distance * 0.8f, 0.0f);
        float power = 0;
        for (float v : g) power += v * v;
        EXPECT_NEAR(power, 1.0f, 1e-5f) << "distance " << distance;
    }
    // Height alone does not pick a side.
    const std::array<float, 6> above = Gains(0, 0, 40);
    // The level is 10 / 40 = 0.25, and with no horizontal direction all of it goes to the front
    // centre.
    EXPECT_NEAR(above[kFrontCentre], 0.25f, 1e-6f);
}

TEST_F(Audio3d, EverySourceChannelGetsTheSameGains) {
    Channels(2);
    Gains(12, 5, 0);
    EXPECT_EQ(Read(0), Read(1));
}

TEST_F(Audio3d, NothingIsWrittenWithoutWhatTheCalculationNeeds) {
    auto fresh = New<X3DAUDIO_HANDLE>();
    X3DAudioCalculate(fresh, listener_, emitter_, X3DAUDIO_CALCULATE_MATRIX, dsp_);
    EXPECT_EQ(Read(0)[0], -1.0f) << "a handle never set up";
    EXPECT_LT(X3DAudioInitialize(0x3, 343.0f, fresh), 0) << "only 5.1 is served";
    X3DAudioCalculate(handle_, listener_, emitter_, 0, dsp_);
    EXPECT_EQ(Read(0)[0], -1.0f) << "no matrix asked for";
    // Changed last because it is not set back: the calls before it must fail for their own single
    // reason.
    dsp_->destination_channel_count = 2u;
    X3DAudioCalculate(handle_, listener_, emitter_, X3DAUDIO_CALCULATE_MATRIX, dsp_);
    EXPECT_EQ(Read(0)[0], -1.0f) << "not the six speakers";
}

// A NaN or an infinity must not reach the mix as a gain, so all six speakers get exactly zero.
TEST_F(Audio3d, PositionThatIsNotANumberIsSilent) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float g : Gains(nan, 1, 0)) EXPECT_EQ(g, 0.0f);
    for (float g : Gains(std::numeric_limits<float>::infinity(), 0, 0)) EXPECT_EQ(g, 0.0f);
}

}  // namespace
