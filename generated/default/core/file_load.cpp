#include "generated/default/core/file_load.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/core_data.h"
#include "generated/default/core/game_file.h"
#include "generated/default/core/path_alias.h"
#include "generated/default/core/zip_archive.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/users/title_lock.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

// A file the title asked for and did not get: one line per file, however
// often it is asked for again. A missing file is news, not a fault (some are
// optional, a language override); one that is there and could not be used is
// named at warning level with its reason, once with whatever else is said of it.
void LogUnloadedFile(GuestPtr<char> path, int32_t result) {
    const std::string name = path ? std::string(path.get()) : std::string();
    if (result == kLoadNotFound) {
        static std::mutex mutex;
        static std::set<std::string> said;
        // Opening it named it already when it is there but could not be read.
        if (tern::DamagedFileNamed(name)) return;
        {
            std::lock_guard lock(mutex);
            if (!said.insert(name).second) return;
        }
        TERN_LOG_INFO("title", "{}: not found in the archives or the game folder",
                      name.empty() ? "(no name)" : name);
        return;
    }
    const char* why = result == kLoadEmpty      ? "empty"
                      : result == kLoadNoMemory ? "too large for the memory left"
                                                : "not loaded";
    tern::NameDamagedFile("title", name, why);
}

}  // namespace

int32_t LoadFileFromArchives(Guest& g, GuestPtr<char> path, GuestPtr<be<uint32_t>> size,
                             GuestPtr<be<uint32_t>> data, uint32_t add_terminator, GuestPtr<TitleHeap> heap,
                             GuestPtr<uint8_t> heap_used) {
    for (uint32_t i = 0; i < kArchiveSlotCount; ++i) {
        GuestPtr<ZipArchive> archive(Load32(core_data::kArchiveSlots + 4 * i));
        if (!archive) continue;
        int32_t index = FindArchivedFile(g, archive, path);
        if (index < 0) continue;
        return LoadZipEntry(g, archive, index, data, size, add_terminator, heap, heap_used) ? kLoadOk
                                                                                            : kLoadNotFound;
    }
    return kLoadNotFound;
}

int32_t LoadFileFromDisk(Guest& g, GuestPtr<char> path, GuestPtr<be<uint32_t>> size,
                         GuestPtr<be<uint32_t>> data, uint32_t add_terminator, GuestPtr<TitleHeap> heap,
                         uint32_t from_top) {
    const uint32_t lock = Load32(core_data::kFileReadLock);
    if (lock) Lock(g, lock, 1);
    struct Release {
        Guest& g;
        uint32_t lock;
        ~Release() {
            if (lock) Unlock(g, lock);
        }
    } release{g, lock};

    uint32_t stream = OpenGameFile(g, path, GuestPtr<char>(core_data::kReadModeText));
    if (!stream) return kLoadNotFound;
    crt::Setvbuf(stream, Load32(core_data::kFileReadBuffer), crt::kBufferFull, kFileReadBufferSize);
    crt::Fseek(stream, 0, crt::kSeekEnd);
    const int32_t length = crt::Ftell(stream);
    *size = uint32_t(length);
    crt::Fseek(stream, 0, crt::kSeekSet);
    if (length <= 0) {
        crt::Fclose(stream);
        return kLoadEmpty;
    }
    const bool terminator = uint8_t(add_terminator) != 0;
    const uint32_t bytes = uint32_t(length);
    uint32_t block = heap ? AllocFromTitleHeap(g, heap, bytes + (terminator ? 1 : 0), uint8_t(from_top) != 0)
                          : AllocTracked(g, bytes + 1);
    *data = block;
    if (!block) {
        crt::Fclose(stream);
        return kLoadNoMemory;
    }
    if (terminator) Store8(block + bytes, 0);
    // A short read (the file shrank, or the device failed) must not pass for the
    // whole file: the block is given back and the file counts as unreadable.
    const uint32_t read = crt::Fread(block, 1, bytes, stream);
    crt::Fclose(stream);
    if (read != bytes) {
        FreeToHeapOrTracked(g, heap, block);
        *data = 0;
        tern::NameDamagedFile(
            "title", path ? path.get() : "",
            "not readable: it ended at byte " + std::to_string(read) + " of " + std::to_string(bytes));
        return kLoadNotFound;
    }
    return kLoadOk;
}

int32_t LoadFile(Guest& g, GuestPtr<char> path, GuestPtr<be<uint32_t>> size, GuestPtr<be<uint32_t>> data,
                 uint32_t add_terminator, GuestPtr<TitleHeap> heap, GuestPtr<uint8_t> heap_used,
                 uint32_t report, uint32_t from_top) {
    *data = 0;
    StackBuffer buffers(g, 2 * kPathBufferSize);
    GuestPtr<char> normal = buffers.As<char>();
    GuestPtr<char> rewritten(buffers.address() + kPathBufferSize);
    // A path that does not fit the buffers is not looked for: cut, it would
    // name some other file.
    const size_t length = path ? strnlen(path.get(), kPathBufferSize) : kPathBufferSize;
    bool too_long = length >= kPathBufferSize;
    if (!too_long) {
        NormalizePath(g, normal, path);
        detail::ApplyPathAliasesChecked(rewritten, normal, &too_long);
    }
    if (!too_long) {
        if (uint32_t hook = Load32(core_data::kFileLoadHook)) {
            int32_t result = CallGuest<int32_t>(g, hook, rewritten, size, data, add_terminator, heap);
            if (result != kLoadNotFound) return result;
        }
        int32_t result = LoadFileFromArchives(g, rewritten, size, data, add_terminator, heap, heap_used);
        if (result != kLoadNotFound) return result;
        result = LoadFileFromDisk(g, rewritten, size, data, add_terminator, heap, from_top);
        if (result != kLoadNotFound) {
            if (result != kLoadOk) LogUnloadedFile(rewritten, result);
            return result;
        }
    } else if (path) {
        std::memcpy(rewritten.get(), path.get(), kPathBufferSize - 1);
        rewritten[kPathBufferSize - 1] = 0;
    } else {
        rewritten[0] = 0;
    }
    if (uint8_t(report) != 0) {
        DebugPrintfPrefixed(g, core_data::kMissingFileMessage, rewritten);
        LogUnloadedFile(rewritten, kLoadNotFound);
    }
    return kLoadNotFound;
}
TITLE_FUNCTION(0x82119818, LoadFile);

GuestPtr<FileBlob> LoadFileBlob(Guest& g, GuestPtr<FileBlob> blob, GuestPtr<char> path) {
    StackBuffer out(g, 8);
    auto size = out.As<be<uint32_t>>();
    auto data = out.As<be<uint32_t>>() + 1;
    if (LoadFile(g, path, size, data, 1, nullptr, nullptr, 1, 0) == kLoadOk) {
        blob->data = uint32_t(*data);
        blob->size = uint32_t(*size);
    } else {
        blob->data = 0;
        blob->size = 0;
    }
    blob->position = 0;
    return blob;
}
TITLE_FUNCTION(0x82119910, LoadFileBlob);

void FreeFileBlob(Guest& g, GuestPtr<FileBlob> blob) {
    if (blob->data) FreeTracked(g, blob->data);
}
TITLE_FUNCTION(0x82119718, FreeFileBlob);

uint32_t ReadBlobLine(Guest& g, GuestPtr<FileBlob> blob, GuestPtr<char> line, uint32_t capacity) {
    if (capacity > 0) line[0] = 0;
    const int32_t size = int32_t(uint32_t(blob->size));
    const int32_t position = int32_t(uint32_t(blob->position));
    if (position >= size) return 0;
    // A blob loaded from an archive counts its terminator: after a final line
    // end that zero gives one more, empty line (callers skip empty lines).
    const uint8_t* text = GuestToHost(blob->data);
    uint32_t count = 0;
    while (int64_t(position) + count < size) {
        uint8_t c = text[position + count];
        if (c == 0 || c == '\r' || c == '\n') break;
        ++count;
    }
    AssertMsg(g, count < capacity, core_data::kLineTooLongMessage);
    if (capacity > 0) {
        uint32_t kept = std::min(count, capacity - 1);
        std::memcpy(line.get(), text + position, kept);
        line[kept] = 0;
    }
    // CR LF is one line end; so are a lone LF and a lone CR.
    uint32_t advance = count + 1;
    uint8_t end = int64_t(position) + count < size ? text[position + count] : 0;
    if (end == '\r' && int64_t(position) + count + 1 < size && text[position + count + 1] == '\n')
        advance = count + 2;
    blob->position = uint32_t(position + int32_t(advance));
    return 1;
}
TITLE_FUNCTION(0x82119730, ReadBlobLine);

}  // namespace title
