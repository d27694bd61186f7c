#include "generated/default/users/resource_registry.h"

#include <cstring>
#include <mutex>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/path_alias.h"
#include "generated/default/core/title_heap.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/users/quiet_resource_lookup.h"
#include "generated/default/users/title_lock.h"
#include "runtime/memory/guest_text.h"

namespace title {

namespace {

using namespace users_data;

constexpr uint32_t kKind7SearchLimit = 3;

// Finds run on any thread, the render thread among them while it holds the
// graphics lock; the registry lock is held while an entry's object loads,
// which may take the graphics lock. So finds take only this short lock, held
// for the scan and for every change of an entry's in-use state, and never
// while anything loads or is released: an entry is published only once its
// object is complete and withdrawn before its object goes.
std::mutex& EntryStateMutex() {
    static std::mutex mutex;
    return mutex;
}

void SetEntryFree(uint32_t index, uint8_t free) {
    std::lock_guard<std::mutex> hold(EntryStateMutex());
    *ResourceFreeByte(index) = free;
}
constexpr uint32_t kKind7ReplacementBytes = 7;  // six characters and the terminator

// A path in its normal form in `buffer` (kResourcePathSize bytes). A longer
// path is cut to 255 characters, as creation cuts the path it stores.
void NormalizeInto(Guest& g, GuestPtr<char> path, const StackBuffer& buffer) {
    std::string text = path ? tern::memory::ReadGuestString(path.address(), kResourcePathSize - 1) : "";
    tern::memory::WriteGuestString(buffer.address(), text, kResourcePathSize);
    NormalizePath(g, buffer.As<char>(), buffer.As<char>());
}

uint32_t FindResource(Guest& g, GuestPtr<char> path, uint32_t kind, bool needs_path, bool report_miss) {
    StackBuffer normal(g, kResourcePathSize);
    NormalizeInto(g, path, normal);
    const char* wanted = normal.As<char>().get();
    {
        std::lock_guard<std::mutex> hold(EntryStateMutex());
        for (uint32_t i = 0; i < kResourceEntryCount; ++i) {
            if (*ResourceFreeByte(i) != 0) continue;
            GuestPtr<ResourceEntry> entry = ResourceEntryAt(i);
            if (entry->kind != kind) continue;
            if (needs_path && entry->path_length == 0) continue;
            if (std::strncmp(entry->path, wanted, kResourcePathSize) == 0) return entry->object;
        }
    }
    if (report_miss) AssertMsg(g, QuietResourceLookup(g), kResourceMissingMessage, normal.address());
    return 0;
}

// Reports a path that the find of its kind already knows; the add goes on.
void ReportIfRegistered(Guest& g, uint32_t found, uint32_t message, GuestPtr<char> path) {
    AssertMsg(g, found == 0, message, path.address());
}

// Frees one in-use entry: the caller holds the registry lock.
void ReleaseEntry(Guest& g, uint32_t index) {
    SetEntryFree(index, 1);
    CallGuest(g, kReleaseResourceEntryEntry, ResourceEntryAt(index).address());
    Store32(kRegistryUsedCount, Load32(kRegistryUsedCount) - 1);
}

}  // namespace

uint32_t DeleteResourceObject(Guest& g, uint32_t object, uint32_t flags) {
    Store32(object, kResourceObjectVtable);
    if (flags & 1) FreeTracked(g, object);
    return object;
}
TITLE_FUNCTION(0x8210db98, DeleteResourceObject);

uint32_t DeleteRenderTargetObject(Guest& g, uint32_t object, uint32_t flags) {
    CallGuest(g, kDestroyRenderTargetEntry, object);
    if (flags & 1) FreeTracked(g, object);
    return object;
}
TITLE_FUNCTION(0x8210dbe0, DeleteRenderTargetObject);

void InitResourceRegistry(Guest& g, uint32_t heap_size) {
    uint32_t lock = CreateLock(g);
    Store32(kRegistryLock, lock);
    Lock(g, lock, 1);
    Store32(kRegistryUsedCount, 0);
    {
        std::lock_guard<std::mutex> hold(EntryStateMutex());
        std::memset(ResourceFreeByte(0).get(), 1, kResourceEntryCount);
    }
    CreateTitleHeap(g, heap_size);
    Unlock(g, lock);
}
TITLE_FUNCTION(0x8210dc30, InitResourceRegistry);

void ReleaseResourceObject(Guest& g, uint32_t object) {
    if (object == 0) return;
    // The search runs under the lock too: another thread's release or purge
    // could otherwise free the entry between the match and the release.
    uint32_t lock = ResourceRegistryLock();
    Lock(g, lock, 1);
    for (uint32_t i = 0; i < kResourceEntryCount; ++i) {
        if (*ResourceFreeByte(i) == 0 && ResourceEntryAt(i)->object == object) {
            ReleaseEntry(g, i);
            break;
        }
    }
    Unlock(g, lock);
}
TITLE_FUNCTION(0x8210dcb0, ReleaseResourceObject);

void PurgeResourceRegistry(Guest& g, uint32_t all) {
    uint32_t lock = ResourceRegistryLock();
    if (lock == 0) return;
    Lock(g, lock, 1);
    for (uint32_t i = 0; i < kResourceEntryCount; ++i) {
        if (*ResourceFreeByte(i) != 0) continue;
        if (uint8_t(all) != 0 || ResourceEntryAt(i)->keep == 0) ReleaseEntry(g, i);
    }
    if (uint8_t(all) == 1) {
        DestroyTitleHeap(g);
        Unlock(g, lock);
        DestroyLock(g, lock);
        Store32(kRegistryLock, 0);
    } else {
        Unlock(g, lock);
    }
}
TITLE_FUNCTION(0x8210dd60, PurgeResourceRegistry);

void MakeKind7ResourcePath(Guest& g, GuestPtr<char> source, GuestPtr<char> destination) {
    // Bounded to the 256-byte destination: a long source or a match near its
    // end is cut, never written past the buffer.
    std::string path = tern::memory::ReadGuestString(source.address(), kResourcePathSize - 1);
    std::string search = tern::memory::ReadGuestString(kKind7SearchText, kKind7SearchLimit);
    size_t at = path.find(search);
    Assert(g, at != std::string::npos);
    if (at != std::string::npos) {
        path.resize(at);
        path += tern::memory::ReadGuestString(kKind7Replacement, kKind7ReplacementBytes - 1);
        if (path.size() > kResourcePathSize - 1) path.resize(kResourcePathSize - 1);
    }
    tern::memory::WriteGuestString(destination.address(), path, kResourcePathSize);
}
TITLE_FUNCTION(0x8210de40, MakeKind7ResourcePath);

int32_t FindFreeResourceEntry(Guest& g) {
    for (uint32_t i = 0; i < kResourceEntryCount; ++i) {
        if (*ResourceFreeByte(i) != 0) return int32_t(i);
    }
    AssertMsg(g, 0, kRegistryFullMessage);
    return -1;
}
TITLE_FUNCTION(0x8210dec8, FindFreeResourceEntry);

bool CreateResourceEntry(Guest& g, GuestPtr<char> path, uint32_t kind, uint32_t keep, uint32_t tag,
                         uint32_t flags) {
    uint32_t lock = ResourceRegistryLock();
    if (lock == 0) return false;
    Lock(g, lock, 1);
    bool result = false;
    int32_t index = FindFreeResourceEntry(g);
    if (index >= 0) {
        GuestPtr<ResourceEntry> entry = ResourceEntryAt(uint32_t(index));
        uint32_t created = CallGuest<uint32_t>(g, kCreateResourceObjectEntry, entry.address(), path.address(),
                                               kind, uint32_t(uint8_t(keep)), flags, 0u);
        if (uint8_t(created) != 0) {
            entry->tag = uint8_t(tag);
            SetEntryFree(uint32_t(index), 0);
            Store32(kRegistryUsedCount, Load32(kRegistryUsedCount) + 1);
            result = true;
        }
    }
    Unlock(g, lock);
    return result;
}
TITLE_FUNCTION(0x8210df20, CreateResourceEntry);

uint32_t FindResourceKind7(Guest& g, GuestPtr<char> path) {
    StackBuffer mapped(g, kResourcePathSize);
    MakeKind7ResourcePath(g, path, mapped.As<char>());
    return FindResource(g, mapped.As<char>(), kResourceModel, false, true);
}
TITLE_FUNCTION(0x8210dff0, FindResourceKind7);

uint32_t FindResourceKind1(Guest& g, GuestPtr<char> path) {
    return FindResource(g, path, kResourceImage, true, false);
}
TITLE_FUNCTION(0x8210e0a8, FindResourceKind1);

uint32_t FindResourceKind4(Guest& g, GuestPtr<char> path) {
    return FindResource(g, path, kResourceSound, true, true);
}
TITLE_FUNCTION(0x8210e148, FindResourceKind4);

uint32_t FindResourceKind3(Guest& g, GuestPtr<char> path) {
    return FindResource(g, path, kResourceArchive, true, false);
}
TITLE_FUNCTION(0x8210e208, FindResourceKind3);

uint32_t FindResourceKind2(Guest& g, GuestPtr<char> path) {
    return FindResource(g, path, kResourceTextBatch, false, true);
}
TITLE_FUNCTION(0x8210e2a8, FindResourceKind2);

void AddResourceKind3(Guest& g, GuestPtr<char> path) {
    ReportIfRegistered(g, FindResourceKind3(g, path), kArchiveTwiceMessage, path);
    CreateResourceEntry(g, path, kResourceArchive, 1, 0, 2);
}
TITLE_FUNCTION(0x8210e358, AddResourceKind3);

void AddResourceKind7(Guest& g, GuestPtr<char> path, uint32_t keep, uint32_t tag, uint32_t flags) {
    ReportIfRegistered(g, FindResourceKind7(g, path), kResourceTwiceMessage, path);
    StackBuffer mapped(g, kResourcePathSize);
    MakeKind7ResourcePath(g, path, mapped.As<char>());
    CreateResourceEntry(g, mapped.As<char>(), kResourceModel, keep, tag, flags);
}
TITLE_FUNCTION(0x8210e3b8, AddResourceKind7);

void AddResourceKind1(Guest& g, GuestPtr<char> path, uint32_t keep, uint32_t tag, uint32_t flags) {
    ReportIfRegistered(g, FindResourceKind1(g, path), kResourceTwiceMessage, path);
    CreateResourceEntry(g, path, kResourceImage, keep, tag, flags);
}
TITLE_FUNCTION(0x8210e420, AddResourceKind1);

void AddResourceKind4(Guest& g, GuestPtr<char> path, uint32_t keep, uint32_t deferred, uint32_t tag,
                      uint32_t flags) {
    ReportIfRegistered(g, FindResourceKind4(g, path), kResourceTwiceMessage, path);
    uint32_t kind = uint8_t(deferred) != 0 ? kResourceSoundNoData : kResourceSound;
    CreateResourceEntry(g, path, kind, keep, tag, flags);
}
TITLE_FUNCTION(0x8210e480, AddResourceKind4);

bool AddResourceKind2(Guest& g, GuestPtr<char> path, uint32_t keep, uint32_t tag, uint32_t flags) {
    ReportIfRegistered(g, FindResourceKind2(g, path), kResourceTwiceMessage, path);
    // The companion image's path: wherever the path held '.', the companion
    // text is written over the rest. Built to its exact size.
    std::string companion = tern::memory::ReadGuestString(path.address());
    std::string suffix;
    {
        StackBuffer formatted(g, kResourcePathSize);
        crt::Snprintf(g, formatted.address(), kResourcePathSize, kCompanionFormat);
        suffix = tern::memory::ReadGuestString(formatted.address(), kResourcePathSize - 1);
    }
    const size_t length = companion.size();
    for (size_t i = 0; i < length; ++i) {
        if (i < companion.size() && companion[i] == '.') companion = companion.substr(0, i) + suffix;
    }
    uint32_t copy = AllocTracked(g, uint32_t(companion.size() + 1));
    if (copy == 0) return false;
    tern::memory::WriteGuestString(copy, companion, companion.size() + 1);
    bool result = false;
    if (CreateResourceEntry(g, path, kResourceTextBatch, keep, tag, flags) &&
        CreateResourceEntry(g, GuestPtr<char>(copy), kResourceImage, keep, tag, 4)) {
        uint32_t image = FindResourceKind1(g, GuestPtr<char>(copy));
        uint32_t batch = FindResourceKind2(g, path);
        CallGuest(g, kSetTextBatchTailWordEntry, batch, image);
        result = true;
    }
    FreeTracked(g, copy);
    return result;
}
TITLE_FUNCTION(0x8210e4f0, AddResourceKind2);

}  // namespace title
