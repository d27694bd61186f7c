// The whole way from the voice pool to the device, in real time: 64 voices
// playing (60 looping effects and 4 looping streamed tracks), the pool's audio
// thread refilling the streams, the engine's mixer thread feeding the
// runtime's audio system, and SDL's device thread taking the frames, while the
// main thread runs the per-frame voice update at 60 Hz. Reported: the CPU time
// of everything but the main thread per 10 ms of output, and the under-runs
// (the device asked for frames and none were mixed).
//
// The device is SDL's disk driver writing to /dev/null, which takes frames at
// the real rate; SDL_AUDIODRIVER and SDL_DISKAUDIOFILE in the environment
// choose another.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench/audio_bench_world.h"
#include "generated/default/core/system_services.h"
#include "generated/default/image_info.h"
#include "generated/default/sdk/audio/audio_engine.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/sound/audio_voice.h"
#include "generated/default/sound/audio_voice_pool.h"
#include "generated/default/sound/sound_engine.h"
#include "generated/default/sound/voice_mix.h"
#include "generated/default/title_data.h"
#include "runtime/audio/sdl_audio_system.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/guest_text.h"
#include "runtime/runtime.h"

namespace {

namespace fs = std::filesystem;

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The process's runtime with the game's audio factory; made before the guest
// world so that the world's memory is the current one.
struct OutputRuntime {
    std::unique_ptr<tern::Runtime> runtime;
    explicit OutputRuntime(const fs::path& root) {
        setenv("SDL_AUDIODRIVER", "disk", 0);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
        runtime = std::make_unique<tern::Runtime>(root / "game", root / "user", root / "update",
                                                  root / "cache", root / "meta");
        tern::RuntimeConfig config;
        config.audio_factory = [](tern::runtime::FunctionDispatcher* dispatcher) {
            return tern::audio::sdl::SDLAudioSystem::Create(dispatcher);
        };
        runtime->Setup(title::MakeImageInfo(), std::move(config));
    }
};

// The benchmark world in real time, with the services object set up.
struct World : AudioBenchWorld {
    World() : AudioBenchWorld(title::audio::MixMode::RealTime) {
        // The mix reads the user's volume of each category from the services object.
        GuestPtr<title::SystemServices> services(heap.Alloc(sizeof(title::SystemServices)));
        std::memset(services.get(), 0, sizeof(title::SystemServices));
        for (int i = 0; i < 3; ++i) services->gains[i] = 1.0f;
        Store32(title::system_services_data::kSystemServices, services.address());
    }
    ~World() { Store32(title::system_services_data::kSystemServices, 0); }
    uint32_t Text(const std::string& text) {
        const uint32_t at = heap.Alloc(uint32_t(text.size() + 1));
        tern::memory::WriteGuestString(at, text, text.size() + 1);
        return at;
    }
};

void BM_AudioOutputWith64Voices(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "audio_output_bench";
    fs::create_directories(dir);
    const std::string make = "cd '" + dir.string() +
                             "' && sox -n -r 44100 -c 2 -b 16 music.wav synth 5 sine 440 vol 0.3 2>/dev/null"
                             " && oggenc -Q -o music.ogg music.wav";
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("sox or oggenc could not make the music");
        return;
    }
    OutputRuntime output(dir);
    auto* device = dynamic_cast<tern::audio::sdl::SDLAudioSystem*>(output.runtime->audio_system());
    if (!device) {
        state.SkipWithError("no audio device");
        return;
    }
    World w;
    title::xapi::SetDataRoot("game", dir);
    if (!title::StartAudioVoicePool(w.g)) {
        state.SkipWithError("no voice pool");
        return;
    }

    // Four looping streams first (they hold their voices), then 60 looping effects.
    constexpr int kStreams = 4;
    GuestPtr<title::StreamedSound> streams[kStreams];
    for (auto& stream : streams) {
        stream = GuestPtr<title::StreamedSound>(w.heap.Alloc(sizeof(title::StreamedSound)));
        title::ConstructStreamedSound(w.g, stream, GuestPtr<char>(w.Text("music")), 1);
        title::PlayStreamedSound(w.g, stream, GuestPtr<char>(w.Text("music.ogg")), true);
        title::StartStreamedSound(w.g, stream, 0, GuestPtr<be<float>>(), 1, 0, 0.25f);
    }
    constexpr uint32_t kEffectFrames = 22050;
    GuestPtr<title::SoundBuffer> effect(w.heap.Alloc(sizeof(title::SoundBuffer)));
    title::CreateSoundBuffer(w.g, effect, 1, 22050, int32_t(kEffectFrames * 2), false, nullptr);
    const uint32_t samples = title::LockSoundBuffer(w.g, effect);
    for (uint32_t i = 0; i < kEffectFrames; ++i)
        Store16(samples + 2 * i, uint16_t(int16_t((i * 37) % 2000 - 1000)));
    title::UnlockSoundBuffer(w.g, effect);
    GuestPtr<be<float>> position(w.heap.Alloc(16));
    for (uint32_t i = 0; i < 4; ++i) position[i] = i == 3 ? 1.0f : float(i + 1);
    for (int v = 0; v < 64 - kStreams; ++v)
        title::PlaySoundOnVoice(w.g, effect, 64, uint32_t(v % 2), position, 0, 0, 0.05f, true);

    const double seconds = double(state.range(0));
    const uint64_t underruns_before = device->underruns();
    const uint64_t frames_before = device->frames_rendered();
    for (auto _ : state) {
        const double process_start = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double main_start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        auto next_frame = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < end) {
            title::UpdateAudioVoices(w.g, 1.0f / 60.0f);
            next_frame += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next_frame);
        }
        const double main_cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main_start;
        const double audio_cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process_start - main_cpu;
        const double output_seconds =
            double(device->frames_rendered() - frames_before) / device->device_rate();
        state.counters["audio_cpu_us_per_10ms"] = audio_cpu * 1e6 / (output_seconds * 100.0);
        state.counters["main_update_cpu_us_per_frame"] = main_cpu * 1e6 / (seconds * 60.0);
        state.counters["underruns"] = double(device->underruns() - underruns_before);
        state.counters["output_s"] = output_seconds;
    }
    int playing = 0;
    for (uint32_t i = 0; i < 64; ++i) playing += title::VoiceAt(i)->playing != 0;
    state.counters["voices_playing_at_end"] = playing;

    for (auto& stream : streams) title::DestroyStreamedSound(w.g, stream, 0);
    title::ShutdownAudioVoicePool(w.g);
    title::xapi::ClearDataRoots();
    fs::remove_all(dir);
}
BENCHMARK(BM_AudioOutputWith64Voices)
    ->Arg(10)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
