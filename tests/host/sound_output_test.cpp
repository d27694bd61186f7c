// The title's sound reaching a real output device: the runtime opens its audio
// system from its configuration's factory on SDL's disk driver (which writes
// what the device plays to a file), the audio engine's mastering voice feeds
// it, and the host pause silences it until the pause is lifted. The file is
// searched for a sweep the test made, by cross-correlation with the sweep as
// sox decodes it at the device's rate.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "generated/default/image_info.h"
#include "generated/default/sound/sound_engine.h"
#include "runtime/audio/sdl_audio_system.h"
#include "runtime/runtime.h"
#include "src/host_pause.h"
#include "src/host_pause_internal.h"
#include "tests/sound/source_fixture.h"
#include "tests/support/audio_capture.h"
#include "tests/support/audio_correlation.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A runtime whose audio factory is the game's, on the disk driver. Built
// before the guest world of the sound fixture, so that the world's memory is
// the current one; the runtime only serves as the process's runtime.
struct DiskOutputRuntime {
    test::TempDir root;
    fs::path device_file = root / "device.raw";
    std::unique_ptr<tern::Runtime> runtime;

    DiskOutputRuntime() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", device_file.c_str(), 1);
        runtime = std::make_unique<tern::Runtime>(root / "game", root / "user", root / "update",
                                                  root / "cache", root / "meta");
        tern::RuntimeConfig config;
        config.audio_factory = [](tern::runtime::FunctionDispatcher* dispatcher) {
            return tern::audio::sdl::SDLAudioSystem::Create(dispatcher);
        };
        EXPECT_EQ(runtime->Setup(title::MakeImageInfo(), std::move(config)), tern::kStatusSuccess);
    }
    ~DiskOutputRuntime() {
        runtime.reset();
        unsetenv("SDL_DISKAUDIOFILE");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

// Stereo frames the device has written so far (the driver's file buffer may hold a few back).
size_t DeviceFrames(const fs::path& file) {
    std::error_code error;
    const auto bytes = fs::file_size(file, error);
    return error ? 0 : size_t(bytes / 4);
}

bool PollUntil(const std::function<bool()>& done, std::chrono::seconds limit,
               const std::function<void()>& each_pass = {}) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(16ms);
        if (each_pass) each_pass();
    }
    return true;
}

class SoundOutput : public DiskOutputRuntime, public test::SoundSourceFixture {
  protected:
    SoundOutput() {
        // The fixture's pool mixes on request; this one plays in real time
        // through the mastering voice into the runtime's device.
        title::Unlock(guest(), PoolLock());
        title::ShutdownAudioVoicePool(guest());
        title::audio::SetAudioOutput(nullptr);
        title::audio::SetMixMode(title::audio::MixMode::RealTime);
        EXPECT_TRUE(title::StartAudioVoicePool(guest()));
    }
    ~SoundOutput() override {
        kel_pause::ResetPauseForTesting();
        title::ShutdownAudioVoicePool(guest());
        title::audio::SetMixMode(title::audio::MixMode::Manual);
    }

    tern::audio::sdl::SDLAudioSystem* Device() {
        return dynamic_cast<tern::audio::sdl::SDLAudioSystem*>(runtime->audio_system());
    }

    // A sound held whole from a WAV file of the game folder.
    GuestPtr<title::SoundBuffer> LoadWhole(const std::string& name) {
        const std::string pcm = WavePcm(name);  // big-endian, as the title holds it
        auto sound = New<title::SoundBuffer>();
        title::CreateSoundBuffer(guest(), sound, 1, 22050, int32_t(pcm.size()), false, nullptr);
        const uint32_t memory = title::LockSoundBuffer(guest(), sound);
        std::memcpy(GuestToHost(memory), pcm.data(), pcm.size());
        title::UnlockSoundBuffer(guest(), sound);
        return sound;
    }

    void Update() { title::UpdateAudioVoices(guest(), 0.016f); }
    bool AnyVoicePlays() {
        for (uint32_t i = 0; i < 64; ++i)
            if (Voice(i)->playing != 0) return true;
        return false;
    }
};

TEST_F(SoundOutput, EffectsPositionalVoicesAndMusicReachTheDeviceAndThePauseSilencesIt) {
    tern::audio::sdl::SDLAudioSystem* device = Device();
    ASSERT_NE(device, nullptr) << "the runtime made its audio system from the factory";
    const uint32_t rate = device->device_rate();
    const uint32_t channels = device->device_channels();
    std::printf("device opened: %u Hz, %u channels\n", rate, channels);
    ASSERT_EQ(rate, 48000u);
    ASSERT_EQ(channels, 2u);

    // The known cue: a quarter-second sweep; the music: half a second at 440 Hz.
    Run("sox -n -r 22050 -c 1 -b 16 -e signed cue.wav synth 0.25 sine 300-1500 vol 0.5");
    Run("sox cue.wav -r " + std::to_string(rate) + " -t raw -e signed -b 16 -L -c 1 cue.ref");
    Run("sox -n -r 44100 -c 2 -b 16 -e signed music.wav synth 0.5 sine 440 vol 0.5");
    Run("oggenc -Q -o music.ogg music.wav");
    const std::vector<float> reference = test::RawMonoSamples(ReadFile("cue.ref"));
    GuestPtr<title::SoundBuffer> cue = LoadWhole("cue.wav");

    // The render thread's listener: at the origin, facing ahead.
    auto identity = New<title::Matrix44>();
    for (int i = 0; i < 16; ++i) identity->m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    title::SetAudioListener(guest(), 0, identity);
    const auto play_cue = [&](bool positional) {
        auto position = GuestPtr<be<float>>(Alloc(16));
        // Ahead and to the right of listener 0 (the identity).
        const float at[4] = {4.0f, 3.0f, 0.0f, 1.0f};
        for (int i = 0; i < 4; ++i) position[uint32_t(i)] = at[i];
        title::PlaySoundOnVoice(guest(), cue, 4, positional ? 1 : 0, position, 0, 0, 1.0f, false);
    };
    const auto play_to_end = [&] {
        return PollUntil([&] { return !AnyVoicePlays(); }, 60s, [&] { Update(); });
    };

    // A one-shot effect, then the same sound as a 3D voice, then streamed music.
    play_cue(false);
    ASSERT_TRUE(play_to_end());
    play_cue(true);
    ASSERT_TRUE(play_to_end());
    auto music = GuestPtr<title::StreamedSound>(Alloc(sizeof(title::StreamedSound)));
    title::ConstructStreamedSound(guest(), music, GuestPtr<char>(GuestText("music")), 0);
    title::PlayStreamedSound(guest(), music, GuestPtr<char>(GuestText("music.ogg")), false);
    title::StartStreamedSound(guest(), music, 0, GuestPtr<be<float>>(), 1, 0, 1.0f);
    ASSERT_TRUE(
        PollUntil([&] { return !title::IsStreamedSoundPlaying(guest(), music); }, 60s, [&] { Update(); }));

    // The host pause: the device plays silence from the moment its worker has
    // paused the output until the pause is lifted, however long that is; a cue
    // started meanwhile is heard after.
    kel_pause::Set(true);
    ASSERT_TRUE(PollUntil([&] { return device->is_paused(); }, 60s));
    const size_t paused_at = DeviceFrames(device_file);
    play_cue(false);
    ASSERT_TRUE(
        PollUntil([&] { return DeviceFrames(device_file) > paused_at + rate; }, 120s, [&] { Update(); }));
    kel_pause::Set(false);
    ASSERT_TRUE(PollUntil([&] { return !device->is_paused(); }, 60s));
    const size_t resumed_at = DeviceFrames(device_file);
    ASSERT_TRUE(play_to_end());
    ASSERT_TRUE(PollUntil([&] { return DeviceFrames(device_file) > resumed_at + rate; }, 120s));

    title::DestroyStreamedSound(guest(), music, 0);
    title::ShutdownAudioVoicePool(guest());
    // The runtime closes the device when it goes, which flushes the file.
    runtime.reset();

    const std::string raw = test::TempDir::Read(device_file);
    const size_t frames = raw.size() / 4;
    std::vector<float> left(frames), right(frames), both(frames);
    for (size_t f = 0; f < frames; ++f) {
        int16_t l, r;
        std::memcpy(&l, raw.data() + 4 * f, 2);
        std::memcpy(&r, raw.data() + 4 * f + 2, 2);
        left[f] = l;
        right[f] = r;
        both[f] = float(l) + float(r);
    }
    std::printf("device file: %zu frames (%.2f s)\n", frames, double(frames) / rate);

    // Three sweeps: the effect, the 3D voice (louder on the right), the one
    // started in the pause. Searched through the zeros a starved device played
    // in between, which the machine's load decides: the test compares what was
    // queued with what the device played, however long it took to play it.
    const std::vector<test::Occurrence> sweeps = test::FindOccurrencesThroughGaps(both, reference, 0.9);
    for (const test::Occurrence& m : sweeps)
        std::printf("sweep at %.3f s to %.3f s, correlation %.3f\n", double(m.at) / rate, double(m.end) / rate,
                    m.score);
    ASSERT_EQ(sweeps.size(), 3u);
    // Zeros add nothing to an energy, so a sweep's span with its gaps serves.
    const auto energy = [&](const std::vector<float>& side, size_t at, size_t end) {
        double e = 0;
        for (size_t i = at; i < end && i < side.size(); ++i) e += double(side[i]) * side[i];
        return e;
    };
    EXPECT_NEAR(energy(left, sweeps[0].at, sweeps[0].end) / energy(right, sweeps[0].at, sweeps[0].end), 1.0,
                0.01)
        << "a flat voice is even";
    EXPECT_GT(energy(right, sweeps[1].at, sweeps[1].end), 2 * energy(left, sweeps[1].at, sweeps[1].end))
        << "the 3D voice stands right";
    EXPECT_GE(sweeps[2].at + 2048, resumed_at) << "the cue of the pause is heard after it";

    // The music: 440 Hz between the second sweep and the pause, in what the
    // device played without its gaps.
    const std::vector<size_t> music_places = [&] {
        std::vector<size_t> places;
        for (size_t f : test::SoundingSamples(both))
            if (f >= sweeps[1].end && f < paused_at) places.push_back(f);
        return places;
    }();
    const std::vector<float> music_left = test::Pick(left, music_places);
    size_t loud = 0;
    double loudest = 0;
    for (size_t f = 0; f + 4800 <= music_left.size(); f += 2400) {
        if (energy(music_left, f, f + 4800) > loudest) loudest = energy(music_left, f, f + 4800), loud = f;
    }
    ASSERT_GE(music_left.size(), 4800u) << "no music between the second sweep and the pause";
    std::vector<int16_t> window(music_left.begin() + long(loud), music_left.begin() + long(loud + 4800));
    const double at440 = test::GoertzelPower(window, 0, 4800, 440, rate);
    std::printf("music at %.3f s: 440 Hz power %.3g, 880 Hz %.3g\n", double(music_places[loud]) / rate, at440,
                test::GoertzelPower(window, 0, 4800, 880, rate));
    EXPECT_GT(loudest, 0.0);
    EXPECT_GT(at440, 10 * test::GoertzelPower(window, 0, 4800, 880, rate));

    // Silence while paused (a driver buffer of slack at each end).
    ASSERT_GT(resumed_at, paused_at + rate);
    size_t loud_frames = 0;
    for (size_t f = paused_at + 2048; f + 2048 < resumed_at && f < frames; ++f) loud_frames += both[f] != 0;
    std::printf("paused from %.3f s to %.3f s: %zu non-zero frames\n", double(paused_at) / rate,
                double(resumed_at) / rate, loud_frames);
    EXPECT_EQ(loud_frames, 0u);
}

}  // namespace
