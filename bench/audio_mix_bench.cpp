// The audio engine's mix: 10 ms of output with every voice of the pool
// playing, as the mixer thread does it under the engine lock.

#include <benchmark/benchmark.h>

#include <vector>

#include "generated/default/sdk/audio/audio_engine.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/guest_ptr.h"

namespace {

using namespace title::audio;

void BM_MixTenMilliseconds(benchmark::State& state) {
    tern::memory::Memory memory;
    tern::memory::GuestHeap heap{memory, tern::memory::kHeapBase, 0x01000000};
    // In manual mode the timed loop pulls the output itself, through ConsumeFrames.
    SetMixMode(MixMode::Manual);
    SetAudioOutput(nullptr);
    uint32_t engine = 0, master = 0;
    XAudio2Create(&engine, 0, 0);
    CreateMasteringVoice(engine, &master);
    const uint32_t frames = 44100;
    // One second of 16-bit stereo: 44100 frames of 4 bytes are 176400 bytes. Every voice plays
    // this same block.
    const uint32_t data = heap.Alloc(frames * 4);
    // Two source channels into six outputs need 12 float gains, 48 bytes.
    const uint32_t matrix = heap.Alloc(12 * 4);
    for (uint32_t i = 0; i < 12; ++i) StoreF32(matrix + 4 * i, 0.1f);
    WAVEFORMATEX format;
    format.format_tag = kFormatPcm;
    format.channels = 2;
    format.samples_per_second = 44100;
    format.average_bytes_per_second = 44100 * 4;
    format.block_align = 4;
    format.bits_per_sample = 16;
    for (int64_t v = 0; v < state.range(0); ++v) {
        uint32_t voice = 0;
        CreateSourceVoice(engine, &voice, format, 0, 2.0f);
        XAUDIO2_BUFFER buffer;
        buffer.audio_data = data;
        buffer.audio_bytes = frames * 4;
        // One second of data would run out after about a hundred mixes of 10 ms; the endless loop
        // keeps every voice playing for however many iterations the library picks.
        buffer.loop_count = XAUDIO2_LOOP_INFINITE;
        SubmitSourceBuffer(voice, buffer);
        SetOutputMatrix(voice, master, 2, 6, matrix, kCommitNow);
        Start(voice, 0, kCommitNow);
    }
    for (auto _ : state) benchmark::DoNotOptimize(ConsumeFrames(engine, kOutputSampleRate / 100));
    // The engine goes before the locals memory and heap, where the voices' samples lie.
    Release(engine);
}
BENCHMARK(BM_MixTenMilliseconds)->Arg(8)->Arg(64);

}  // namespace
