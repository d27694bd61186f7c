/*
 * Unpacks an STFS package into a folder by computing where each file's blocks lie and copying
 * those byte ranges out of the package. ExtractStfsPackage checks the header, derives the table's
 * base and the hash step from the layout, and walks the file table twice through TableReader: once
 * to count files for progress, once to create folders and write files. StfsBlockPosition turns
 * block numbers into offsets, and WriteExtractedFile copies the collected ranges. Parents are
 * looked up among folders already met, so a folder has to precede its contents in the table to
 * give them its path.
 */
#include "tools/importer/stfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "hostapi/file_copy.h"
#include "hostapi/file_descriptor.h"
#include "hostapi/folders.h"
#include "hostapi/step_observer.h"
#include "tools/importer/import_log.h"

namespace importer {
namespace {

constexpr uint64_t kReadProgressStep = 8ull << 20;
constexpr uint8_t kTitleId[4] = {0x4D, 0x5A, 0x31, 0xC7};
constexpr uint32_t kEntrySize = 64;
constexpr uint32_t kEntriesPerBlock = kStfsBlockSize / kEntrySize;
constexpr uint32_t kMinTableBlocks = 16;
constexpr uint32_t kRememberedFolders = 4096;
// The name field ends where the flag byte at 0x28 begins, so a longer name would run into the
// entry's other fields.
constexpr uint32_t kMaxNameLength = 40;
constexpr uint16_t kRootParent = 0xFFFF;

// A short read counts as a failure, so callers never work on a partly filled buffer.
bool ReadAt(int fd, uint64_t offset, void* out, size_t length) {
    ssize_t got = pread(fd, out, length, static_cast<off_t>(offset));
    return got == static_cast<ssize_t>(length);
}

// Code points of bytes 0x80-0x9F in code page 1252; the five unassigned bytes keep
// their own value, as the system conversion does.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough because the largest code point passed in comes from kCp1252High, below
// 0x10000. For example, 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A name that cannot be written as one path component below the destination: empty,
// "." or "..", holding a separator, or holding control characters that no game file
// name carries.
bool IsUnsafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return true;
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// The name as it may appear inside one output line.
std::string Printable(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        // A line break inside a name would otherwise split one message into two output lines.
        // Bytes from 0x80 up stay, since they belong to UTF-8 sequences.
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return out;
}

uint16_t LoadBE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t LoadBE32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint32_t LoadLE24(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
}

struct Entry {
    uint32_t name_length;
    bool consecutive;
    bool folder;
    uint32_t start_block;
    uint16_t parent;
    uint32_t size;
    std::string name;
};

// Decodes one 64-byte record, whose fields mix byte orders: the start block is little-endian, the
// parent and size are big-endian. The byte at 0x28 packs three values, so 0x4B means a name of 11
// bytes, consecutive blocks and not a folder.
Entry ReadEntry(const uint8_t* e) {
    Entry entry;
    entry.name_length = e[0x28] & 0x3F;
    entry.consecutive = (e[0x28] & 0x40) != 0;
    entry.folder = (e[0x28] & 0x80) != 0;
    entry.start_block = LoadLE24(e + 0x2F);
    entry.parent = LoadBE16(e + 0x32);
    entry.size = LoadBE32(e + 0x34);
    // Lengths 41 to 63 leave the name empty; the extraction loop skips such entries before it
    // looks at the name.
    if (entry.name_length <= kMaxNameLength) entry.name = StfsNameToUtf8(e, entry.name_length);
    return entry;
}

std::string JoinPath(const std::string& folder, const std::string& relative) {
    return folder + "/" + relative;
}

// The file table read in windows as it is walked, so that a table of any length
// costs one window of memory. Entries are 64 bytes and never straddle a window.
class TableReader {
  public:
    TableReader(int fd, uint64_t base, uint32_t entry_count)
        : fd_(fd), base_(base), entry_count_(entry_count) {}

    uint32_t entry_count() const { return entry_count_; }

    // The entry's 64 bytes, or null when they cannot be read.
    const uint8_t* At(uint32_t index) {
        if (index < first_ || index >= first_ + loaded_) {
            const uint32_t count = std::min(kWindowEntries, entry_count_ - index);
            if (!ReadAt(fd_, base_ + uint64_t{index} * kEntrySize, window_, size_t{count} * kEntrySize)) {
                // The failed read may have overwritten part of the window, so nothing in it counts
                // as loaded and the next call reads again.
                loaded_ = 0;
                return nullptr;
            }
            first_ = index;
            loaded_ = count;
        }
        return window_ + size_t{index - first_} * kEntrySize;
    }

  private:
    // This makes 1024 entries, or 64 KiB, held inside the object itself. A table of the minimum 16
    // blocks fits in one window, so the second walk needs no further read.
    static constexpr uint32_t kWindowEntries = 16 * kEntriesPerBlock;
    int fd_;
    uint64_t base_;
    uint32_t entry_count_;
    uint32_t first_ = 0;
    uint32_t loaded_ = 0;
    uint8_t window_[kWindowEntries * kEntrySize];
};

}  // namespace

bool CheckStfsHeader(const std::string& package_path) {
    hostapi::FileDescriptor file(open(package_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return false;
    struct stat st;
    if (fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // This minimum also guarantees that the title bytes at 0x360 and the layout bytes at 0xC032
    // lie inside the file.
    if (static_cast<uint64_t>(st.st_size) < kStfsMinPackageSize) return false;
    char magic[4];
    uint8_t title[4];
    if (!ReadAt(file.get(), 0, magic, sizeof magic) || !ReadAt(file.get(), 0x360, title, sizeof title))
        return false;
    if (std::memcmp(magic, "LIVE", 4) != 0 && std::memcmp(magic, "PIRS", 4) != 0 &&
        std::memcmp(magic, "CON ", 4) != 0) {
        return false;
    }
    return std::memcmp(title, kTitleId, sizeof title) == 0;
}

// Adds the hash space passed on the way to a block, one level of 170 at a time. Block 169 has none
// before it. Block 170 gives q = 1 and adds two steps: with base 0xC000 and step 0x1000 it lies at
// 0xB8000, while block 169 ends at 0xB6000. Block 340 adds three steps in total.
uint64_t StfsBlockPosition(uint64_t block, uint64_t base, uint64_t hash_step) {
    uint64_t position = base + uint64_t{kStfsBlockSize} * block;
    if (block < 170) return position;
    uint64_t x = block;
    for (;;) {
        uint64_t q = x / 170;
        position += (q + 1) * hash_step;
        // 28900 is 170 times 170, where a second level begins. Block 28900 adds 171 steps, then
        // continues with x = 170 and adds 2 more, 173 in all.
        if (x <= 28899) break;
        x = q;
    }
    return position;
}

std::string StfsNameToUtf8(const uint8_t* bytes, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = bytes[i];
        if (b == 0) break;  // the name ends at a terminator, as a C string would
        // Outside 0x80-0x9F a byte equals its code point, so 0xE9 passes through unchanged and is
        // encoded as C3 A9.
        uint32_t cp = (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b;
        AppendUtf8(out, cp);
    }
    return out;
}

int ExtractStfsPackage(const std::string& package_path, const std::string& destination,
                       ProgressCallback progress, const std::atomic<bool>* stop) {
    if (!CheckStfsHeader(package_path)) {
        PrintLine("ERROR That STFS package is not Kel Talvane (title 4D5A31C7).\n");
        return kExitSourceNotUsable;
    }
    hostapi::FileDescriptor file(open(package_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return kExitFileSystem;
    struct stat st;
    if (fstat(file.get(), &st) != 0) return kExitFileSystem;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // The header check opened the file separately, so the size is tested again on this descriptor;
    // every later bounds check relies on it.
    if (size < kStfsMinPackageSize || size > kStfsMaxPackageSize) return kExitSourceNotUsable;

    // The package is read where its blocks lie instead of whole, so there is no reading
    // stage to wait for; its progress lines keep their place before the first file.
    if (progress) {
        // These lines run from 0.05 towards 0.10. A 20 MiB package gives two, 0.07 and 0.09, and
        // one below 8 MiB gives none.
        for (uint64_t done = kReadProgressStep; done <= size; done += kReadProgressStep) {
            progress(0.05 + 0.05 * static_cast<double>(done) / static_cast<double>(size), kStageReadingStfs);
        }
    }

    uint8_t layout[2];
    if (!ReadAt(file.get(), 0xC032, layout, sizeof layout)) return kExitFileSystem;
    // With the table at 0xC000, offset 0xC032 is the first entry's parent field, and 0xFFFF there
    // marks an entry in the root.
    const bool short_layout = layout[0] == 0xFF && layout[1] == 0xFF;
    const uint64_t base = short_layout ? 0xC000 : 0xD000;
    const uint64_t hash_step = short_layout ? 0x1000 : 0x2000;
    // The table's length is read from inside its first block, so that block must be
    // there before it is looked at; the table is never shorter than 16 blocks anyway.
    if (base + uint64_t{kMinTableBlocks} * kStfsBlockSize > size) return kExitSourceNotUsable;
    uint8_t length_bytes[2];
    if (!ReadAt(file.get(), base + 0x2F, length_bytes, sizeof length_bytes)) return kExitFileSystem;
    uint32_t table_blocks = uint32_t{length_bytes[0]} | (uint32_t{length_bytes[1]} << 8);
    if (table_blocks < kMinTableBlocks) table_blocks = kMinTableBlocks;
    if (base + uint64_t{table_blocks} * kStfsBlockSize > size) return kExitSourceNotUsable;
    // The length has 16 bits, so there are at most 65535 * 64 = 4194240 entries and the product
    // fits in 32 bits.
    TableReader table(file.get(), base, table_blocks * kEntriesPerBlock);

    // Indexed by table position, because an entry names its parent by that number. Slots stay
    // empty for files and for folders not yet met.
    std::vector<std::optional<std::string>> folders;
    try {
        folders.resize(kRememberedFolders);
    } catch (const std::bad_alloc&) {
        return kExitFileSystem;
    }
    hostapi::CreateFolderTree(destination);

    // This count is the divisor for progress, so the walk must end and skip entries by the same
    // name-length tests as the extraction below.
    uint32_t file_count = 0;
    for (uint32_t i = 0; i < table.entry_count(); ++i) {
        const uint8_t* e = table.At(i);
        if (!e) return kExitFileSystem;
        const uint32_t name_length = e[0x28] & 0x3F;
        if (name_length == 0) break;
        if (!(e[0x28] & 0x80) && name_length <= kMaxNameLength) ++file_count;
    }
    const bool report = progress != nullptr && file_count != 0;

    uint32_t files_written = 0;
    std::vector<hostapi::ByteRange> pieces;
    for (uint32_t i = 0; i < table.entry_count(); ++i) {
        // Relaxed order is enough because only the flag's own value is used here. A file already
        // being written is finished first.
        if (stop && stop->load(std::memory_order_relaxed)) return kExitFileSystem;
        const uint8_t* e = table.At(i);
        if (!e) return kExitFileSystem;
        const Entry entry = ReadEntry(e);
        if (entry.name_length == 0) break;
        if (entry.name_length > kMaxNameLength) continue;
        // This has to come before any path is built, since the name is appended to the destination
        // as it stands. A name whose first byte is zero decodes as empty and also ends the
        // extraction here.
        if (IsUnsafeName(entry.name)) {
            PrintLine("ERROR Could not write extracted file: %s\n", Printable(entry.name).c_str());
            return kExitFileSystem;
        }

        const std::string* parent_path = nullptr;
        // When the parent is the root, has no remembered path or has an index of 4096 or more, the
        // entry goes directly below the destination.
        if (entry.parent != kRootParent && entry.parent < kRememberedFolders && folders[entry.parent]) {
            parent_path = &*folders[entry.parent];
        }
        const std::string relative = parent_path ? *parent_path + "/" + entry.name : entry.name;

        if (entry.folder) {
            if (i < kRememberedFolders) folders[i] = relative;
            hostapi::CreateFolderTree(JoinPath(destination, relative));
            continue;
        }
        // The blocks are computed as start_block + k with no chain followed, which gives the right
        // data only for files stored consecutively.
        if (!entry.consecutive) {
            PrintLine("ERROR STFS file is fragmented (not supported): %s\n", Printable(entry.name).c_str());
            return kExitIncomplete;
        }

        // Where the file's bytes lie, as runs of adjacent blocks (a hash block breaks a
        // run); every block must lie inside the package before anything is written.
        pieces.clear();
        // Rounds up in 64 bits, so sizes near 4 GiB do not wrap. A size of 10000 gives 3 blocks of
        // 4096, 4096 and 1808 bytes; an empty file gives none and is still created.
        const uint64_t block_count = (uint64_t{entry.size} + kStfsBlockSize - 1) / kStfsBlockSize;
        for (uint64_t k = 0; k < block_count; ++k) {
            const uint64_t position = StfsBlockPosition(entry.start_block + k, base, hash_step);
            const uint64_t length = std::min<uint64_t>(kStfsBlockSize, entry.size - k * kStfsBlockSize);
            if (position + length > size) {
                PrintLine("ERROR STFS read past end of package for %s\n", Printable(entry.name).c_str());
                return kExitIncomplete;
            }
            // Four blocks from block 168 on become two pieces of 8192 bytes, because hash space
            // separates blocks 169 and 170.
            if (!pieces.empty() && pieces.back().offset + pieces.back().length == position) {
                pieces.back().length += length;
            } else {
                pieces.push_back({position, length});
            }
        }
        if (!WriteExtractedFile(JoinPath(destination, relative), file.get(), pieces)) {
            LogLine("Could not write %s from the package: %s", JoinPath(destination, relative).c_str(),
                    std::strerror(errno));
            PrintLine("ERROR Could not write extracted file: %s\n", Printable(entry.name).c_str());
            return kExitFileSystem;
        }
        ++files_written;
        hostapi::PassStep("package file extracted");
        if (report) {
            // Covers 0.10 to 0.65; the second of four files reports 0.375.
            progress(0.10 + 0.55 * static_cast<double>(files_written) / static_cast<double>(file_count),
                     kStageExtractingStfs);
        }
    }
    return kExitOk;
}

bool WriteExtractedFile(const std::string& path, int package, const std::vector<hostapi::ByteRange>& pieces) {
    const size_t slash = path.rfind('/');
    // A slash at position 0 means the file sits directly in the root, which leaves no folder to
    // create.
    if (slash != std::string::npos && slash > 0 && !hostapi::CreateFolderTree(path.substr(0, slash))) {
        return false;
    }
    hostapi::FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.valid()) return false;
    for (const hostapi::ByteRange& piece : pieces) {
        if (!hostapi::CopyFileRange(package, piece.offset, piece.length, file.get())) return false;
    }
    // The result of Close is passed on, so an error it reports fails the extraction even after all
    // pieces were copied.
    return file.Close();
}

}  // namespace importer
