/*
 * Computes how loudly one emitter sounds in each of six speakers, from its position relative to a
 * listener. X3DAudioInitialize must mark a handle ready first; X3DAudioCalculate then checks its
 * arguments, gets one set of gains from SpeakerGains and copies it to each source channel's
 * entries in the guest matrix. SpeakerGains turns the offset into an azimuth and a distance, and
 * DirectionGains pans that azimuth between two speakers. No state is kept outside the guest
 * records.
 */
#include "generated/default/sdk/audio/audio_3d.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "generated/default/sdk/audio/audio_engine.h"

namespace title::audio {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kMainSpeakers = 5;

struct Vec3 {
    float x, y, z;
};

Vec3 Load(const X3DAUDIO_VECTOR& v) { return {v.x, v.y, v.z}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The ring of main speakers by azimuth in degrees, closed by the first one
// again one turn later.
constexpr std::array<float, 6> kRingAzimuth = {-110.0f, -30.0f, 0.0f, 30.0f, 110.0f, 250.0f};
constexpr std::array<Speaker, 6> kRingSpeaker = {kBackLeft,   kFrontLeft, kFrontCentre,
                                                 kFrontRight, kBackRight, kBackLeft};

// Constant-power gains of a direction between its two neighbouring speakers.
std::array<float, kOutputChannels> DirectionGains(float azimuth_degrees) {
    std::array<float, kOutputChannels> g{};
    float a = azimuth_degrees;
    // Angles below -110 belong to the rear gap, so they move up one turn. For example -170 becomes
    // 190, which is 80/140 of the way from back right (110) to back left (250), giving gains of
    // about 0.62 and 0.78.
    if (a < kRingAzimuth.front()) a += 360.0f;
    size_t i = 0;
    while (i + 2 < kRingAzimuth.size() && a >= kRingAzimuth[i + 1]) ++i;
    const float t = std::clamp((a - kRingAzimuth[i]) / (kRingAzimuth[i + 1] - kRingAzimuth[i]), 0.0f, 1.0f);
    g[kRingSpeaker[i]] += std::cos(t * kPi * 0.5f);
    g[kRingSpeaker[i + 1]] += std::sin(t * kPi * 0.5f);
    return g;
}

std::array<float, kOutputChannels> SpeakerGains(const X3DAUDIO_LISTENER& listener,
                                                const X3DAUDIO_EMITTER& emitter) {
    std::array<float, kOutputChannels> gains{};
    const Vec3 front = Load(listener.orient_front);
    const Vec3 top = Load(listener.orient_top);
    const Vec3 from = Load(listener.position);
    const Vec3 to = Load(emitter.position);
    const Vec3 offset = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float distance = std::sqrt(Dot(offset, offset));
    // Leaving here keeps NaN and infinity out of the azimuth and the ring search.
    if (!std::isfinite(distance)) return gains;
    float scaler = emitter.curve_distance_scaler;
    // The negated comparison also catches NaN, which a plain scaler <= 0 test would let through.
    if (!(scaler > 0.0f) || !std::isfinite(scaler)) scaler = 1.0f;

    const float right_part = Dot(offset, Cross(front, top));
    const float front_part = Dot(offset, front);
    // An emitter at the listener, or straight above or below, has no horizontal direction and
    // counts as straight ahead.
    const float azimuth = (right_part == 0.0f && front_part == 0.0f)
                              ? 0.0f
                              : std::atan2(right_part, front_part) * (180.0f / kPi);
    const std::array<float, kOutputChannels> direction = DirectionGains(azimuth);

    const float weight = std::min(distance / scaler, 1.0f);
    const float even_square = 1.0f / float(kMainSpeakers);
    const float attenuation = distance <= scaler ? 1.0f : scaler / distance;
    for (uint32_t d = 0; d < kOutputChannels; ++d) {
        if (d == kLowFrequency) continue;
        // Blending squares keeps the total power at 1 before attenuation. Straight ahead at
        // distance 5 with scaler 10, the weight is 0.5: centre gets sqrt(0.1 + 0.5) = 0.775 and
        // the other four sqrt(0.1) = 0.316, so the squares add up to 0.6 + 4 * 0.1 = 1.
        const float square = (1.0f - weight) * even_square + weight * direction[d] * direction[d];
        gains[d] = std::sqrt(square) * attenuation;
    }
    return gains;
}

}  // namespace

int32_t X3DAudioInitialize(uint32_t speaker_mask, float speed_of_sound, GuestPtr<X3DAUDIO_HANDLE> handle) {
    if (!handle) return kAudioFailed;
    *handle.get() = X3DAUDIO_HANDLE{};
    // The handle has been cleared by now, so a refused mask also disables a handle that was set up
    // earlier.
    if (speaker_mask != SPEAKER_5POINT1) return kAudioFailed;
    handle->speaker_mask = speaker_mask;
    handle->speed_of_sound = speed_of_sound;
    handle->speaker_count = kOutputChannels;
    handle->initialised = kHandleReady;
    return kAudioOk;
}

void X3DAudioCalculate(GuestPtr<X3DAUDIO_HANDLE> handle, GuestPtr<X3DAUDIO_LISTENER> listener,
                       GuestPtr<X3DAUDIO_EMITTER> emitter, uint32_t flags,
                       GuestPtr<X3DAUDIO_DSP_SETTINGS> dsp) {
    if (!handle || handle->initialised != kHandleReady || !listener || !emitter || !dsp) return;
    if ((flags & X3DAUDIO_CALCULATE_MATRIX) == 0) return;
    const uint32_t coefficients = dsp->matrix_coefficients;
    const uint32_t sources = dsp->source_channel_count;
    if (coefficients == 0 || sources == 0 || dsp->destination_channel_count != kOutputChannels) return;
    const std::array<float, kOutputChannels> gains = SpeakerGains(*listener.get(), *emitter.get());
    // The guest array needs room for sources * 6 floats, which is 48 bytes for two source
    // channels.
    for (uint32_t s = 0; s < sources; ++s) {
        for (uint32_t d = 0; d < kOutputChannels; ++d)
            StoreF32(coefficients + 4 * MatrixIndex(sources, s, d), gains[d]);
    }
}

}  // namespace title::audio
