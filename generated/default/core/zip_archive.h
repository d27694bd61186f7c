#pragma once
// The title's ZIP archive reader. An archive's directory is read from a small
// companion index file (copies of the archive's local file headers) and kept
// sorted by name; members are stored or raw-deflated. At most four archive
// streams are open at a time (OpenArchiveList, most recent first).

#include <cstdint>

#include "generated/default/core/title_heap.h"
#include "generated/default/title_function.h"

namespace title {

struct ZipEntry {
    GuestPtr<char> name;  // normal form
    be<uint32_t> signature;
    be<uint16_t> version;
    be<uint16_t> flags;
    be<uint16_t> method;
    be<uint16_t> time;
    be<uint16_t> date;
    be<uint32_t> crc32;
    be<uint32_t> compressed_size;
    be<uint32_t> uncompressed_size;
    be<uint16_t> header_name_length;
    be<uint16_t> extra_length;
    be<uint32_t> data_offset;  // in the file; the data's address for an archive in memory
    be<uint32_t> name_length;
};
static_assert(sizeof(ZipEntry) == 44);
static_assert(offsetof(ZipEntry, signature) == 4);
static_assert(offsetof(ZipEntry, date) == 16);
static_assert(offsetof(ZipEntry, crc32) == 20);
static_assert(offsetof(ZipEntry, header_name_length) == 32);
static_assert(offsetof(ZipEntry, data_offset) == 36);
static_assert(offsetof(ZipEntry, name_length) == 40);

struct ZipArchive {
    GuestPtr<char> name;  // the path as mounted
    be<uint32_t> member_count;
    GuestPtr<ZipEntry> entries;  // a count word stands in front of the first entry
    be<uint32_t> file;           // open stream, or 0
};
static_assert(sizeof(ZipArchive) == 16);

// Where an archive resource keeps its mounted archive.
constexpr uint32_t kArchiveResourceArchiveOffset = 272;

// Index file layout.
constexpr uint32_t kZipIndexMagic = 0x20584449;  // "IDX " read little-endian
constexpr uint32_t kZipIndexHeaderSize = 12;
constexpr uint32_t kZipLocalHeaderSize = 30;
constexpr uint32_t kOpenArchiveSlots = 4;

uint32_t MountZipArchive(Guest& g, uint32_t resource, GuestPtr<char> path, uint32_t data, uint32_t size);
GuestPtr<ZipArchive> ConstructZipArchive(Guest& g, GuestPtr<ZipArchive> archive, GuestPtr<char> path);
void ReadZipDirectory(Guest& g, GuestPtr<ZipArchive> archive, GuestPtr<char> archive_path,
                      GuestPtr<char> index_path);
void MountZipFromMemory(Guest& g, GuestPtr<ZipArchive> archive, uint32_t data, uint32_t size);
int32_t FindArchivedFile(Guest& g, GuestPtr<ZipArchive> archive, GuestPtr<char> name);
int32_t FindZipEntry(Guest& g, GuestPtr<ZipArchive> archive, GuestPtr<char> name, int32_t first,
                     int32_t last);
bool LoadZipEntry(Guest& g, GuestPtr<ZipArchive> archive, int32_t index, GuestPtr<be<uint32_t>> data,
                  GuestPtr<be<uint32_t>> size, uint32_t add_terminator, GuestPtr<TitleHeap> heap,
                  GuestPtr<uint8_t> heap_used);
uint32_t OpenArchiveFile(Guest& g, GuestPtr<be<uint32_t>> list, GuestPtr<ZipArchive> archive);
void CloseArchiveFile(Guest& g, GuestPtr<be<uint32_t>> list, GuestPtr<ZipArchive> archive);
void UnmountZipArchive(Guest& g, GuestPtr<ZipArchive> archive);
void ReleaseMountedArchive(Guest& g, uint32_t resource);
int32_t CompareNamesNoCase(Guest& g, GuestPtr<char> a, GuestPtr<char> b);

// The open-archive list of the title.
GuestPtr<be<uint32_t>> OpenArchiveList();

}  // namespace title
