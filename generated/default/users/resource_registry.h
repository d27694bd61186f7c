#pragma once
// The resource registry: one static table of 2048 entries, each holding an
// object loaded from a named file, keyed by kind and normalised path. Creation,
// release and purge run under the registry's title lock; finds, which any
// thread may make (the render thread in a frame among them), take only a short
// lock of the entries' in-use state, so they never wait for a load.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/users/users_data.h"

namespace title {

constexpr uint32_t kResourceEntryCount = 2048;
constexpr uint32_t kResourcePathSize = 256;  // characters, terminator included
constexpr uint32_t kResourceHeapSize = 0x8700000;

enum ResourceKind : uint32_t {
    kResourceImage = 1,        // RenderTarget
    kResourceTextBatch = 2,    // TextBatch
    kResourceArchive = 3,      // ArchiveResource (no file loaded)
    kResourceSound = 4,        // SoundResource
    kResourceSoundNoData = 5,  // asked for at creation only; stored as 4
    kResourceModel = 7,        // ModelResource
};

// Load flags of the add calls, stored in the object.
constexpr uint32_t kResourceKeepFileData = 1;

struct ResourceEntry {
    uint8_t tag;   // given by the add call; never tested here
    uint8_t keep;  // nonzero: kept through a partial purge
    uint8_t reserved0[2];
    be<uint32_t> data_size;
    be<uint32_t> data;  // title heap block, 0 when none
    be<uint32_t> kind;
    uint8_t data_owned;  // nonzero: the data block goes back to the title heap on release
    uint8_t reserved1[3];
    char path[kResourcePathSize];  // normalised
    be<uint32_t> path_length;
    be<uint32_t> object;  // ResourceObject, 0 when none
};
static_assert(sizeof(ResourceEntry) == 284);
static_assert(offsetof(ResourceEntry, keep) == 1);
static_assert(offsetof(ResourceEntry, data_size) == 4);
static_assert(offsetof(ResourceEntry, data) == 8);
static_assert(offsetof(ResourceEntry, kind) == 12);
static_assert(offsetof(ResourceEntry, data_owned) == 16);
static_assert(offsetof(ResourceEntry, path) == 20);
static_assert(offsetof(ResourceEntry, path_length) == 276);
static_assert(offsetof(ResourceEntry, object) == 280);

// The base of every object the registry holds. Virtual slots: 1 the deleting
// destructor (this, flags), 2 Load (this, path, data, size, heap) -> bool.
struct ResourceObject {
    be<uint32_t> vtable;
    be<uint32_t> word4;
    be<uint32_t> word8;
    char name[kResourcePathSize];
    be<uint32_t> flags;
};
static_assert(sizeof(ResourceObject) == 272);
static_assert(offsetof(ResourceObject, name) == 12);
static_assert(offsetof(ResourceObject, flags) == 268);

constexpr uint32_t kResourceObjectVtable = 0x82014984;
constexpr uint32_t kRenderTargetVtable = 0x82014990;
constexpr uint32_t kResourceObjectDeleteSlot = 1;
constexpr uint32_t kResourceObjectLoadSlot = 2;

// Where the resource-object functions of the core live: the registry reaches
// them at these entries.
constexpr uint32_t kCreateResourceObjectEntry = 0x8215a918;
constexpr uint32_t kReleaseResourceEntryEntry = 0x8215acb8;
constexpr uint32_t kGetResourceEntryObjectEntry = 0x8215a7b0;
constexpr uint32_t kDestroyRenderTargetEntry = 0x8215b268;
// The graphics layer's store of a text batch's companion image.
constexpr uint32_t kSetTextBatchTailWordEntry = 0x8211f680;

inline GuestPtr<ResourceEntry> ResourceEntryAt(uint32_t index) {
    return GuestPtr<ResourceEntry>(users_data::kRegistryEntries + uint32_t(sizeof(ResourceEntry)) * index);
}
inline GuestPtr<uint8_t> ResourceFreeByte(uint32_t index) {
    return GuestPtr<uint8_t>(users_data::kRegistryFreeBytes + index);
}
inline uint32_t ResourceUsedCount() { return Load32(users_data::kRegistryUsedCount); }
inline uint32_t ResourceRegistryLock() { return Load32(users_data::kRegistryLock); }

void InitResourceRegistry(Guest& g, uint32_t heap_size);
bool CreateResourceEntry(Guest& g, GuestPtr<char> path, uint32_t kind, uint32_t keep, uint32_t tag,
                         uint32_t flags);
int32_t FindFreeResourceEntry(Guest& g);
void MakeKind7ResourcePath(Guest& g, GuestPtr<char> source, GuestPtr<char> destination);

// Each gives the object registered under the kind and path, or 0.
uint32_t FindResourceKind1(Guest& g, GuestPtr<char> path);
uint32_t FindResourceKind2(Guest& g, GuestPtr<char> path);
uint32_t FindResourceKind3(Guest& g, GuestPtr<char> path);
uint32_t FindResourceKind4(Guest& g, GuestPtr<char> path);
uint32_t FindResourceKind7(Guest& g, GuestPtr<char> path);

void AddResourceKind1(Guest& g, GuestPtr<char> path, uint32_t keep, uint32_t tag, uint32_t flags);
bool AddResourceKind2(Guest& g, GuestPtr<char> path, uint32_t keep, uint32_t tag, uint32_t flags);
void AddResourceKind3(Guest& g, GuestPtr<char> path);
void AddResourceKind4(Guest& g, GuestPtr<char> path, uint32_t keep, uint32_t deferred, uint32_t tag,
                      uint32_t flags);
void AddResourceKind7(Guest& g, GuestPtr<char> path, uint32_t keep, uint32_t tag, uint32_t flags);

void ReleaseResourceObject(Guest& g, uint32_t object);
// all nonzero releases every entry; exactly 1 also tears the registry down.
void PurgeResourceRegistry(Guest& g, uint32_t all);

// The two deleting destructors reached through virtual tables.
uint32_t DeleteResourceObject(Guest& g, uint32_t object, uint32_t flags);
uint32_t DeleteRenderTargetObject(Guest& g, uint32_t object, uint32_t flags);

}  // namespace title
