#pragma once
// Whole-file loading: a path is normalised, rewritten by the path aliases and
// looked for in the load hook, the mounted archives and the game folder, in
// that order. FileBlob reads a loaded text line by line.

#include <cstdint>

#include "generated/default/core/title_heap.h"
#include "generated/default/title_function.h"

namespace title {

constexpr int32_t kLoadOk = 1;
constexpr int32_t kLoadNotFound = -2;
constexpr int32_t kLoadEmpty = -3;
constexpr int32_t kLoadNoMemory = -4;
constexpr uint32_t kFileReadBufferSize = 0x20000;

struct FileBlob {
    be<uint32_t> data;
    be<uint32_t> size;
    be<uint32_t> position;
};
static_assert(sizeof(FileBlob) == 12);

int32_t LoadFile(Guest& g, GuestPtr<char> path, GuestPtr<be<uint32_t>> size, GuestPtr<be<uint32_t>> data,
                 uint32_t add_terminator, GuestPtr<TitleHeap> heap, GuestPtr<uint8_t> heap_used,
                 uint32_t report, uint32_t from_top);
int32_t LoadFileFromArchives(Guest& g, GuestPtr<char> path, GuestPtr<be<uint32_t>> size,
                             GuestPtr<be<uint32_t>> data, uint32_t add_terminator, GuestPtr<TitleHeap> heap,
                             GuestPtr<uint8_t> heap_used);
int32_t LoadFileFromDisk(Guest& g, GuestPtr<char> path, GuestPtr<be<uint32_t>> size,
                         GuestPtr<be<uint32_t>> data, uint32_t add_terminator, GuestPtr<TitleHeap> heap,
                         uint32_t from_top);

GuestPtr<FileBlob> LoadFileBlob(Guest& g, GuestPtr<FileBlob> blob, GuestPtr<char> path);
void FreeFileBlob(Guest& g, GuestPtr<FileBlob> blob);
// 1 with the next line in `line` (cut to capacity - 1), 0 at the end of the data.
uint32_t ReadBlobLine(Guest& g, GuestPtr<FileBlob> blob, GuestPtr<char> line, uint32_t capacity);

}  // namespace title
