#pragma once
// The sound source for uncompressed RIFF/WAVE sounds: 16-bit PCM, mono or
// stereo, stored little-endian in a game file or a memory block. It finds the
// format and data chunks, keeps their headers in guest order and hands out the
// samples swapped to big-endian.

#include <cstdint>

#include "generated/default/sound/sound_source.h"
#include "generated/default/title_function.h"

namespace title {

struct WaveRiffHeader {
    char tag[4];
    be<uint32_t> size;
    char form[4];
};
static_assert(sizeof(WaveRiffHeader) == 12);

struct WaveFormatChunk {
    char tag[4];
    be<uint32_t> chunk_size;
    be<uint16_t> format_tag;  // 1: PCM
    be<uint16_t> channels;
    be<uint32_t> sample_rate;
    be<uint32_t> byte_rate;
    be<uint16_t> block_align;
    be<uint16_t> bits_per_sample;
};
static_assert(sizeof(WaveFormatChunk) == 24);

struct WaveDataHeader {
    char tag[4];
    be<uint32_t> size;
};
static_assert(sizeof(WaveDataHeader) == 8);

// Every field starts zero; after parsing the numbers of the three copies are in guest order.
struct WaveStream {
    be<uint32_t> file;   // the C run time's stream, or none
    be<uint32_t> block;  // memory block (not owned), or none
    be<uint32_t> block_size;
    be<uint32_t> data_offset;  // of the first PCM byte; the running position while a file is walked
    be<uint32_t> cursor;       // next byte of the block
    WaveRiffHeader riff;
    WaveFormatChunk format;
    WaveDataHeader data;
};
static_assert(sizeof(WaveStream) == 64);
static_assert(offsetof(WaveStream, riff) == 20);

struct WaveSoundSource {
    be<uint32_t> vtable;
    GuestPtr<WaveStream> stream;  // owned; none while closed
};
static_assert(sizeof(WaveSoundSource) == 8);

GuestPtr<WaveSoundSource> ConstructWaveSoundSource(Guest& g, GuestPtr<WaveSoundSource> source);

// The nine operations of the table.
uint32_t DestroyWaveSoundSource(Guest& g, GuestPtr<WaveSoundSource> source, uint32_t flags);
bool OpenWaveFile(Guest& g, GuestPtr<WaveSoundSource> source, GuestPtr<char> name);
bool OpenWaveMemory(Guest& g, GuestPtr<WaveSoundSource> source, uint32_t data, uint32_t size);
void CloseWaveSource(Guest& g, GuestPtr<WaveSoundSource> source);
int32_t ReadWave(Guest& g, GuestPtr<WaveSoundSource> source, uint32_t destination, int32_t count);
void RewindWave(Guest& g, GuestPtr<WaveSoundSource> source);
uint32_t GetWaveChannels(Guest& g, GuestPtr<WaveSoundSource> source);
uint32_t GetWaveDataSize(Guest& g, GuestPtr<WaveSoundSource> source);
uint32_t GetWaveSampleRate(Guest& g, GuestPtr<WaveSoundSource> source);

// Closes the record's file (if any) and forgets its file and block.
void CloseWaveStream(Guest& g, GuestPtr<WaveStream> stream);
// Walks the chunks of an opened record and converts its headers; false (said
// once per sound at warning level) when the samples are not 16-bit PCM.
bool ParseRiffWave(Guest& g, GuestPtr<WaveStream> stream);

}  // namespace title
