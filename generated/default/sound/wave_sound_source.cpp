// RIFF/WAVE streams: the chunk walks over a file and over a memory block, the
// header checks, and reading the samples in guest byte order.

#include "generated/default/sound/wave_sound_source.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/game_file.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sound/sound_data.h"
#include "generated/default/title_data.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/logging/logging.h"

namespace title {

using namespace sound_data;

namespace {

// Opens a WAVE stream from a game file or a memory block, checks its headers and hands out its
// samples as 16-bit PCM in guest byte order. Both open calls build a zeroed stream record, let a
// chunk walk fill its headers and data offset, convert the header fields from little-endian, and
// then either attach the record to the source or free it. Reading, rewinding and the getters work
// on that attached record, so they have something to answer only between a successful open and the
// next close. A file stream keeps its place in the file handle, a block stream in the record's
// cursor.
constexpr uint32_t kChunkHeaderSize = 8;
constexpr uint32_t kFormatBodySize = 16;
// The RIFF header (12 bytes), a format chunk with 16 bytes of fields (24) and the data chunk's own
// header (8) add up to 44.
constexpr uint32_t kCanonicalHeaderSize = 44;
// A RIFF size leaves out its own tag and size field, so the smallest canonical header counts 44 -
// 8 = 36.
constexpr uint32_t kMinimumRiffSize = 36;

// The four tags hold no zero byte, so comparing as strncmp does over four
// characters is comparing the four bytes.
bool TagIs(const char* tag, uint32_t expected) { return std::memcmp(tag, GuestToHost(expected), 4) == 0; }

// A chunk body is followed by a pad byte when its size is odd.
uint64_t PaddedBodySize(uint32_t size) { return uint64_t(size) + (size & 1); }

// Turns a field read from the stream (little-endian) into guest order.
template <class T>
void ToGuestOrder(be<T>& field) {
    // Reads the raw bytes as little-endian and stores the value back in the field's big-endian
    // form. A second call on the same field would reverse it again, so each field must be
    // converted exactly once after it is read.
    field = LoadLE<T>(&field.raw);
}

// What a chunk walk met, kept apart from the header bytes so that the later checks can tell an
// absent chunk from one full of zeros.
struct WalkResult {
    // The block walk sets this on the tag alone, even when the fields are cut off; the file walk
    // sets it only once all 16 bytes of fields have been read.
    bool format_found = false;
    bool format_whole = false;  // its 16 bytes of fields all in the stream
    bool riff_whole = false;    // the stream holds at least a RIFF header's bytes
    bool data_found = false;
};

// Copies the headers out of the block, still little-endian, and records where the samples start.
// Only the first format chunk and the first data chunk count; later ones are stepped over like
// unknown chunks. Either order works, because the data offset is noted when the chunk is met.
WalkResult WalkMemory(Guest& g, GuestPtr<WaveStream> s) {
    WalkResult found;
    const uint32_t size = s->block_size;
    const uint8_t* block = GuestToHost(s->block);
    // The code below does not count on this check to stop a short block: the copy is limited to
    // the block's size and the loop needs eight remaining bytes.
    AssertMsg(g, int32_t(size) >= int32_t(kCanonicalHeaderSize), kWaveShortBlockMessage, int32_t(size));
    std::memcpy(&s->riff, block, std::min<uint32_t>(size, sizeof(WaveRiffHeader)));
    found.riff_whole = size >= sizeof(WaveRiffHeader);

    // A chunk header is read only while one remains in the block, and the
    // position never wraps past its end.
    uint64_t position = sizeof(WaveRiffHeader);
    while (!(found.format_found && found.data_found) && position + kChunkHeaderSize <= size) {
        const char* at = reinterpret_cast<const char*>(block + position);
        const uint32_t chunk_size = LoadLE<uint32_t>(at + 4);
        if (!found.format_found && TagIs(at, kFormatChunkTag)) {
            // A format chunk at the very end of the block may be cut off. The copy then takes what
            // is there, and the remaining fields keep the zeros from the record's allocation.
            std::memcpy(&s->format, at, std::min<uint64_t>(sizeof(WaveFormatChunk), size - position));
            found.format_found = true;
            found.format_whole = size - position >= sizeof(WaveFormatChunk);
        } else if (!found.data_found && TagIs(at, kDataChunkTag)) {
            std::memcpy(&s->data, at, kChunkHeaderSize);
            found.data_found = true;
            s->data_offset = uint32_t(position + kChunkHeaderSize);
        }
        // The sum is 64 bits wide, so even a chunk size of 0xFFFFFFFF moves the position past the
        // block and ends the loop instead of wrapping back into it.
        position += kChunkHeaderSize + PaddedBodySize(chunk_size);
    }
    return found;
}

// The seek offset is a signed 32-bit value. A larger position would turn negative in the cast, so
// it is refused here and reported as a failed seek.
bool SeekFileTo(uint32_t file, uint64_t position) {
    return position <= uint64_t(INT32_MAX) && crt::Fseek(file, int32_t(position), crt::kSeekSet) == 0;
}

// Does the same walk through file reads. Besides filling the headers it has to leave the file
// standing at the first sample, because the open does not seek again and ReadWave simply reads on
// from there.
WalkResult WalkFile(Guest& g, GuestPtr<WaveStream> s) {
    WalkResult found;
    const uint32_t file = s->file;
    found.riff_whole = crt::Fread(s.address() + offsetof(WaveStream, riff), 1, sizeof(WaveRiffHeader),
                                  file) == sizeof(WaveRiffHeader);
    uint64_t position = sizeof(WaveRiffHeader);
    uint64_t data_start = 0;
    bool data_body_skipped = false;

    // The file read takes a guest address as its destination, so the chunk header needs a buffer
    // in guest memory and not a host local.
    StackBuffer header_buffer(g, kChunkHeaderSize);
    const char* header = header_buffer.As<char>().get();
    while (!(found.format_found && found.data_found)) {
        // Too few bytes for another chunk header is the normal end of a walk that did not find
        // both chunks.
        if (crt::Fread(header_buffer.address(), 1, kChunkHeaderSize, file) != kChunkHeaderSize) break;
        position += kChunkHeaderSize;
        const uint64_t body = PaddedBodySize(LoadLE<uint32_t>(header + 4));
        if (!found.format_found && TagIs(header, kFormatChunkTag)) {
            std::memcpy(&s->format, header, kChunkHeaderSize);
            const uint32_t body_address = s.address() + offsetof(WaveStream, format) + kChunkHeaderSize;
            // The format counts as found only after this read succeeds, so a file cut inside these
            // fields ends with both format flags false.
            if (crt::Fread(body_address, 1, kFormatBodySize, file) != kFormatBodySize) break;
            position += kFormatBodySize;
            found.format_found = true;
            found.format_whole = true;
            // A longer format chunk: its extension is not ours to read.
            if (body > kFormatBodySize) {
                // With a body of 18 bytes, 16 have been read and the position moves on by the
                // other 2, to the next chunk header. The pad byte of an odd size is already part
                // of the body.
                position += body - kFormatBodySize;
                if (!SeekFileTo(file, position)) break;
            }
        } else if (!found.data_found && TagIs(header, kDataChunkTag)) {
            std::memcpy(&s->data, header, kChunkHeaderSize);
            found.data_found = true;
            data_start = position;
            // Data before the format: look further, and come back afterwards.
            if (!found.format_found) {
                // For example, a data chunk at 12 with 100 bytes has its samples at 20. The walk
                // goes on at 120 to look for the format and returns to 20 after the loop.
                data_body_skipped = true;
                position += body;
                if (!SeekFileTo(file, position)) break;
            }
        } else {
            position += body;
            if (!SeekFileTo(file, position)) break;
        }
    }
    // When the format came first, the loop ended right behind the data header and the file already
    // stands at the samples. Only the reversed order needs this way back.
    if (data_body_skipped) {
        SeekFileTo(file, data_start);
        position = data_start;
    }
    // Chunk sizes in the stream can push the 64-bit position beyond what the field holds, so it is
    // capped instead of losing its high bits. Without a data chunk this is merely where the walk
    // stopped.
    s->data_offset = uint32_t(std::min<uint64_t>(position, UINT32_MAX));
    return found;
}

// What keeps the stream from playing as 16-bit PCM, or empty when nothing
// does: other data, or a whole format chunk that gives other samples. (Broken
// headers of a RIFF/WAVE stream, and streams too short for any, open as
// before: they read as no samples.)
std::string PlayableFault(const GuestPtr<WaveStream>& s, WalkResult found) {
    // Fewer bytes than a header hold no samples to misplay: they open as nothing.
    if (found.riff_whole && (!TagIs(s->riff.tag, kRiffTag) || !TagIs(s->riff.form, kWaveFormTag)))
        return "it is neither an Ogg Vorbis nor a RIFF/WAVE stream";
    // Fields that are partly missing say nothing reliable about the samples, so they are not
    // judged here; HeaderDamage reports them instead.
    if (!found.format_whole) return {};
    const WaveFormatChunk& f = s->format;
    // The fields must already be in guest order here. The tag has to be exactly 1, so an
    // extensible header is refused even if it describes 16-bit PCM.
    if (f.format_tag != 1u || f.bits_per_sample != 16u) {
        const uint16_t tag = f.format_tag;
        const char* kind = tag == 1        ? "PCM"
                           : tag == 2      ? "MS ADPCM"
                           : tag == 3      ? "floating-point"
                           : tag == 0x11   ? "IMA ADPCM"
                           : tag == 0xFFFE ? "extensible"
                                           : "an unknown encoding";
        // An 8-bit file with tag 1, for instance, is named as "8-bit PCM samples (format tag 1)".
        return fmt::format("{}-bit {} samples (format tag {}), where only 16-bit PCM plays",
                           uint32_t(f.bits_per_sample), kind, uint32_t(tag));
    }
    return {};
}

// The bytes of the stream: a block's size, or a file's length (its position kept).
uint64_t StreamLength(GuestPtr<WaveStream> s) {
    if (!s->file) return s->block_size;
    // The walk has left the file at its samples. The position is saved before the jump to the end
    // and restored afterwards, or the first read would start at the end of the file.
    const int32_t position = crt::Ftell(s->file);
    int32_t length = -1;
    if (crt::Fseek(s->file, 0, crt::kSeekEnd) == 0) length = crt::Ftell(s->file);
    if (position >= 0) crt::Fseek(s->file, position, crt::kSeekSet);
    return length < 0 ? 0 : uint64_t(length);
}

// What is wrong with the headers of a stream that still opens (converted to
// guest order), or empty: the open goes on as before and reads what is there,
// but the player learns why the sound is short, silent or noise.
std::string HeaderDamage(const GuestPtr<WaveStream>& s, WalkResult found, uint64_t length) {
    // The RIFF size does not count its first 8 bytes: a 44-byte header with 1000 bytes of samples
    // stores 1036 and ends at 1044. The 64-bit sum keeps a huge size from wrapping.
    const uint64_t riff_end = uint64_t(uint32_t(s->riff.size)) + kChunkHeaderSize;
    if (!found.riff_whole || !found.format_whole) return tern::CutShortAt(length) + ", inside its headers";
    if (!found.data_found)
        return riff_end > length ? tern::CutShortAt(length) + ", before its data chunk"
                                 : std::string("it has no data chunk");
    const WaveFormatChunk& f = s->format;
    const uint32_t channels = f.channels;
    if (channels < 1 || channels > 2)
        return "it gives " + std::to_string(channels) + " channels, where 1 or 2 play";
    if (f.sample_rate == 0u) return "it gives a sample rate of 0";
    // With 16-bit samples a frame takes two bytes per channel: stereo at 44100 Hz needs a block
    // align of 4 and 176400 bytes a second.
    if (uint32_t(f.block_align) != channels * 2 ||
        uint32_t(f.byte_rate) != uint32_t(f.sample_rate) * channels * 2)
        return fmt::format(
            "its format fields disagree (block align {}, {} bytes a second for {} channels at {} Hz)",
            uint32_t(f.block_align), uint32_t(f.byte_rate), channels, uint32_t(f.sample_rate));
    const uint64_t data_end = uint64_t(uint32_t(s->data_offset)) + uint32_t(s->data.size);
    if (data_end > length) {
        // Decides whether the stream or the size field is to blame. Take samples at 44, a data
        // size of 1000 and a length of 500, so the data would end at 1044. A RIFF end of 1044
        // agrees with that, and the stream was cut short; a RIFF end of 500 matches the length,
        // and the data size is what does not fit.
        if (riff_end > length && riff_end >= data_end)
            return tern::CutShortAt(length) +
                   fmt::format(" (its data chunk counts {} bytes)", uint32_t(s->data.size));
        return tern::PastTheEnd("its data chunk size", uint32_t(s->data.size), length);
    }
    return {};
}

// Each number is converted just before the check that uses it, while tags are compared as plain
// bytes and never converted. It must run once per walk, before PlayableFault and HeaderDamage read
// the fields. Chunks that were not found are still zero, and converting zero leaves zero.
void CheckAndConvertHeaders(Guest& g, GuestPtr<WaveStream> s, WalkResult found) {
    AssertMsg(g, found.format_found && found.data_found, kWaveChunksMissingMessage);
    AssertMsg(g, TagIs(s->riff.tag, kRiffTag), kWaveRiffTagMessage);
    ToGuestOrder(s->riff.size);
    AssertMsg(g, s->riff.size >= kMinimumRiffSize, kWaveRiffSizeMessage, uint32_t(s->riff.size));
    AssertMsg(g, TagIs(s->riff.form, kWaveFormTag), kWaveFormTagMessage);
    WaveFormatChunk& f = s->format;
    AssertMsg(g, TagIs(f.tag, kFormatChunkTag), kWaveFormatTagMessage);
    ToGuestOrder(f.chunk_size);
    AssertMsg(g, f.chunk_size == kFormatBodySize, kWaveFormatSizeMessage, uint32_t(f.chunk_size));
    ToGuestOrder(f.format_tag);
    AssertMsg(g, f.format_tag == 1, kWavePcmMessage, uint32_t(f.format_tag));
    ToGuestOrder(f.channels);
    ToGuestOrder(f.sample_rate);
    ToGuestOrder(f.byte_rate);
    ToGuestOrder(f.block_align);
    ToGuestOrder(f.bits_per_sample);
    AssertMsg(g, f.bits_per_sample == 16, kWaveBitsMessage, uint32_t(f.bits_per_sample));
    AssertMsg(g, TagIs(s->data.tag, kDataChunkTag), kWaveDataTagMessage);
    ToGuestOrder(s->data.size);
}

// Takes over the stream record from both open calls: on success the source owns it, otherwise it
// is closed and freed here, so the caller must not touch it after a false result.
bool FinishOpen(Guest& g, GuestPtr<WaveSoundSource> source, GuestPtr<WaveStream> stream) {
    const bool playable = ParseRiffWave(g, stream);
    // An empty block gets through the parse, since too few bytes for a header are no playable
    // fault, and is turned away here by its zero size.
    if (playable && (stream->file || (stream->block && stream->block_size))) {
        // Only block reads use the cursor; a file was already left at its samples by the walk.
        stream->cursor = stream->data_offset;
        source->stream = stream;
        return true;
    }
    CloseWaveStream(g, stream);
    FreeTracked(g, stream.address());
    return false;
}

// Answers none when the allocation fails. The record must be cleared before CloseWaveStream sees
// it, because that call would take leftover bytes in the file field for an open file.
GuestPtr<WaveStream> NewWaveStream(Guest& g) {
    GuestPtr<WaveStream> stream(AllocTracked(g, sizeof(WaveStream)));
    if (!stream) return stream;
    std::memset(stream.get(), 0, sizeof(WaveStream));
    CloseWaveStream(g, stream);
    return stream;
}

}  // namespace

// Closes the file and detaches the block, but frees neither the block, which the stream does not
// own, nor the record itself. The cleared fields make a second call do nothing more.
void CloseWaveStream(Guest& g, GuestPtr<WaveStream> stream) {
    if (stream->file) {
        // A stream reads from a file or from a block, never from both at once.
        AssertMsg(g, stream->block == 0u, kWaveFileAndBlockMessage);
        crt::Fclose(stream->file);
    }
    stream->file = 0u;
    stream->block = 0u;
    stream->block_size = 0u;
}
TITLE_FUNCTION_SYNTHETIC(CloseWaveStream);

// Walks the stream, converts its headers and decides whether it may play. Damaged headers are only
// reported and still give true; an encoding other than 16-bit PCM, or a whole header without the
// RIFF/WAVE tags, gives false. With neither file nor block, as after a failed file open, the
// answer is false and no name is reported.
bool ParseRiffWave(Guest& g, GuestPtr<WaveStream> stream) {
    WalkResult found;
    if (stream->file) {
        found = WalkFile(g, stream);
    } else if (stream->block) {
        found = WalkMemory(g, stream);
    }
    CheckAndConvertHeaders(g, stream, found);
    // Other samples read as 16-bit PCM play as loud noise: such a sound is
    // refused, once per name.
    if (!stream->file && !stream->block) return false;
    const std::string& name = OpeningSoundSourceName();
    const std::string fault = PlayableFault(stream, found);
    if (fault.empty()) {
        const std::string damage = HeaderDamage(stream, found, StreamLength(stream));
        if (!damage.empty())
            tern::NameDamagedFile("sound", name, damage + "; it plays what it holds of its samples");
        return true;
    }
    tern::NameDamagedFile("sound", name, "the sound is refused: " + fault);
    return false;
}
TITLE_FUNCTION_SYNTHETIC(ParseRiffWave);

// The stream has to start as none, because each open first closes whatever the source holds and
// would otherwise free a stray address.
GuestPtr<WaveSoundSource> ConstructWaveSoundSource(Guest&, GuestPtr<WaveSoundSource> source) {
    source->vtable = kWaveSoundSourceVtable;
    source->stream = 0;
    return source;
}

// The stream is released first, while the source's memory is still there to read it from; the
// shared destroy step then gets the flags.
uint32_t DestroyWaveSoundSource(Guest& g, GuestPtr<WaveSoundSource> source, uint32_t flags) {
    CloseWaveSource(g, source);
    return DestroySoundSource(g, GuestPtr<SoundSource>(source.address()), flags);
}
TITLE_FUNCTION_SYNTHETIC(DestroyWaveSoundSource);

// The previous stream is closed before the new one is tried, so a failed open leaves the source
// closed and not on its old sound.
bool OpenWaveFile(Guest& g, GuestPtr<WaveSoundSource> source, GuestPtr<char> name) {
    CloseWaveSource(g, source);
    GuestPtr<WaveStream> stream = NewWaveStream(g);
    if (!stream) return false;
    stream->file = OpenGameFile(g, name, GuestPtr<char>(kSoundReadMode));
    return FinishOpen(g, source, stream);
}
TITLE_FUNCTION_SYNTHETIC(OpenWaveFile);

// The block is used in place and not copied: the caller has to keep it alive and unchanged until
// the source is closed or opened again.
bool OpenWaveMemory(Guest& g, GuestPtr<WaveSoundSource> source, uint32_t data, uint32_t size) {
    CloseWaveSource(g, source);
    GuestPtr<WaveStream> stream = NewWaveStream(g);
    if (!stream) return false;
    stream->block = data;
    stream->block_size = size;
    return FinishOpen(g, source, stream);
}
TITLE_FUNCTION_SYNTHETIC(OpenWaveMemory);

// Releases the record together with its file. Clearing the source's pointer lets a later open or
// destroy call this again without freeing twice.
void CloseWaveSource(Guest& g, GuestPtr<WaveSoundSource> source) {
    if (GuestPtr<WaveStream> stream = source->stream) {
        CloseWaveStream(g, stream);
        FreeTracked(g, stream.address());
        source->stream = 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(CloseWaveSource);

// Fills the destination with up to count bytes, then swaps the 16-bit samples to guest order; an
// odd last byte stays as read. Answers the bytes delivered, or -1 without a stream. It runs on to
// the end of the file or block, not of the data chunk, so a caller that wants only samples has to
// keep count against GetWaveDataSize.
int32_t ReadWave(Guest& g, GuestPtr<WaveSoundSource> source, uint32_t destination, int32_t count) {
    GuestPtr<WaveStream> s = source->stream;
    if (!s) return -1;
    int32_t total = 0;
    while (total < count) {
        const uint32_t wanted = uint32_t(count - total);
        int32_t result;
        if (s->file) {
            result = int32_t(crt::Fread(destination + uint32_t(total), 1, wanted, s->file));
        } else {
            const uint32_t cursor = s->cursor;
            const uint32_t size = s->block_size;
            // With 4 bytes left and 16 wanted this copies 4; the next pass gets 0 and ends the
            // loop with a total of 4. A cursor at or beyond the end gives 0 too, instead of a
            // wrapped difference.
            const uint32_t n = cursor < size ? std::min(size - cursor, wanted) : 0u;
            std::memmove(GuestToHost(destination + uint32_t(total)), GuestToHost(s->block + cursor), n);
            s->cursor = cursor + n;
            result = int32_t(n);
        }
        if (result == 0) break;
        // Bytes already delivered take precedence over an error: -1 is answered only when nothing
        // was read before it.
        if (result < 0) {
            if (total > 0) break;
            return -1;
        }
        total += result;
    }
    // Only what was read: the rest of the destination is not ours to touch.
    SwapSamplesToGuestOrder(destination, uint32_t(total) / 2);
    // A short read trips this check, yet the true total is what gets returned.
    AssertMsg(g, total == count, kSourceShortReadMessage, total, count);
    return total;
}
TITLE_FUNCTION_SYNTHETIC(ReadWave);

// Goes back to the offset stored by the walk, the first byte of samples and not of the stream, so
// the headers are not read as sound. Does nothing while closed.
void RewindWave(Guest&, GuestPtr<WaveSoundSource> source) {
    GuestPtr<WaveStream> s = source->stream;
    if (!s) return;
    if (s->file) {
        SeekFileTo(s->file, s->data_offset);
    } else {
        s->cursor = s->data_offset;
    }
}
TITLE_FUNCTION_SYNTHETIC(RewindWave);

// Like the other two getters, answers from the headers converted at open time, and 0 while no
// stream is attached.
uint32_t GetWaveChannels(Guest&, GuestPtr<WaveSoundSource> source) {
    GuestPtr<WaveStream> s = source->stream;
    return s ? uint32_t(s->format.channels) : 0u;
}
TITLE_FUNCTION_SYNTHETIC(GetWaveChannels);

// This is the size the data chunk's header gives. In a stream that was cut short it can be more
// than ReadWave is able to deliver.
uint32_t GetWaveDataSize(Guest&, GuestPtr<WaveSoundSource> source) {
    GuestPtr<WaveStream> s = source->stream;
    return s ? uint32_t(s->data.size) : 0u;
}
TITLE_FUNCTION_SYNTHETIC(GetWaveDataSize);

uint32_t GetWaveSampleRate(Guest&, GuestPtr<WaveSoundSource> source) {
    GuestPtr<WaveStream> s = source->stream;
    return s ? uint32_t(s->format.sample_rate) : 0u;
}
TITLE_FUNCTION_SYNTHETIC(GetWaveSampleRate);

namespace {
using data_origin::C;
// Fills the guest table whose address ConstructWaveSoundSource stores in each source. A slot is a
// 4-byte guest address, so operation index 3 lies 12 bytes in; each function has to stand at the
// index of its own operation, since calls through the table pick it by position.
const TitleDatum kWaveSoundSourceClass[] = {
    DatumU32("WaveSoundSource vtable: destroy", kWaveSoundSourceVtable + 4 * kSourceDestroy,
             GuestAddressOf<&DestroyWaveSoundSource>(), C),
    DatumU32("WaveSoundSource vtable: open file", kWaveSoundSourceVtable + 4 * kSourceOpenFile,
             GuestAddressOf<&OpenWaveFile>(), C),
    DatumU32("WaveSoundSource vtable: open memory", kWaveSoundSourceVtable + 4 * kSourceOpenMemory,
             GuestAddressOf<&OpenWaveMemory>(), C),
    DatumU32("WaveSoundSource vtable: close", kWaveSoundSourceVtable + 4 * kSourceClose,
             GuestAddressOf<&CloseWaveSource>(), C),
    DatumU32("WaveSoundSource vtable: read", kWaveSoundSourceVtable + 4 * kSourceRead,
             GuestAddressOf<&ReadWave>(), C),
    DatumU32("WaveSoundSource vtable: rewind", kWaveSoundSourceVtable + 4 * kSourceRewind,
             GuestAddressOf<&RewindWave>(), C),
    DatumU32("WaveSoundSource vtable: channels", kWaveSoundSourceVtable + 4 * kSourceGetChannels,
             GuestAddressOf<&GetWaveChannels>(), C),
    DatumU32("WaveSoundSource vtable: data size", kWaveSoundSourceVtable + 4 * kSourceGetDataSize,
             GuestAddressOf<&GetWaveDataSize>(), C),
    DatumU32("WaveSoundSource vtable: sample rate", kWaveSoundSourceVtable + 4 * kSourceGetSampleRate,
             GuestAddressOf<&GetWaveSampleRate>(), C),
};
TITLE_DATA_TABLE(kWaveSoundSourceClass);
}  // namespace

}  // namespace title
