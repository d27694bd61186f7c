/*
 * Writes nested text sections with named entries through a virtual Write, so the same writer code
 * serves a file, a memory buffer or a sink that discards its text. The writer functions share two
 * fields of the sink: depth sets the indentation, and tag_open tells whether the last start tag is
 * still unfinished. The next call decides how that tag ends: after more entries, before a child
 * section, or as a section without children. Calls must therefore pair up, one EndTextSection for
 * a BeginTextSection, inner sections ended first.
 */
#include "generated/default/core/text_sink.h"

#include <algorithm>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/resource_data.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/title_data.h"
#include "runtime/logging/logging.h"
#include "runtime/memory/guest_text.h"

namespace title {
namespace {

using namespace resource_data;

constexpr uint32_t kSectionLineSize = 256;
constexpr uint32_t kEntryLineSize = 512;
constexpr uint32_t kPathSize = 256;

GuestPtr<TextSink> Base(uint32_t sink) { return GuestPtr<TextSink>(sink); }

// The sink's vtable decides where the bytes go. The length travels with the text, so the text need
// not end in a NUL.
void SinkWrite(Guest& g, GuestPtr<TextSink> sink, uint32_t text, uint32_t length) {
    CallVirtual(g, sink.address(), kTextSinkSlotWrite, GuestPtr<char>(text), length);
}

// Writes a fixed text of the title data whole.
void WriteFixed(Guest& g, GuestPtr<TextSink> sink, uint32_t text, uint32_t length) {
    SinkWrite(g, sink, text, length);
}

// Formats into a line buffer on the stack (a longer line is cut) and writes it.
template <class... A>
void WriteFormatted(Guest& g, GuestPtr<TextSink> sink, uint32_t size, uint32_t format, A... args) {
    StackBuffer line(g, size);
    crt::Snprintf(g, line.address(), size, format, args...);
    // strnlen stops at the buffer size, so a cut line without a NUL is still read within bounds:
    // with a size of 256, at most 256 bytes go out.
    SinkWrite(g, sink, line.address(), uint32_t(strnlen(line.As<char>().get(), size)));
}

// The base class's Write: a sink of no kind writes nowhere.
void TextSinkWriteNothing(Guest&, GuestPtr<TextSink>, GuestPtr<char>, uint32_t) {}

}  // namespace
TITLE_FUNCTION_SYNTHETIC(TextSinkWriteNothing);

void ConstructTextSink(Guest&, GuestPtr<TextSink> sink) { sink->vtable = kTextSinkVtable; }
TITLE_FUNCTION_SYNTHETIC(ConstructTextSink);

// Bit 0 of flags also frees the sink's memory, so the returned address must not be read through in
// that case. Memory sinks use this function as their delete slot, which leaves their text buffer
// with the caller's word.
uint32_t DeleteTextSink(Guest& g, GuestPtr<TextSink> sink, uint32_t flags) {
    sink->vtable = kTextSinkVtable;
    if (flags & 1) FreeTracked(g, sink.address());
    return sink.address();
}
TITLE_FUNCTION_SYNTHETIC(DeleteTextSink);

// The sink is returned even when no file was opened; file is then -1 and later writes are dropped.
// A null path ends the same way.
GuestPtr<FileTextSink> ConstructFileTextSink(Guest& g, GuestPtr<FileTextSink> sink, GuestPtr<char> path) {
    // The base constructor stores its own vtable, so it has to run before the derived one is set.
    // It leaves depth and tag_open untouched, hence the two clears below.
    ConstructTextSink(g, Base(sink.address()));
    sink->base.vtable = kFileTextSinkVtable;
    sink->base.depth = 0;
    sink->base.tag_open = 0;
    // Output goes under the user data root: the game folder is read-only. A
    // path that does not fit the buffer is not opened cut, as another file.
    StackBuffer buffer(g, kPathSize);
    int32_t fd = -1;
    if (path && crt::Snprintf(g, buffer.address(), kPathSize, kTextOutputRootFormat, path) >= 0) {
        char* p = buffer.As<char>().get();
        // Replacing after the formatting also covers separators that come from the root prefix.
        std::replace(p, p + strnlen(p, kPathSize), '/', '\\');
        fd = crt::Open(buffer.address(), kFileTextSinkOpenFlags, kFileTextSinkPermission);
    }
    sink->file = fd;
    if (fd == -1) {
        AssertMsg(g, 0, kTextSinkOpenFailedMessage, path);
        // The title goes on without its output; say so once, where a player can see it.
        TERN_LOG_WARN(
            "core", "Text output file {} could not be opened; its text is dropped",
            path ? tern::memory::ReadGuestString(path.address(), kPathSize) : std::string("(none)"));
    }
    return sink;
}
TITLE_FUNCTION(0x8211aeb8, ConstructFileTextSink);

void FileTextSinkWrite(Guest&, GuestPtr<FileTextSink> sink, GuestPtr<char> text, uint32_t length) {
    if (sink->file == -1) return;
    crt::Write(sink->file, text.address(), length);
}
TITLE_FUNCTION_SYNTHETIC(FileTextSinkWrite);

uint32_t DeleteFileTextSink(Guest& g, GuestPtr<FileTextSink> sink, uint32_t flags) {
    // The file is closed first because the base delete may free the sink. The -1 stops a second
    // call on a sink that was not freed from closing the descriptor again.
    if (sink->file != -1) crt::Close(sink->file);
    sink->file = -1;
    return DeleteTextSink(g, Base(sink.address()), flags);
}
TITLE_FUNCTION_SYNTHETIC(DeleteFileTextSink);

void ConstructMemoryTextSink(Guest& g, GuestPtr<MemoryTextSink> sink, GuestPtr<be<uint32_t>> out) {
    ConstructTextSink(g, Base(sink.address()));
    sink->base.vtable = kMemoryTextSinkVtable;
    sink->base.depth = 0;
    sink->base.tag_open = 0;
    sink->out = out;
    // A zero word makes the first write allocate, whatever the caller's variable held before.
    if (out) *out = 0u;
    sink->used = 0u;
    sink->capacity = 0u;
}
TITLE_FUNCTION_SYNTHETIC(ConstructMemoryTextSink);

void MemoryTextSinkWrite(Guest& g, GuestPtr<MemoryTextSink> sink, GuestPtr<char> text, uint32_t length) {
    // The caller's word is the only owner of the buffer: without it nothing is kept.
    if (!sink->out) return;
    const uint32_t used = sink->used;
    const uint32_t capacity = sink->capacity;
    uint32_t buffer = *sink->out;
    // The sum is 64-bit so that it cannot wrap. The 8 spare bytes leave room for the terminating
    // NUL.
    const uint64_t needed = uint64_t(used) + length + 8;
    if (!buffer || capacity < needed) {
        // Grown in 512-byte steps until the text and a margin fit.
        uint64_t grown = capacity && buffer ? capacity : 0;
        // An empty sink given 504 bytes needs 512 and gets one step; 505 bytes need 513 and get
        // 1024.
        do grown += kMemoryTextSinkStep;
        while (grown < needed);
        // A guest size has 32 bits, so a larger buffer cannot be requested. The text is dropped
        // and the earlier contents stay.
        if (grown > 0xFFFFFFFFu) return;
        const uint32_t fresh = AllocTracked(g, uint32_t(grown));
        if (!fresh) return;  // reported by the allocator; nothing is written through no buffer
        std::memset(GuestToHost(fresh), 0, size_t(grown));
        // The old NUL is not copied; the append below writes a new one.
        if (buffer) std::memcpy(GuestToHost(fresh), GuestToHost(buffer), used);
        *sink->out = fresh;
        // The caller's word already names the new buffer, so it is not left pointing at freed
        // memory.
        if (buffer) FreeTracked(g, buffer);
        buffer = fresh;
        sink->capacity = uint32_t(grown);
    }
    // A NUL inside the text ends the append; only what was appended is counted.
    const uint32_t appended = text ? uint32_t(strnlen(text.get(), length)) : 0;
    char* end = reinterpret_cast<char*>(GuestToHost(buffer)) + used;
    std::memcpy(end, text ? text.get() : "", appended);
    end[appended] = 0;
    // The NUL is not counted, so the next append starts on top of it.
    sink->used = used + appended;
}
TITLE_FUNCTION_SYNTHETIC(MemoryTextSinkWrite);

void WriteTextIndent(Guest& g, GuestPtr<TextSink> sink) {
    for (int32_t i = 0; i < int32_t(sink->depth); ++i) WriteFixed(g, sink, kTextIndentUnit, 1);
}
TITLE_FUNCTION_SYNTHETIC(WriteTextIndent);

void BeginTextSection(Guest& g, GuestPtr<TextSink> sink, GuestPtr<char> name) {
    // A parent whose start tag is still unfinished must have it closed before a child can follow.
    if (sink->tag_open) {
        WriteFixed(g, sink, kTextCloseStartTag, 2);
        sink->tag_open = 0;
    }
    WriteTextIndent(g, sink);
    WriteFormatted(g, sink, kSectionLineSize, kTextSectionStartFormat, name);
    sink->tag_open = 1;
    // Raised after the indent, so a section's start lines up with its level: the outermost gets 0
    // units, its child 1.
    sink->depth = int32_t(sink->depth) + 1;
}
TITLE_FUNCTION(0x8211abf0, BeginTextSection);

void WriteTextEntry(Guest& g, GuestPtr<TextSink> sink, GuestPtr<char> name, GuestPtr<char> value) {
    // With the start tag finished, as after a child section, the entry needs a prefix of its own;
    // otherwise it continues the tag.
    if (sink->tag_open != 1) {
        WriteFormatted(g, sink, kEntryLineSize, kTextEntryPrefix);
        sink->tag_open = 0;
    }
    WriteFormatted(g, sink, kEntryLineSize, kTextEntryFormat, name, value);
}
TITLE_FUNCTION(0x8211acc0, WriteTextEntry);

void EndTextSection(Guest& g, GuestPtr<TextSink> sink, GuestPtr<char> name) {
    // Lowered before the indent, so the end tag lines up with the start: a section begun at depth
    // 1 raised it to 2 and is ended at 1 again.
    sink->depth = int32_t(sink->depth) - 1;
    // A tag still unfinished here means that no child was begun, so there is no separate end tag
    // and name is not used.
    if (sink->tag_open) {
        WriteFixed(g, sink, kTextSelfClose, 3);
        sink->tag_open = 0;
        return;
    }
    WriteFormatted(g, sink, kSectionLineSize, kTextLineEnd);
    WriteTextIndent(g, sink);
    WriteFormatted(g, sink, kSectionLineSize, kTextSectionEndFormat, name);
}
TITLE_FUNCTION(0x8211ad98, EndTextSection);

namespace {
// Slots are 4-byte guest words, so Write lies at +4, matching kTextSinkSlotWrite = 1.
const TitleDatum kTextSinkClasses[] = {
    DatumU32("TextSink vtable: delete", kTextSinkVtable, GuestAddressOf<&DeleteTextSink>(),
             DataOrigin::Chosen),
    DatumU32("TextSink vtable: write", kTextSinkVtable + 4, GuestAddressOf<&TextSinkWriteNothing>(),
             DataOrigin::Chosen),
    DatumU32("FileTextSink vtable: delete", kFileTextSinkVtable, GuestAddressOf<&DeleteFileTextSink>(),
             DataOrigin::Chosen),
    DatumU32("FileTextSink vtable: write", kFileTextSinkVtable + 4, GuestAddressOf<&FileTextSinkWrite>(),
             DataOrigin::Chosen),
    DatumU32("MemoryTextSink vtable: delete", kMemoryTextSinkVtable, GuestAddressOf<&DeleteTextSink>(),
             DataOrigin::Chosen),
    DatumU32("MemoryTextSink vtable: write", kMemoryTextSinkVtable + 4,
             GuestAddressOf<&MemoryTextSinkWrite>(), DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kTextSinkClasses);
}  // namespace

}  // namespace title
