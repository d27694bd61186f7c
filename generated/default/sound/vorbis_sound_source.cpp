// Ogg Vorbis streams decoded by the host's Vorbis file layer, fed from a game
// file or a memory block.

#include "generated/default/sound/vorbis_sound_source.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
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

// File reads reach host memory through this much of the guest stack at a time.
constexpr uint32_t kFileBounceSize = 4096;
// The tag fills the top byte of a handle and the serial the lower 24 bits, so a handle is never 0,
// the value that means no decoder.
constexpr uint32_t kDecoderTag = 0xB1000000;

// The host side of one open source. The library keeps this object's address as its data source, so
// it must not move while the stream is open; the table therefore holds it by pointer, and the
// guest object knows it just by its handle.
struct VorbisDecoder {
    OggVorbis_File file{};
    // The caller of the operation in progress: the callbacks run inside it.
    Guest* guest = nullptr;
    uint32_t stream = 0;  // the guest VorbisStream record
    std::string name;     // the sound's, for the one line that says its data is damaged
};

// The mutex guards the map and the serial, not the decoding done with an entry.
struct DecoderTable {
    std::mutex mutex;
    std::map<uint32_t, std::unique_ptr<VorbisDecoder>> decoders;
    uint32_t next_serial = 1;
};

DecoderTable& Decoders() {
    static DecoderTable table;
    return table;
}

uint32_t NewDecoder() {
    DecoderTable& t = Decoders();
    std::lock_guard lock(t.mutex);
    uint32_t handle;
    do {
        handle = kDecoderTag | t.next_serial;
        // Serials run from 1 to 0x00FFFFFF and then start at 1 again, skipping 0. The first handle
        // is 0xB1000001. After a wrap, the loop passes over handles that are still in use.
        t.next_serial = (t.next_serial % 0x00FFFFFFu) + 1;
    } while (t.decoders.contains(handle));
    t.decoders[handle] = std::make_unique<VorbisDecoder>();
    return handle;
}

// Erasing does not run ov_clear, so an opened stream must be cleared by the caller first. An
// unknown handle, 0 included, changes nothing.
void FreeDecoder(uint32_t handle) {
    DecoderTable& t = Decoders();
    std::lock_guard lock(t.mutex);
    t.decoders.erase(handle);
}

// The decoder of an open source, ready for a call of the library on this thread.
VorbisDecoder* DecoderOf(Guest& g, GuestPtr<VorbisSoundSource> source) {
    // An open source has both a stream and a decoder; a source that was never opened, or is
    // closed, gives null here, and the operations turn that into -1, 0 or no action.
    if (!source->stream || !source->decoder) return nullptr;
    DecoderTable& t = Decoders();
    std::lock_guard lock(t.mutex);
    auto it = t.decoders.find(source->decoder);
    if (it == t.decoders.end()) return nullptr;
    // Renewed on each call, because the callbacks read and seek through the guest context of
    // whoever calls now, which may not be the one that opened the sound.
    it->second->guest = &g;
    // The pointer is used after the lock is gone, so a source must not be closed while another
    // thread is still working with it.
    return it->second.get();
}

// The library's callbacks: the data source is the host decoder.
size_t ReadCallback(void* destination, size_t size, size_t count, void* data_source) {
    auto* d = static_cast<VorbisDecoder*>(data_source);
    return VorbisStreamRead(*d->guest, destination, size, count, GuestPtr<VorbisStream>(d->stream));
}
int SeekCallback(void* data_source, ogg_int64_t offset, int whence) {
    auto* d = static_cast<VorbisDecoder*>(data_source);
    return VorbisStreamSeek(*d->guest, GuestPtr<VorbisStream>(d->stream), offset, whence);
}
int CloseCallback(void* data_source) {
    auto* d = static_cast<VorbisDecoder*>(data_source);
    return VorbisStreamClose(*d->guest, GuestPtr<VorbisStream>(d->stream));
}
long TellCallback(void* data_source) {
    auto* d = static_cast<VorbisDecoder*>(data_source);
    return VorbisStreamTell(*d->guest, GuestPtr<VorbisStream>(d->stream));
}
// The order is fixed by the library: read, seek, close, tell.
const ov_callbacks kStreamCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

// Whether the stream ends as an Ogg stream ends: with a whole page marked as
// its last. A stream cut short opens and plays up to its last whole page, and
// nothing else would tell that its end is missing. Empty when it ends well;
// the stream's position is kept.
std::string CutTail(VorbisDecoder& d) {
    // The longest page: a header, 255 lacing values and 255 segments of 255 bytes.
    constexpr long kLongestPage = 27 + 255 + 255 * 255;
    const long position = TellCallback(&d);
    if (position < 0 || SeekCallback(&d, 0, SEEK_END) != 0) return {};
    const long length = TellCallback(&d);
    // Reading the last 65307 bytes is enough to hold a whole final page. In a stream of 100000
    // bytes the read starts at 34693; a shorter stream than one longest page is read from 0.
    const long from = std::max(0L, length - kLongestPage);
    std::string tail(size_t(std::max(0L, length - from)), '\0');
    size_t got = 0;
    if (SeekCallback(&d, from, SEEK_SET) == 0) got = ReadCallback(tail.data(), 1, tail.size(), &d);
    // The library has already read its headers and expects its next read where it left off, so the
    // position goes back whether or not the read above worked.
    SeekCallback(&d, position, SEEK_SET);
    tail.resize(got);
    const size_t page = tail.rfind("OggS");
    // With no page start in the tail there is nothing to judge, so nothing is reported.
    if (page == std::string::npos || length < 0) return {};
    // Offsets beyond the tail read as 0, so a header that is itself cut off can be examined
    // without leaving the string.
    const auto byte = [&](size_t at) { return at < tail.size() ? uint8_t(tail[at]) : 0u; };
    // Byte 26 of a page header holds the number of segments, and that many length bytes follow the
    // 27-byte header. With two segments of 255 and 10 bytes, the page ends 27 + 2 + 265 = 294
    // bytes after its start.
    const size_t segments = byte(page + 26);
    size_t end = page + 27 + segments;
    for (size_t i = 0; i < segments; ++i) end += byte(page + 27 + i);
    const bool whole = page + 27 <= tail.size() && end <= tail.size();
    // Bit 0x04 of byte 5 marks the last page of a logical stream. A whole page without it means
    // that later pages are gone.
    if (whole && (byte(page + 5) & 0x04) != 0) return {};
    return tern::CutShortAt(uint64_t(length)) +
           (whole ? ", after a page that is not its last" : ", inside its last page");
}

void ClearStream(GuestPtr<VorbisStream> stream) { std::memset(stream.get(), 0, sizeof(VorbisStream)); }

// Closes a file the record still holds, clears it and frees it.
void DiscardStream(Guest& g, GuestPtr<VorbisStream> stream) {
    if (stream->file) crt::Fclose(stream->file);
    ClearStream(stream);
    FreeTracked(g, stream.address());
}

GuestPtr<VorbisStream> NewStream(Guest& g) {
    GuestPtr<VorbisStream> stream(AllocTracked(g, sizeof(VorbisStream)));
    if (stream) ClearStream(stream);
    return stream;
}

// Hands a filled stream record to a new decoder; the source keeps both when
// the decoder accepts the stream, and nothing stays allocated when it does not.
bool StartDecoder(Guest& g, GuestPtr<VorbisSoundSource> source, GuestPtr<VorbisStream> stream) {
    // A file that did not open and an empty block both end here, before a decoder is made. That is
    // why OpenVorbisFile can ignore the result of opening the file.
    if (!stream->file && !(stream->block && stream->block_size)) {
        DiscardStream(g, stream);
        return false;
    }
    const uint32_t handle = NewDecoder();
    source->decoder = handle;
    VorbisDecoder* d;
    {
        DecoderTable& t = Decoders();
        std::lock_guard lock(t.mutex);
        d = t.decoders[handle].get();
    }
    // The guest and the stream must be set before the open, because the library calls the
    // callbacks from within it.
    d->guest = &g;
    d->stream = stream.address();
    // Copied, since the opening name is gone once the open returns, while a later read may still
    // have to name the sound.
    d->name = OpeningSoundSourceName();
    const int opened = ov_open_callbacks(d, &d->file, nullptr, 0, kStreamCallbacks);
    if (opened >= 0) {
        // Set just on success: a source without a stream counts as closed, so its destructor will
        // not touch the record discarded below.
        source->stream = stream;
        if (const std::string cut = CutTail(*d); !cut.empty())
            tern::NameDamagedFile("sound", d->name, cut + "; it plays as far as it goes");
        return true;
    }
    DebugPrintf(g, kVorbisRejectedMessage);
    tern::NameDamagedFile(
        "sound", d->name,
        "the sound is refused: its Ogg Vorbis headers cannot be read (error " + std::to_string(opened) + ")");
    // When the open fails, the library does not call the close callback, so the file is still open
    // and is closed here.
    DiscardStream(g, stream);
    FreeDecoder(handle);
    source->decoder = 0u;
    return false;
}

}  // namespace

size_t LiveVorbisDecoderCount() {
    DecoderTable& t = Decoders();
    std::lock_guard lock(t.mutex);
    return t.decoders.size();
}

size_t VorbisStreamRead(Guest& g, void* destination, size_t size, size_t count,
                        GuestPtr<VorbisStream> stream) {
    if (stream->file) {
        // A size of 0 asks for nothing and would divide by zero at the return below.
        if (size == 0) return 0;
        const uint64_t wanted = uint64_t(size) * count;
        uint64_t done = 0;
        StackBuffer bounce(g, kFileBounceSize);
        // The file reader fills guest memory, so the data passes through the bounce buffer: 10000
        // bytes go as 4096, 4096 and 1808. A piece that comes back short means the end of the file
        // or an error and stops the loop; the result counts whole items, as fread does.
        while (done < wanted) {
            const uint32_t piece = uint32_t(std::min<uint64_t>(wanted - done, kFileBounceSize));
            const uint32_t got = crt::Fread(bounce.address(), 1, piece, stream->file);
            std::memcpy(static_cast<uint8_t*>(destination) + done, bounce.As<uint8_t>().get(), got);
            done += got;
            if (got < piece) break;
        }
        return size_t(done / size);
    }
    const uint32_t cursor = stream->cursor;
    const uint32_t block_size = stream->block_size;
    const uint64_t wanted = uint64_t(size) * count;
    // Seeks do not limit the cursor, so it may lie beyond the block; the test stops the
    // subtraction from wrapping and gives 0 bytes. With the cursor at 900 in a block of 1000, a
    // request for 4096 gives 100, and the next one gives 0, which the library takes as the end.
    const uint32_t n = cursor < block_size ? uint32_t(std::min<uint64_t>(wanted, block_size - cursor)) : 0u;
    if (n) std::memcpy(destination, GuestToHost(stream->block + cursor), n);
    stream->cursor = cursor + n;
    return n;
}

int32_t VorbisStreamSeek(Guest&, GuestPtr<VorbisStream> stream, int64_t offset, int32_t whence) {
    // Just the low 32 bits are kept. A negative offset still works on the unsigned cursor because
    // the addition wraps: -10 from the end of a block of 1000 gives 990.
    const int32_t low = int32_t(uint32_t(uint64_t(offset)));
    if (stream->file) return crt::Fseek(stream->file, low, whence);
    switch (whence) {
        case crt::kSeekSet:
            stream->cursor = uint32_t(low);
            break;
        case crt::kSeekCur:
            stream->cursor = stream->cursor + uint32_t(low);
            break;
        case crt::kSeekEnd:
            stream->cursor = stream->block_size + uint32_t(low);
            break;
        default:
            break;
    }
    return 0;
}

// The record is emptied but not freed. With its file field at 0, a DiscardStream that follows
// frees the record without closing the file a second time.
int32_t VorbisStreamClose(Guest&, GuestPtr<VorbisStream> stream) {
    int32_t result = 0;
    if (stream->file) result = crt::Fclose(stream->file);
    ClearStream(stream);
    return result;
}

int32_t VorbisStreamTell(Guest&, GuestPtr<VorbisStream> stream) {
    if (stream->file) return crt::Ftell(stream->file);
    return int32_t(uint32_t(stream->cursor));
}

// The record is emptied before the open, so a failure leaves a file of 0 and no leftover block for
// StartDecoder to mistake for data.
bool OpenVorbisStreamFile(Guest& g, GuestPtr<VorbisStream> stream, GuestPtr<char> name) {
    if (stream->file) crt::Fclose(stream->file);
    ClearStream(stream);
    stream->file = OpenGameFile(g, name, GuestPtr<char>(kSoundReadMode));
    return stream->file != 0u;
}
TITLE_FUNCTION_SYNTHETIC(OpenVorbisStreamFile);

// Both opens begin with a close, which looks at the stream field, so the fields must be 0 before
// the first open.
GuestPtr<VorbisSoundSource> ConstructVorbisSoundSource(Guest&, GuestPtr<VorbisSoundSource> source) {
    source->vtable = kVorbisSoundSourceVtable;
    source->decoder = 0u;
    source->section = 0;
    source->stream = 0;
    return source;
}

uint32_t DestroyVorbisSoundSource(Guest& g, GuestPtr<VorbisSoundSource> source, uint32_t flags) {
    // The close comes first because the base destructor may free the object, and the stream and
    // decoder can be reached just through its fields.
    CloseVorbisSource(g, source);
    return DestroySoundSource(g, GuestPtr<SoundSource>(source.address()), flags);
}
TITLE_FUNCTION_SYNTHETIC(DestroyVorbisSoundSource);

bool OpenVorbisFile(Guest& g, GuestPtr<VorbisSoundSource> source, GuestPtr<char> name) {
    CloseVorbisSource(g, source);
    GuestPtr<VorbisStream> stream = NewStream(g);
    if (!stream) return false;
    OpenVorbisStreamFile(g, stream, name);
    return StartDecoder(g, source, stream);
}
TITLE_FUNCTION_SYNTHETIC(OpenVorbisFile);

bool OpenVorbisMemory(Guest& g, GuestPtr<VorbisSoundSource> source, uint32_t data, uint32_t size) {
    CloseVorbisSource(g, source);
    GuestPtr<VorbisStream> stream = NewStream(g);
    if (!stream) return false;
    // The file field stays 0 from NewStream, which is what sends the reads, seeks and tells of
    // this record to the block.
    stream->block = data;
    stream->block_size = size;
    stream->cursor = 0u;
    return StartDecoder(g, source, stream);
}
TITLE_FUNCTION_SYNTHETIC(OpenVorbisMemory);

void CloseVorbisSource(Guest& g, GuestPtr<VorbisSoundSource> source) {
    GuestPtr<VorbisStream> stream = source->stream;
    if (!stream) return;
    // The order matters: ov_clear closes the data through the callback, so the decoder and the
    // stream record must both still exist. After that the decoder is dropped and the emptied
    // record freed. A second close finds no stream and returns at once.
    if (VorbisDecoder* d = DecoderOf(g, source)) ov_clear(&d->file);
    FreeDecoder(source->decoder);
    source->decoder = 0u;
    source->section = 0;
    DiscardStream(g, stream);
    source->stream = 0;
}
TITLE_FUNCTION_SYNTHETIC(CloseVorbisSource);

int32_t ReadVorbis(Guest& g, GuestPtr<VorbisSoundSource> source, uint32_t destination, int32_t count) {
    VorbisDecoder* d = DecoderOf(g, source);
    if (!d) return -1;
    int32_t total = 0;
    // One ov_read call may give far fewer bytes than asked for, so the loop goes on until the
    // count is reached, the stream ends or an error comes.
    while (total < count) {
        int section = source->section;
        // The arguments after the length ask for big-endian, 2-byte, signed samples, the form the
        // guest plays, so no swap is needed afterwards.
        const long result =
            ov_read(&d->file, reinterpret_cast<char*>(GuestToHost(destination + uint32_t(total))),
                    count - total, 1, 2, 1, &section);
        source->section = section;
        if (result == 0) break;
        if (result < 0) {
            tern::NameDamagedFile("sound", d->name,
                                  "damaged Ogg Vorbis data (error " + std::to_string(result) +
                                      "); what follows it may be silent");
            // Samples decoded before the damage are kept: after 4096 good bytes the answer is
            // 4096, and -1 is given just when the error came first.
            if (total > 0) break;
            return -1;
        }
        total += int32_t(result);
    }
    // Reaching the end of the stream early also fails this check, as the total is then below the
    // count.
    AssertMsg(g, total == count, kSourceShortReadMessage, total, count);
    return total;
}
TITLE_FUNCTION_SYNTHETIC(ReadVorbis);

void RewindVorbis(Guest& g, GuestPtr<VorbisSoundSource> source) {
    // This seeks to byte 0 of the stream, not to a sample position, so the next read starts with
    // the first samples again.
    if (VorbisDecoder* d = DecoderOf(g, source)) ov_raw_seek(&d->file, 0);
}
TITLE_FUNCTION_SYNTHETIC(RewindVorbis);

uint32_t GetVorbisChannels(Guest& g, GuestPtr<VorbisSoundSource> source) {
    VorbisDecoder* d = DecoderOf(g, source);
    // The -1 asks for the logical stream now being decoded. A closed source gives 0 channels.
    const vorbis_info* info = d ? ov_info(&d->file, -1) : nullptr;
    return info ? uint32_t(info->channels) : 0u;
}
TITLE_FUNCTION_SYNTHETIC(GetVorbisChannels);

uint32_t GetVorbisSampleRate(Guest& g, GuestPtr<VorbisSoundSource> source) {
    VorbisDecoder* d = DecoderOf(g, source);
    const vorbis_info* info = d ? ov_info(&d->file, -1) : nullptr;
    return info ? uint32_t(info->rate) : 0u;
}
TITLE_FUNCTION_SYNTHETIC(GetVorbisSampleRate);

uint32_t GetVorbisDataSize(Guest& g, GuestPtr<VorbisSoundSource> source) {
    VorbisDecoder* d = DecoderOf(g, source);
    if (!d) return 0;
    const ogg_int64_t frames = ov_pcm_total(&d->file, -1);
    // A negative answer is an error code of the library, not a length.
    if (frames < 0) return 0;
    // A frame has one 2-byte sample for each channel, so 44100 stereo frames make 176400 bytes.
    // GetVorbisChannels takes the table's lock again, which works because DecoderOf has already
    // let go of it.
    return uint32_t(uint64_t(frames) * GetVorbisChannels(g, source) * 2u);
}
TITLE_FUNCTION_SYNTHETIC(GetVorbisDataSize);

namespace {
using data_origin::C;
// Fills all nine slots. Each function must keep the parameters and result that the typed calls in
// sound_source.h use for its slot, since a call through the table cannot check them.
const TitleDatum kVorbisSoundSourceClass[] = {
    DatumU32("VorbisSoundSource vtable: destroy", kVorbisSoundSourceVtable + 4 * kSourceDestroy,
             GuestAddressOf<&DestroyVorbisSoundSource>(), C),
    DatumU32("VorbisSoundSource vtable: open file", kVorbisSoundSourceVtable + 4 * kSourceOpenFile,
             GuestAddressOf<&OpenVorbisFile>(), C),
    DatumU32("VorbisSoundSource vtable: open memory", kVorbisSoundSourceVtable + 4 * kSourceOpenMemory,
             GuestAddressOf<&OpenVorbisMemory>(), C),
    DatumU32("VorbisSoundSource vtable: close", kVorbisSoundSourceVtable + 4 * kSourceClose,
             GuestAddressOf<&CloseVorbisSource>(), C),
    DatumU32("VorbisSoundSource vtable: read", kVorbisSoundSourceVtable + 4 * kSourceRead,
             GuestAddressOf<&ReadVorbis>(), C),
    DatumU32("VorbisSoundSource vtable: rewind", kVorbisSoundSourceVtable + 4 * kSourceRewind,
             GuestAddressOf<&RewindVorbis>(), C),
    DatumU32("VorbisSoundSource vtable: channels", kVorbisSoundSourceVtable + 4 * kSourceGetChannels,
             GuestAddressOf<&GetVorbisChannels>(), C),
    DatumU32("VorbisSoundSource vtable: data size", kVorbisSoundSourceVtable + 4 * kSourceGetDataSize,
             GuestAddressOf<&GetVorbisDataSize>(), C),
    DatumU32("VorbisSoundSource vtable: sample rate", kVorbisSoundSourceVtable + 4 * kSourceGetSampleRate,
             GuestAddressOf<&GetVorbisSampleRate>(), C),
};
TITLE_DATA_TABLE(kVorbisSoundSourceClass);
}  // namespace

}  // namespace title
