#pragma once
// Text output sinks (a file, or a growing buffer the caller takes over) and the
// text tree writer that writes nested sections with named entries through any
// sink. Entries written right after a section start go into its start tag; a
// section without children closes itself.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct TextSink {
    be<uint32_t> vtable;  // slots: 0 deleting destructor (flags), 1 Write (text, length)
    be<int32_t> depth;
    uint8_t tag_open;
    uint8_t pad[3];
};
static_assert(sizeof(TextSink) == 12);

struct FileTextSink {
    TextSink base;
    be<int32_t> file;  // -1 when the open failed
};
static_assert(sizeof(FileTextSink) == 16);

struct MemoryTextSink {
    TextSink base;
    GuestPtr<be<uint32_t>> out;  // the caller's word that receives the buffer
    be<uint32_t> used;
    be<uint32_t> capacity;
};
static_assert(sizeof(MemoryTextSink) == 24);

constexpr uint32_t kTextSinkSlotDelete = 0;
constexpr uint32_t kTextSinkSlotWrite = 1;
constexpr uint32_t kMemoryTextSinkStep = 512;
// The open flags (read-write, create, truncate, text) and permission of the file sink.
constexpr uint32_t kFileTextSinkOpenFlags = 0x4302;
constexpr uint32_t kFileTextSinkPermission = 0x80;

void ConstructTextSink(Guest& g, GuestPtr<TextSink> sink);
uint32_t DeleteTextSink(Guest& g, GuestPtr<TextSink> sink, uint32_t flags);

// Opens `path` under the user data root for writing.
GuestPtr<FileTextSink> ConstructFileTextSink(Guest& g, GuestPtr<FileTextSink> sink, GuestPtr<char> path);
void FileTextSinkWrite(Guest& g, GuestPtr<FileTextSink> sink, GuestPtr<char> text, uint32_t length);
uint32_t DeleteFileTextSink(Guest& g, GuestPtr<FileTextSink> sink, uint32_t flags);

void ConstructMemoryTextSink(Guest& g, GuestPtr<MemoryTextSink> sink, GuestPtr<be<uint32_t>> out);
void MemoryTextSinkWrite(Guest& g, GuestPtr<MemoryTextSink> sink, GuestPtr<char> text, uint32_t length);

void WriteTextIndent(Guest& g, GuestPtr<TextSink> sink);
void BeginTextSection(Guest& g, GuestPtr<TextSink> sink, GuestPtr<char> name);
void WriteTextEntry(Guest& g, GuestPtr<TextSink> sink, GuestPtr<char> name, GuestPtr<char> value);
void EndTextSection(Guest& g, GuestPtr<TextSink> sink, GuestPtr<char> name);

}  // namespace title
