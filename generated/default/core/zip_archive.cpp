/*
 * Mounts ZIP archives and unpacks single members from them, either out of an image already in
 * memory or out of a file on disk whose local headers come from a separate index file. Mounting
 * builds an array of entries and sorts it without regard to case, so that a lookup can bisect it;
 * loading then copies or inflates one member into a fresh block. File archives share a
 * fixed-length list of open streams, newest first: an archive pushed off its end loses its stream
 * and gets it back at its next load. One recursive lock guards the streams and that list.
 */
#include "generated/default/core/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/core_data.h"
#include "generated/default/core/file_load.h"
#include "generated/default/core/game_file.h"
#include "generated/default/core/path_alias.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/crt/crt_sort.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/logging/logging.h"
#include "runtime/memory/guest_text.h"

namespace title {

namespace {

// Member loads share the archives' streams and the open-archive list: the
// reopen, seek and read of one member, and every change of the list, happen
// under this lock.
std::recursive_mutex& ZipMutex() {
    // Recursive because LoadZipEntry and ReadZipDirectory hold it while they call OpenArchiveFile,
    // CloseArchiveFile or IsMemoryArchive, each of which locks it again; a plain mutex would
    // deadlock there.
    static std::recursive_mutex mutex;
    return mutex;
}

// Archives mounted from memory, with the bounds of their image; a file archive
// whose stream is closed is not in here.
std::map<uint32_t, std::pair<uint32_t, uint32_t>>& MemoryArchives() {
    // Keyed by the guest address of the ZipArchive; the pair is the image's address and its size
    // in bytes. UnmountZipArchive must erase the key, or a later archive allocated at the same
    // address would be taken for a memory archive.
    static std::map<uint32_t, std::pair<uint32_t, uint32_t>> archives;
    return archives;
}

// An archive whose `file` is 0 may be a memory archive or a file archive without a stream, so
// membership in the map is what tells them apart. The out parameters are written only on a hit.
bool IsMemoryArchive(uint32_t archive, uint32_t* data = nullptr, uint32_t* size = nullptr) {
    std::lock_guard lock(ZipMutex());
    auto it = MemoryArchives().find(archive);
    if (it == MemoryArchives().end()) return false;
    if (data) *data = it->second.first;
    if (size) *size = it->second.second;
    return true;
}

// A local file header as the index file and the archive hold it (little-endian).
struct LocalHeader {
    // The signature is kept twice: as bytes for the tests below, and as a little-endian word that
    // FillZipEntry copies into the entry. The bytes P, K, 3, 4 give the word 0x04034B50.
    uint8_t signature[4];
    uint32_t raw_signature;
    uint16_t version, flags, method, time, date;
    uint32_t crc32, compressed_size, uncompressed_size;
    uint16_t name_length, extra_length;
};

LocalHeader ReadLocalHeader(uint32_t address) {
    // Loaded field by field because the stored header is packed and little-endian: crc32 sits at
    // byte 14, where a C++ struct would insert padding. Bytes 0 to 29 are read without a bounds
    // check, so callers first make sure that a whole header is left.
    const uint8_t* p = GuestToHost(address);
    LocalHeader h;
    std::memcpy(h.signature, p, 4);
    h.raw_signature = LoadLE<uint32_t>(p);
    h.version = LoadLE<uint16_t>(p + 4);
    h.flags = LoadLE<uint16_t>(p + 6);
    h.method = LoadLE<uint16_t>(p + 8);
    h.time = LoadLE<uint16_t>(p + 10);
    h.date = LoadLE<uint16_t>(p + 12);
    h.crc32 = LoadLE<uint32_t>(p + 14);
    h.compressed_size = LoadLE<uint32_t>(p + 18);
    h.uncompressed_size = LoadLE<uint32_t>(p + 22);
    h.name_length = LoadLE<uint16_t>(p + 26);
    h.extra_length = LoadLE<uint16_t>(p + 28);
    return h;
}

bool StartsWithPK(const LocalHeader& h) { return h.signature[0] == 'P' && h.signature[1] == 'K'; }
// Bytes 3 and 4 mark a local header. The central directory that follows the members in a ZIP has 1
// and 2 there, so a walk over a whole archive ends when it reaches it.
bool IsLocalHeader(const LocalHeader& h) { return h.signature[2] == 3 && h.signature[3] == 4; }
constexpr uint16_t kFlagDeflateFast = 0x0004;
constexpr uint16_t kFlagDataDescriptor = 0x0008;

// Why an archive holding this member cannot be walked from its local headers,
// or null when it can. Sizes in a data descriptor after the data, or in a
// ZIP64 extra field, leave every later member at an unknown offset.
const char* UnwalkableMember(const LocalHeader& h) {
    if (h.flags & kFlagDataDescriptor)
        return "its members keep their sizes in data descriptors after their data (a streaming "
               "writer's archive), which this reader cannot walk";
    if (h.compressed_size == 0xFFFFFFFFu || h.uncompressed_size == 0xFFFFFFFFu)
        return "it is a ZIP64 archive, which this reader cannot walk";
    return nullptr;
}

// The one line that says an archive lends no files, and why.
void WarnNoMembers(GuestPtr<char> archive_path, const std::string& why) {
    tern::NameDamagedFile("title", archive_path ? archive_path.get() : "",
                          "the archive is refused: " + why + "; its files are looked for in the game folder");
}

std::string GuestText(GuestPtr<char> text) { return text ? std::string(text.get()) : std::string(); }

// The entry array: a count word, then `count` entries; 0 when it cannot be had.
uint32_t AllocEntryArray(Guest& g, uint32_t count) {
    // A count too large for 32 bits asks for 0xFFFFFFFF bytes rather than a small wrapped size
    // that the fill would overrun. The largest count that passes is 97612892, which needs
    // 4294967252 bytes. The 44 has to stay equal to sizeof(ZipEntry), the stride used for indexing
    // and sorting.
    uint32_t bytes = 0xFFFFFFFF;
    if (count <= 0x5D1745D && 44ull * count <= 0xFFFFFFFB) bytes = 4 + 44 * count;
    uint32_t block = AllocTracked(g, bytes);
    // The leading word lets UnmountZipArchive know how many names to free. The archive's `entries`
    // points just past it, 4 bytes into the block.
    if (block) Store32(block, count);
    return block;
}

// Fills one entry; false (and nothing to count) when the name copy fails.
bool FillZipEntry(Guest& g, GuestPtr<ZipEntry> entry, const LocalHeader& h, uint32_t name,
                  uint32_t data_offset) {
    entry->signature = h.raw_signature;
    entry->version = h.version;
    entry->flags = h.flags;
    entry->method = h.method;
    entry->time = h.time;
    entry->date = h.date;
    entry->crc32 = h.crc32;
    entry->compressed_size = h.compressed_size;
    entry->uncompressed_size = h.uncompressed_size;
    entry->header_name_length = h.name_length;
    entry->extra_length = h.extra_length;
    AssertMsg(g, h.method == 0 || h.method == 8, core_data::kBadMethodMessage);
    entry->name_length = h.name_length;
    // The name in a header has no terminator, so the copy gets one byte more and a NUL. The entry
    // owns this copy, which also lets the caller free the index data afterwards. If the allocation
    // fails the caller does not advance its count, and the next member overwrites this half-filled
    // slot.
    uint32_t copy = AllocTracked(g, uint32_t(h.name_length) + 1);
    if (!copy) return false;
    std::memcpy(GuestToHost(copy), GuestToHost(name), h.name_length);
    Store8(copy + h.name_length, 0);
    NormalizePath(g, GuestPtr<char>(copy), GuestPtr<char>(copy));
    entry->name = GuestPtr<char>(copy);
    // `data_offset` has two meanings. For a file archive the caller passes a byte offset from the
    // start of the file. For a memory archive it passes 0, and the guest address of the data is
    // worked out here, just after the name and the extra field. LoadZipEntry relies on this
    // difference.
    entry->data_offset = data_offset != 0 ? data_offset : name + h.name_length + h.extra_length;
    return true;
}

// Both bytes upper-cased (a to z only); a name that ends first sorts first.
int32_t CompareNames(const char* a, const char* b) {
    // Taking the byte as unsigned makes values from 0x80 up sort after ASCII. Folding to upper
    // case also decides where punctuation falls: '_' (0x5F) comes after every letter, since 'Z' is
    // 0x5A.
    auto up = [](uint8_t c) { return int32_t(c >= 'a' && c <= 'z' ? c - 0x20 : c); };
    for (;; ++a, ++b) {
        // Only the end of `a` needs a test. If `b` ends first, its NUL differs from the byte in
        // `a` and the loop returns: "ab" against "a" gives 'B' - 0 = 66, so the longer name sorts
        // later.
        if (*a == 0) return *b == 0 ? 0 : -1;
        int32_t ca = up(uint8_t(*a));
        int32_t cb = up(uint8_t(*b));
        if (ca != cb) return ca - cb;
    }
}

}  // namespace

// The order of the directory: qsort's comparator over two entries.
int32_t CompareZipEntries(Guest&, GuestPtr<ZipEntry> a, GuestPtr<ZipEntry> b) {
    return CompareNames(a->name.get(), b->name.get());
}
TITLE_FUNCTION_SYNTHETIC(CompareZipEntries);

namespace {

void SortEntries(Guest& g, GuestPtr<ZipArchive> archive) {
    // Has to run after every fill and before any lookup, because FindZipEntry bisects the array
    // and relies on this order.
    crt::Qsort(g, archive->entries.address(), archive->member_count, sizeof(ZipEntry),
               GuestAddressOf<&CompareZipEntries>());
}

// Inflates raw deflate data into exactly `out_size` bytes.
bool InflateMember(Guest& g, uint32_t in, uint32_t in_size, uint32_t out, uint32_t out_size) {
    z_stream stream{};
    stream.next_in = GuestToHost(in);
    stream.avail_in = in_size;
    stream.next_out = GuestToHost(out);
    stream.avail_out = out_size;
    // Negative window bits select raw deflate with a 32 KB window. ZIP members carry no zlib
    // header or checksum, so a plain inflateInit would reject them.
    if (inflateInit2(&stream, -15) != Z_OK) {
        AssertMsgValue(g, 0, core_data::kInflateFailedMessage);
        return false;
    }
    // One call is enough because the whole input and the whole output buffer are given at once.
    // Z_OK and Z_STREAM_END are both non-negative, so the byte count below has to decide: a member
    // of 1000 bytes cut so that only 900 come out may return Z_OK, yet it fails.
    int result = inflate(&stream, Z_SYNC_FLUSH);
    uLong produced = stream.total_out;
    if (inflateEnd(&stream) != Z_OK) {
        AssertMsg(g, 0, core_data::kInflateFailedMessage);
        return false;
    }
    // Truncated or damaged data can stop early without an error code: a member
    // is only good when it filled its whole size.
    if (result < 0 || produced != out_size) {
        AssertMsg(g, 0, core_data::kInflateFailedMessage);
        DebugPrintf(g, core_data::kInflateDetailMessage, in_size, out_size, in, out);
        return false;
    }
    return true;
}

}  // namespace

// The list is an array of kOpenArchiveSlots guest words at a fixed address, each the address of a
// ZipArchive or 0. Touch it only under ZipMutex.
GuestPtr<be<uint32_t>> OpenArchiveList() { return GuestPtr<be<uint32_t>>(core_data::kOpenArchiveList); }

int32_t CompareNamesNoCase(Guest&, GuestPtr<char> a, GuestPtr<char> b) {
    // Uses the same ordering as the sort comparator. The two must change together, or the binary
    // search would turn the wrong way.
    return CompareNames(a.get(), b.get());
}

GuestPtr<ZipArchive> ConstructZipArchive(Guest& g, GuestPtr<ZipArchive> archive, GuestPtr<char> path) {
    // Every field is cleared before the name is copied, so an archive that never gets a directory
    // still has no entries and no stream, and can be unmounted as it is.
    archive->name = nullptr;
    archive->member_count = 0;
    archive->entries = nullptr;
    archive->file = 0;
    AssertMsg(g, bool(path), core_data::kNullArchivePathMessage);
    if (path) archive->name = GuestPtr<char>(DuplicateString(g, path));
    return archive;
}

void ReadZipDirectory(Guest& g, GuestPtr<ZipArchive> archive, GuestPtr<char> archive_path,
                      GuestPtr<char> index_path) {
    // Two big-endian words that LoadFile fills: the size first, then the address of the loaded
    // data. Once the load has succeeded this function owns that data, and each way out below frees
    // it.
    StackBuffer out(g, 8);
    auto index_size = out.As<be<uint32_t>>();
    auto index_data = out.As<be<uint32_t>>() + 1;
    if (LoadFile(g, index_path, index_size, index_data, 0, nullptr, nullptr, 1, 0) != 1) {
        AssertMsgValue(g, 0, core_data::kIndexMissingMessage, index_path);
        WarnNoMembers(archive_path, "its index " + GuestText(index_path) + " could not be read");
        return;
    }
    const uint32_t data = *index_data;
    const uint32_t size = *index_size;
    if (size < kZipIndexHeaderSize || LoadLE<uint32_t>(GuestToHost(data)) != kZipIndexMagic) {
        FreeTracked(g, data);
        AssertMsg(g, 0, core_data::kBadIndexMessage, index_path);
        WarnNoMembers(archive_path, GuestText(index_path) + " is not an archive index");
        return;
    }
    // Refused whole before anything is filled: a later member's offset would be a guess.
    for (uint32_t at = kZipIndexHeaderSize; size - at >= kZipLocalHeaderSize;) {
        const LocalHeader h = ReadLocalHeader(data + at);
        if (!IsLocalHeader(h) || size - at - kZipLocalHeaderSize < h.name_length) break;
        if (const char* why = UnwalkableMember(h)) {
            FreeTracked(g, data);
            AssertMsg(g, 0, core_data::kDescriptorMessage);
            WarnNoMembers(archive_path, why);
            return;
        }
        at += kZipLocalHeaderSize + h.name_length;
    }
    const uint32_t count = LoadLE<uint32_t>(GuestToHost(data + 4));
    const uint32_t archive_length = LoadLE<uint32_t>(GuestToHost(data + 8));
    archive->member_count = count;

    // Opening and measuring must be one step under the lock: another thread opening archives could
    // otherwise push this one off the list and close the stream between the seek and the tell.
    std::unique_lock lock(ZipMutex());
    uint32_t stream = OpenArchiveFile(g, OpenArchiveList(), archive);
    int32_t length = -1;
    if (stream && crt::Fseek(stream, 0, crt::kSeekEnd) == 0) length = crt::Ftell(stream);
    // The index records the length of the archive it was made for, and a different length means
    // its offsets cannot be used. A failed seek or tell leaves -1, which is tested before the cast
    // to unsigned. When the open itself failed the list was not changed, so there is nothing to
    // close.
    if (!stream || length < 0 || uint32_t(length) != archive_length) {
        if (stream) CloseArchiveFile(g, OpenArchiveList(), archive);
        archive->member_count = 0;
        archive->file = 0;
        FreeTracked(g, data);
        AssertMsg(g, 0, core_data::kIndexMismatchMessage, archive_path, index_path);
        // The stream is already closed here; its old value only selects the message.
        WarnNoMembers(archive_path, stream ? GuestText(index_path) + " is the index of another archive"
                                           : std::string("the archive could not be opened"));
        return;
    }
    lock.unlock();

    uint32_t array = AllocEntryArray(g, count);
    if (!array) {
        archive->member_count = 0;
        archive->entries = nullptr;
    } else {
        archive->entries = GuestPtr<ZipEntry>(array + 4);
        // Two positions advance together: `offset` through the index and `archive_offset` through
        // the real archive. With 30-byte headers, a first member with a 5-byte name, no extra
        // field and 100 bytes of data has its data at 35, and the next header is at 135 in the
        // archive but only 35 bytes further on in the index.
        uint32_t offset = kZipIndexHeaderSize;
        uint32_t archive_offset = 0;
        uint32_t filled = 0;
        while (filled < count && size - offset >= kZipLocalHeaderSize) {
            LocalHeader h = ReadLocalHeader(data + offset);
            AssertMsg(g, StartsWithPK(h), core_data::kBadSignatureMessage);
            if (!IsLocalHeader(h) || size - offset - kZipLocalHeaderSize < h.name_length) break;
            archive_offset += kZipLocalHeaderSize + h.name_length;
            // Members without data, such as directories, get no entry, but the offsets below must
            // still move past them. The signed test also leaves out sizes of 0x80000000 and above.
            if (int32_t(h.compressed_size) > 0) {
                uint32_t name = data + offset + kZipLocalHeaderSize;
                if (FillZipEntry(g, archive->entries + int32_t(filled), h, name,
                                 archive_offset + h.extra_length)) {
                    ++filled;
                }
                if (filled == count) break;
            }
            archive_offset += h.extra_length + h.compressed_size;
            AssertMsg(g, !(h.flags & kFlagDeflateFast), core_data::kUnsupportedFlagsMessage);
            offset += kZipLocalHeaderSize + h.name_length;
        }
        // The index's own count was only an upper limit. Both the archive and the word in front of
        // the array take the number really filled, so that neither a search nor the unmounting
        // touches slots that were never written.
        archive->member_count = filled;
        Store32(array, filled);  // unmounting frees the names of this many entries
    }
    // The entries hold their own copies of the names and plain offsets, so nothing points into the
    // index data any more.
    FreeTracked(g, data);
    SortEntries(g, archive);
    if (archive->member_count == 0) {
        WarnNoMembers(archive_path,
                      array ? "its index lists no member with data" : "no memory for its directory");
    } else if (uint32_t(archive->member_count) < count) {
        tern::NameDamagedFile("title", GuestText(index_path),
                              "it counts " + std::to_string(count) + " members and holds " +
                                  std::to_string(uint32_t(archive->member_count)) +
                                  "; the archive lends only those");
    }
}

void MountZipFromMemory(Guest& g, GuestPtr<ZipArchive> archive, uint32_t data, uint32_t size) {
    // Walks the local headers of the image; a member whose header, name, extra
    // field or data would reach past the image ends the walk.
    const char* unwalkable = nullptr;
    // Shared by two passes, one that counts and one that fills, so both stop at the same member
    // for the same reason. The callback gets the header and the address of the name, and returns
    // false to stop early.
    auto walk = [&](auto&& on_member) {
        uint32_t offset = 0;
        while (size - offset >= kZipLocalHeaderSize) {
            LocalHeader h = ReadLocalHeader(data + offset);
            // The signature is tested first, so that the bytes of a central directory header are
            // not read as flags and sizes, which could make a good archive look unwalkable.
            if (!IsLocalHeader(h) || (unwalkable = UnwalkableMember(h)) != nullptr) break;
            // Summed in 64 bits because a large compressed size would wrap in 32: at offset 0x100,
            // a size of 0xFFFFFFF0 plus a 30-byte header would come out as 0x10E and pass the
            // check against `size`.
            uint64_t end =
                uint64_t(offset) + kZipLocalHeaderSize + h.name_length + h.extra_length + h.compressed_size;
            if (end > size) break;
            if (!on_member(h, data + offset + kZipLocalHeaderSize)) break;
            offset = uint32_t(end);
        }
    };
    uint32_t count = 0;
    walk([&](const LocalHeader& h, uint32_t) {
        AssertMsg(g, StartsWithPK(h), core_data::kBadSignatureMessage);
        if (h.compressed_size != 0) ++count;
        return true;
    });
    // One unwalkable member refuses the whole archive, even when good members came before it. With
    // the count at 0 the second pass stops at its first member.
    if (unwalkable) {
        count = 0;
        WarnNoMembers(archive->name, unwalkable);
    }
    {
        std::lock_guard lock(ZipMutex());
        // The image is recorded, not copied, and the entries hold addresses inside it. It
        // therefore has to stay in place until the archive is unmounted, which does not free it.
        MemoryArchives()[archive.address()] = {data, size};
    }
    archive->member_count = count;
    archive->file = 0;
    uint32_t array = AllocEntryArray(g, count);
    if (!array) {
        archive->member_count = 0;
        archive->entries = nullptr;
        return;
    }
    archive->entries = GuestPtr<ZipEntry>(array + 4);
    uint32_t filled = 0;
    walk([&](const LocalHeader& h, uint32_t name) {
        if (filled >= count) return false;
        // This test is stricter than the one that counted, so `filled` cannot exceed the array.
        // The 0 makes FillZipEntry work out the data's address in the image.
        if (int32_t(h.compressed_size) > 0 &&
            FillZipEntry(g, archive->entries + int32_t(filled), h, name, 0)) {
            ++filled;
        }
        return true;
    });
    archive->member_count = filled;
    Store32(array, filled);
    SortEntries(g, archive);
}

uint32_t MountZipArchive(Guest& g, uint32_t resource, GuestPtr<char> path, uint32_t data, uint32_t size) {
    // The archive's address is stored in the resource even when the allocation gave null, and the
    // result is 1 in every case. A mount that failed shows only as an archive without members.
    GuestPtr<ZipArchive> archive(AllocTracked(g, sizeof(ZipArchive)));
    if (archive) ConstructZipArchive(g, archive, path);
    Store32(resource + kArchiveResourceArchiveOffset, archive.address());
    if (archive && data != 0) {
        MountZipFromMemory(g, archive, data, size);
    } else if (archive && path) {
        // The index is named by the archive's path with the extension from its
        // last dot on replaced (or appended when there is no dot).
        std::string index_path = tern::memory::ReadGuestString(path.address(), kPathBufferSize);
        // The read stops at kPathBufferSize characters, so a path that fills the limit may have
        // been cut and is not used. The second check, after the extension is added, keeps room for
        // the terminator.
        bool fits = index_path.size() < kPathBufferSize;
        if (size_t dot = index_path.rfind('.'); dot != std::string::npos) index_path.resize(dot);
        index_path += tern::memory::ReadGuestString(core_data::kIndexExtension, 4);
        if (fits && index_path.size() < kPathBufferSize) {
            StackBuffer index(g, kPathBufferSize);
            tern::memory::WriteGuestString(index.address(), index_path, kPathBufferSize);
            ReadZipDirectory(g, archive, path, index.As<char>());
        } else {
            // No index path fits the buffer: the archive has no members.
            AssertMsgValue(g, 0, core_data::kIndexMissingMessage, path);
        }
    }
    RegisterArchive(g, archive.address());
    return 1;
}

int32_t FindZipEntry(Guest& g, GuestPtr<ZipArchive> archive, GuestPtr<char> name, int32_t first,
                     int32_t last) {
    GuestPtr<ZipEntry> entries = archive->entries;
    // Both bounds are inclusive and `middle` stays inside the range after each step, so the loop
    // has to stop at two entries: with last = first + 1, middle equals first and the range might
    // never shrink. For five entries and a name between the second and third, the range goes 0-4,
    // 0-2, 1-2, and the scan below checks entries 1 and 2.
    while (last - first >= 2) {
        int32_t middle = first + (last - first) / 2;
        int32_t c = CompareNamesNoCase(g, name, entries[uint32_t(middle)].name);
        if (c == 0) return middle;
        if (c < 0) {
            last = middle;
        } else {
            first = middle;
        }
    }
    for (int32_t i = first; i <= last; ++i) {
        if (std::strcmp(name.get(), entries[uint32_t(i)].name.get()) == 0) return i;
    }
    return -1;
}

int32_t FindArchivedFile(Guest& g, GuestPtr<ZipArchive> archive, GuestPtr<char> name) {
    // An empty archive passes last = -1; neither loop in FindZipEntry runs then, and the result is
    // -1.
    return FindZipEntry(g, archive, name, 0, int32_t(uint32_t(archive->member_count)) - 1);
}

bool LoadZipEntry(Guest& g, GuestPtr<ZipArchive> archive, int32_t index, GuestPtr<be<uint32_t>> data,
                  GuestPtr<be<uint32_t>> size, uint32_t add_terminator, GuestPtr<TitleHeap> heap,
                  GuestPtr<uint8_t> heap_used) {
    // `index` must be a hit from FindArchivedFile. A result of -1 is not tested here and would
    // address memory far outside the array.
    const ZipEntry& entry = archive->entries[uint32_t(index)];
    const bool terminator = uint8_t(add_terminator) != 0;
    const uint32_t usize = entry.uncompressed_size;
    const uint32_t csize = entry.compressed_size;
    if (terminator && usize == 0xFFFFFFFF) return false;  // the size word cannot count the terminator
    const uint32_t total = usize + (terminator ? 1 : 0);
    *size = total;
    // `heap_used` tells the caller which allocator the block came from, and so how to free it. It
    // and `size` are written even if the load fails later; `data` is then set back to 0.
    uint32_t block = heap ? AllocFromTitleHeap(g, heap, total, false) : AllocTracked(g, total);
    *data = block;
    if (heap_used) *heap_used = heap ? 1 : 0;
    if (!block) return false;
    if (terminator) Store8(block + usize, 0);

    bool ok = false;
    uint32_t temp = 0;
    {
        // Held from the reopen to the end of the read. Other loads move the same stream's
        // position, and opening another archive may close it.
        std::lock_guard lock(ZipMutex());
        uint32_t image = 0, image_size = 0;
        const bool in_memory = IsMemoryArchive(archive.address(), &image, &image_size);
        uint32_t stream = archive->file;
        // A file archive that was pushed off the open list has no stream, so it is reopened here
        // under its stored name and becomes the newest in the list.
        if (!in_memory && !stream) stream = OpenArchiveFile(g, OpenArchiveList(), archive);
        if (in_memory) {
            if (entry.method == 0) {
                // A stored member is copied; never more than the member holds.
                ok = usize <= csize;
                if (ok) std::memmove(GuestToHost(block), GuestToHost(entry.data_offset), usize);
            } else {
                ok = InflateMember(g, entry.data_offset, csize, block, usize);
            }
        } else if (stream) {
            // For a file archive `data_offset` counts from the start of the file, while in the
            // memory branch above it is already an address.
            crt::Fseek(stream, int32_t(uint32_t(entry.data_offset)), crt::kSeekSet);
            if (entry.method == 0) {
                ok = crt::Fread(block, usize, 1, stream) == 1;
            } else {
                // The compressed bytes need a buffer of their own, taken from the same source as
                // the result; it is freed below, whether inflating worked or not. A stored member
                // is read straight into the result.
                temp = heap ? AllocFromTitleHeap(g, heap, csize, true) : AllocTracked(g, csize);
                // A short read would leave stale bytes to inflate: it fails the load.
                if (temp && crt::Fread(temp, 1, csize, stream) == csize) {
                    ok = InflateMember(g, temp, csize, block, usize);
                }
            }
        }
    }
    if (temp) FreeToHeapOrTracked(g, heap, temp);
    if (!ok) {
        FreeToHeapOrTracked(g, heap, block);
        *data = 0;
        tern::NameDamagedFile(
            "title", GuestText(archive->name),
            "its member " + GuestText(entry.name) +
                " cannot be unpacked (cut short or damaged); it is looked for in the game folder");
    }
    return ok;
}

uint32_t OpenArchiveFile(Guest& g, GuestPtr<be<uint32_t>> list, GuestPtr<ZipArchive> archive) {
    std::lock_guard lock(ZipMutex());
    // The archive must not be in the list already, or it would take two slots; both callers open
    // it only while its `file` is 0. The new stream is opened before the oldest is closed, so a
    // failed open leaves the list and the other streams unchanged.
    uint32_t stream = OpenGameFile(g, archive->name, GuestPtr<char>(core_data::kReadModeText));
    archive->file = stream;
    if (!stream) return 0;
    // The archive in the last slot loses its stream but stays mounted. Its `file` has to become 0,
    // since that is what makes LoadZipEntry reopen it.
    if (uint32_t last = list[kOpenArchiveSlots - 1]) {
        GuestPtr<ZipArchive> pushed(last);
        if (pushed->file) {
            crt::Fclose(pushed->file);
            pushed->file = 0;
        } else {
            AssertMsgValue(g, 0, core_data::kArchiveNotOpenMessage);
        }
    }
    // Shifts from the back so that each slot is copied before it is overwritten, which frees slot
    // 0 for the newest archive.
    for (uint32_t i = kOpenArchiveSlots - 1; i > 0; --i) list[i] = uint32_t(list[i - 1]);
    list[0] = archive.address();
    return stream;
}

void CloseArchiveFile(Guest& g, GuestPtr<be<uint32_t>> list, GuestPtr<ZipArchive> archive) {
    std::lock_guard lock(ZipMutex());
    uint32_t i = 0;
    while (i < kOpenArchiveSlots && list[i] != archive.address()) ++i;
    if (i == kOpenArchiveSlots) {
        AssertMsgValue(g, 0, core_data::kArchiveNotListedMessage);
        return;
    }
    if (archive->file) crt::Fclose(archive->file);
    archive->file = 0;
    // Closes the gap so that the used slots stay together at the front. OpenArchiveFile evicts
    // only when the last slot is taken, so a gap would cost an archive its stream too early.
    for (; i + 1 < kOpenArchiveSlots; ++i) list[i] = uint32_t(list[i + 1]);
    list[kOpenArchiveSlots - 1] = 0;
}

void UnmountZipArchive(Guest& g, GuestPtr<ZipArchive> archive) {
    // Comes first so that the shared list does not keep the address of an archive whose memory the
    // caller is about to free.
    if (archive->file) CloseArchiveFile(g, OpenArchiveList(), archive);
    if (archive->entries) {
        // Steps back over the count word to the start of the allocated block, which is the address
        // that has to be freed. The names go first, because the pointers to them are in the array.
        uint32_t array = archive->entries.address() - 4;
        for (uint32_t i = Load32(array); i-- > 0;) FreeTracked(g, archive->entries[i].name.address());
        FreeTracked(g, array);
        archive->entries = nullptr;
        archive->member_count = 0;
    }
    FreeTracked(g, archive->name.address());
    archive->name = nullptr;
    std::lock_guard lock(ZipMutex());
    MemoryArchives().erase(archive.address());
}

void ReleaseMountedArchive(Guest& g, uint32_t resource) {
    GuestPtr<ZipArchive> archive(Load32(resource + kArchiveResourceArchiveOffset));
    // Unregistered before anything is torn down, while the archive is still whole.
    // UnmountZipArchive releases only what the archive owns, so the object itself is freed here,
    // last.
    UnregisterArchive(g, archive.address());
    if (archive) {
        UnmountZipArchive(g, archive);
        FreeTracked(g, archive.address());
    }
}

}  // namespace title
