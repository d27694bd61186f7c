// A stream played in real time through the host output on SDL's disk driver,
// which writes what the device plays to a file.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "generated/default/sound/sound_engine.h"
#include "runtime/audio/sdl_audio_system.h"
#include "tests/sound/source_fixture.h"
#include "tests/support/wait_until.h"

namespace {

// Power of `frequency` in the left channel of interleaved stereo frames [begin, end).
double Goertzel(const std::vector<int16_t>& samples, size_t begin, size_t end, double frequency,
                double rate) {
    const double k = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0;
    for (size_t f = begin; f < end; ++f) {
        const double s0 = samples[2 * f] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

class StreamedSoundOutput : public test::SoundSourceFixture {};

TEST_F(StreamedSoundOutput, OggStreamSoundsAt440HzThenFallsSilentAndEnds) {
    const std::string file = (std::filesystem::path(dir_.path()) / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    Run("sox -n -r 48000 -c 2 -b 16 tone.ogg synth 0.5 sine 440");
    // The fixture's pool mixes on request; this one mixes in real time into the device.
    title::Unlock(guest(), PoolLock());
    title::ShutdownAudioVoicePool(guest());
    auto output = tern::audio::sdl::SDLAudioSystem::Create(nullptr);
    ASSERT_TRUE(output);
    title::audio::SetMixMode(title::audio::MixMode::RealTime);
    title::audio::SetAudioOutput(output.get());
    ASSERT_TRUE(title::StartAudioVoicePool(guest()));

    auto stream = GuestPtr<title::StreamedSound>(Alloc(sizeof(title::StreamedSound)));
    title::ConstructStreamedSound(guest(), stream, GuestPtr<char>(GuestText("music")), 0);
    title::PlayStreamedSound(guest(), stream, GuestPtr<char>(GuestText("tone.ogg")), false);
    title::StartStreamedSound(guest(), stream, 0, GuestPtr<be<float>>(), 1, 0, 1.0f);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (title::IsStreamedSoundPlaying(guest(), stream) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        title::UpdateAudioVoices(guest(), 0.016f);
    }
    EXPECT_EQ(title::IsStreamedSoundPlaying(guest(), stream), 0);
    // Silence after the stream: wait until the device has played a fifth of a
    // second past its end (and a second in all), however late a loaded machine
    // runs the device's thread.
    const auto played_frames = [&] {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(file, error);
        return error ? uintmax_t(0) : bytes / 4;
    };
    const uintmax_t wanted = std::max<uintmax_t>(played_frames() + 9600, 48000 + 9600);
    test::WaitUntil([&] { return played_frames() >= wanted; }, std::chrono::seconds(20));

    title::DestroyStreamedSound(guest(), stream, 0);
    title::ShutdownAudioVoicePool(guest());
    title::audio::SetAudioOutput(nullptr);
    title::audio::SetMixMode(title::audio::MixMode::Manual);
    output->Shutdown();
    output.reset();
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    const std::string raw = ReadFile("out.raw");
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    const size_t frames = samples.size() / 2;
    ASSERT_GT(frames, 48000u);
    // The loudest tenth of a second is where the tone plays.
    size_t loud = 0;
    double loudest = 0;
    for (size_t f = 0; f + 4800 <= frames; f += 2400) {
        double energy = 0;
        for (size_t i = f; i < f + 4800; ++i) energy += double(samples[2 * i]) * samples[2 * i];
        if (energy > loudest) loudest = energy, loud = f;
    }
    ASSERT_GT(loudest, 0.0);
    const double at440 = Goertzel(samples, loud, loud + 4800, 440, 48000);
    EXPECT_GT(at440, 10 * Goertzel(samples, loud, loud + 4800, 880, 48000));
    EXPECT_GT(at440, 10 * Goertzel(samples, loud, loud + 4800, 220, 48000));
    for (size_t f = frames - 4800; f < frames; ++f) ASSERT_EQ(samples[2 * f], 0) << "silence at the end";
}

}  // namespace
