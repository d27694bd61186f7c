#pragma once
// A guest world with the voice pool started on an audio engine that mixes only
// when a test says so, the system-services object holding the three user
// volume settings, and helpers to make sounds and read voices.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "generated/default/core/system_services.h"
#include "generated/default/sdk/audio/audio_engine.h"
#include "generated/default/sound/audio_globals.h"
#include "generated/default/sound/audio_voice.h"
#include "generated/default/sound/audio_voice_pool.h"
#include "generated/default/sound/sound_data.h"
#include "generated/default/sound/voice_mix.h"
#include "generated/default/sound/voice_statics.h"
#include "generated/default/users/title_lock.h"
#include "runtime/kernel/kernel_state.h"
#include "tests/support/guest_fixture.h"

namespace test {

class SoundFixture : public GuestFixture {
  protected:
    SoundFixture() {
        title::audio::SetMixMode(title::audio::MixMode::Manual);
        title::audio::SetAudioOutput(nullptr);
        services_ = New<title::SystemServices>();
        for (int i = 0; i < 3; ++i) services_->gains[i] = 1.0f;
        Store32(title::system_services_data::kSystemServices, services_.address());
        EXPECT_TRUE(title::StartAudioVoicePool(guest()));
        // Holding the pool lock keeps the audio thread's pumps out of the way:
        // tests pump streams themselves, one step at a time.
        title::Lock(guest(), PoolLock(), 1);
        ClearReports();
    }
    ~SoundFixture() override {
        title::Unlock(guest(), PoolLock());
        title::ShutdownAudioVoicePool(guest());
        Store32(title::system_services_data::kSystemServices, 0);
    }

    uint32_t PoolLock() const { return title::AudioVoicePool()->lock; }
    uint32_t engine() const { return title::AudioGlobals()->engine; }
    void Consume(size_t frames) { title::audio::ConsumeFrames(engine(), frames); }
    GuestPtr<title::AudioVoice> Voice(uint32_t index) { return title::VoiceAt(index); }
    title::audio::XAUDIO2_VOICE_STATE EngineState(GuestPtr<title::AudioVoice> voice) {
        title::audio::XAUDIO2_VOICE_STATE state;
        title::audio::GetState(voice->engine_voice, &state);
        return state;
    }
    void SetUserVolume(uint32_t category, float v) { services_->gains[category] = v; }

    // A sound held whole: `frames` frames of a constant sample value.
    GuestPtr<title::SoundBuffer> WholeSound(int32_t channels, uint32_t rate, uint32_t frames,
                                            int16_t value = 0x1000) {
        auto sound = New<title::SoundBuffer>();
        title::CreateSoundBuffer(guest(), sound, channels, rate, int32_t(frames) * channels * 2, false,
                                 nullptr);
        const uint32_t memory = title::LockSoundBuffer(guest(), sound);
        for (uint32_t i = 0; i < frames * uint32_t(channels); ++i) Store16(memory + 2 * i, uint16_t(value));
        title::UnlockSoundBuffer(guest(), sound);
        return sound;
    }

    std::vector<float> OutputMatrix(GuestPtr<title::AudioVoice> voice, uint32_t count) {
        std::vector<float> m(count);
        for (uint32_t i = 0; i < count; ++i) m[i] = LoadF32(voice->output_matrix + 4 * i);
        return m;
    }

    float Constant(uint32_t address) const { return LoadF32(address); }

  private:
    tern::system::KernelState kernel_{&memory()};
    GuestPtr<title::SystemServices> services_;
};

}  // namespace test
