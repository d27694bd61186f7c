#pragma once
// The console's 3D audio library as the title uses it: speaker gains of one
// emitter for one listener, for the 5.1 layout of the audio engine's mastering
// voice. Its records live in guest memory (big-endian), where the title keeps
// them inside its own records.
//
// The law (our own; deterministic and defined everywhere):
// - the emitter's offset from the listener is split into right (front x top)
//   and front components; the azimuth is 0 straight ahead, positive to the right;
// - direction: constant-power panning between the two neighbouring main
//   speakers of the ring FC 0, FR +30, BR +110, BL -110, FL -30 degrees;
// - near the listener the sound spreads: at distance d below the emitter's
//   curve distance scaler S the squared gains are blended, weight d / S, with
//   an even spread over the five main speakers, so at distance 0 all five are
//   equal (1 / sqrt 5 each) and the sum of squares stays 1;
// - distance attenuation: 1 up to S, S / d beyond (a scaler that is not a
//   positive number counts as 1);
// - the low-frequency speaker gets 0; every source channel gets the same gains.
// A position that is not finite gives silence (all gains 0).

#include <cstdint>

#include "generated/default/title_function.h"

namespace title::audio {

constexpr uint32_t SPEAKER_5POINT1 = 0x3F;
constexpr uint32_t X3DAUDIO_CALCULATE_MATRIX = 1;

// The 20-byte instance handle that X3DAudioInitialize fills.
struct X3DAUDIO_HANDLE {
    be<uint32_t> speaker_mask;
    be<float> speed_of_sound;
    be<uint32_t> speaker_count;
    be<uint32_t> initialised;  // kHandleReady once set up
    be<uint32_t> reserved;
};
static_assert(sizeof(X3DAUDIO_HANDLE) == 20);
constexpr uint32_t kHandleReady = 0x33444155;

struct X3DAUDIO_VECTOR {
    be<float> x;
    be<float> y;
    be<float> z;
};
static_assert(sizeof(X3DAUDIO_VECTOR) == 12);

struct X3DAUDIO_LISTENER {
    X3DAUDIO_VECTOR orient_front;  // unit length
    X3DAUDIO_VECTOR orient_top;    // unit length, orthogonal to the front
    X3DAUDIO_VECTOR position;
    X3DAUDIO_VECTOR velocity;
    be<uint32_t> cone;  // none (0) is the only kind served
};
static_assert(sizeof(X3DAUDIO_LISTENER) == 52);

struct X3DAUDIO_EMITTER {
    be<uint32_t> cone;
    X3DAUDIO_VECTOR orient_front;
    X3DAUDIO_VECTOR orient_top;
    X3DAUDIO_VECTOR position;
    X3DAUDIO_VECTOR velocity;
    be<float> inner_radius;
    be<float> inner_radius_angle;
    be<uint32_t> channel_count;
    be<float> channel_radius;
    be<uint32_t> channel_azimuths;  // guest array of channel_count floats
    be<uint32_t> volume_curve;      // the five distance curves: none means the law above
    be<uint32_t> lfe_curve;
    be<uint32_t> lpf_direct_curve;
    be<uint32_t> lpf_reverb_curve;
    be<uint32_t> reverb_curve;
    be<float> curve_distance_scaler;
    be<float> doppler_scaler;
};
static_assert(sizeof(X3DAUDIO_EMITTER) == 100);

// What a calculation writes: source channels x destination channels gains
// into the guest array `matrix_coefficients`, destination-major like the
// engine's output matrices.
struct X3DAUDIO_DSP_SETTINGS {
    be<uint32_t> matrix_coefficients;
    be<uint32_t> source_channel_count;
    be<uint32_t> destination_channel_count;
};
static_assert(sizeof(X3DAUDIO_DSP_SETTINGS) == 12);

// Only the 5.1 mask is served; any other leaves the handle not set up and fails.
int32_t X3DAudioInitialize(uint32_t speaker_mask, float speed_of_sound, GuestPtr<X3DAUDIO_HANDLE> handle);

// With X3DAUDIO_CALCULATE_MATRIX set, writes the gains of the law above (other
// flags are accepted and ignored). Writes nothing without a set-up handle, a
// coefficient array, or with a destination count other than 6.
void X3DAudioCalculate(GuestPtr<X3DAUDIO_HANDLE> handle, GuestPtr<X3DAUDIO_LISTENER> listener,
                       GuestPtr<X3DAUDIO_EMITTER> emitter, uint32_t flags,
                       GuestPtr<X3DAUDIO_DSP_SETTINGS> dsp);

}  // namespace title::audio
