// The audio thread's budget: one pass over the 64 voices (its 64 pauses of
// 1 ms and one of 10 ms) and one 128 KiB fill of a Vorbis stream. One block
// lasts 0.74 s at 44.1 kHz stereo; two queued blocks must cover a pass.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/audio_bench_world.h"
#include "generated/default/sdk/audio/audio_engine.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/sound/audio_voice_pool.h"
#include "generated/default/sound/sound_engine.h"
#include "generated/default/title_data.h"
#include "generated/default/users/title_lock.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/guest_text.h"

namespace {

// Both benchmarks call the audio thread's work directly, a pass or a block at a time, hence manual
// mode.
struct World : AudioBenchWorld {
    World() : AudioBenchWorld(title::audio::MixMode::Manual) {}
};

void BM_AudioThreadPassOver64Voices(benchmark::State& state) {
    World w;
    if (!title::StartAudioVoicePool(w.g)) {
        state.SkipWithError("no voice pool");
        return;
    }
    for (auto _ : state) title::PumpAudioVoicesOnce(w.g);
    title::ShutdownAudioVoicePool(w.g);
}
// Wall time is what counts here, since CPU time would leave out the pauses. With 74 ms of pauses
// in a pass, the ten iterations take at least 0.74 s.
BENCHMARK(BM_AudioThreadPassOver64Voices)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_VorbisBlockFill(benchmark::State& state) {
    World w;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "audio_stream_bench";
    std::filesystem::create_directories(dir);
    // sox takes the output format from the .ogg ending; -n stands for no input file, as synth
    // makes the tone.
    const std::string make =
        "sox -n -r 44100 -c 2 -b 16 '" + (dir / "music.ogg").string() + "' synth 20 sine 440 2>/dev/null";
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("sox could not make the Ogg file");
        return;
    }
    // The stream is played by the bare name music.ogg, so its directory has to be a data root
    // before PlayStreamedSound runs.
    title::xapi::SetDataRoot("game", dir);
    if (!title::StartAudioVoicePool(w.g)) {
        state.SkipWithError("no voice pool");
        return;
    }
    GuestPtr<title::StreamedSound> stream(w.heap.Alloc(sizeof(title::StreamedSound)));
    const uint32_t name = w.heap.Alloc(16);
    tern::memory::WriteGuestString(name, "music.ogg", 16);
    title::ConstructStreamedSound(w.g, stream, GuestPtr<char>(name), 0);
    title::PlayStreamedSound(w.g, stream, GuestPtr<char>(name), true);
    const uint32_t block = w.heap.Alloc(title::kStreamBlockBytes);
    // Twenty seconds of 16-bit stereo at 44.1 kHz are 3528000 bytes, about 27 blocks of 128 KiB. A
    // longer run goes past the end of the file and depends on the looping flag given to
    // PlayStreamedSound.
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            title::FillStreamedSoundBuffer(w.g, block, title::kStreamBlockBytes, stream));
    }
    // The stream goes before the pool, and both before the directory with the music file is
    // removed.
    title::DestroyStreamedSound(w.g, stream, 0);
    title::ShutdownAudioVoicePool(w.g);
    title::xapi::ClearDataRoots();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_VorbisBlockFill)->Unit(benchmark::kMillisecond);

}  // namespace
