#pragma once
// The sound source for Ogg Vorbis streams, the format of the music and of the
// long sounds. The host's Vorbis file layer decodes; it is fed through four
// callbacks that read a game file or a memory block, and it delivers signed
// 16-bit big-endian PCM itself.

#include <cstddef>
#include <cstdint>

#include "generated/default/sound/sound_source.h"
#include "generated/default/title_function.h"

namespace title {

// Every field starts zero.
struct VorbisStream {
    be<uint32_t> file;   // the C run time's stream, or none
    be<uint32_t> block;  // memory block (not owned), or none
    be<uint32_t> block_size;
    be<uint32_t> cursor;  // next byte of the block for the decoder
};
static_assert(sizeof(VorbisStream) == 16);

struct VorbisSoundSource {
    be<uint32_t> vtable;
    // The decoder is host code with its state in host memory, owned by the
    // source: this is the handle of that state, none while closed.
    be<uint32_t> decoder;
    be<int32_t> section;            // logical bitstream of the last read
    GuestPtr<VorbisStream> stream;  // owned; none while closed
};
static_assert(sizeof(VorbisSoundSource) == 16);

GuestPtr<VorbisSoundSource> ConstructVorbisSoundSource(Guest& g, GuestPtr<VorbisSoundSource> source);

// The nine operations of the table.
uint32_t DestroyVorbisSoundSource(Guest& g, GuestPtr<VorbisSoundSource> source, uint32_t flags);
bool OpenVorbisFile(Guest& g, GuestPtr<VorbisSoundSource> source, GuestPtr<char> name);
bool OpenVorbisMemory(Guest& g, GuestPtr<VorbisSoundSource> source, uint32_t data, uint32_t size);
void CloseVorbisSource(Guest& g, GuestPtr<VorbisSoundSource> source);
int32_t ReadVorbis(Guest& g, GuestPtr<VorbisSoundSource> source, uint32_t destination, int32_t count);
void RewindVorbis(Guest& g, GuestPtr<VorbisSoundSource> source);
uint32_t GetVorbisChannels(Guest& g, GuestPtr<VorbisSoundSource> source);
uint32_t GetVorbisDataSize(Guest& g, GuestPtr<VorbisSoundSource> source);
uint32_t GetVorbisSampleRate(Guest& g, GuestPtr<VorbisSoundSource> source);

// Closes a file the record still holds, clears it and opens the named game file; true when it opened.
bool OpenVorbisStreamFile(Guest& g, GuestPtr<VorbisStream> stream, GuestPtr<char> name);

// The decoder's callbacks over a stream record. Read fills host memory and
// answers items (file) or bytes (block; the decoder always asks for items of
// one byte). Seek takes the low 32 bits of the offset as a signed value.
size_t VorbisStreamRead(Guest& g, void* destination, size_t size, size_t count,
                        GuestPtr<VorbisStream> stream);
int32_t VorbisStreamSeek(Guest& g, GuestPtr<VorbisStream> stream, int64_t offset, int32_t whence);
int32_t VorbisStreamClose(Guest& g, GuestPtr<VorbisStream> stream);
int32_t VorbisStreamTell(Guest& g, GuestPtr<VorbisStream> stream);

// Decoder states alive in host memory (for leak checks).
size_t LiveVorbisDecoderCount();

}  // namespace title
