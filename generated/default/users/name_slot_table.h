#pragma once
// The name-slot table: a file store that lists up to sixteen saved files of one
// folder as name slots and loads, writes and deletes files by slot, by name or
// by path. The save-game manager derives from it. While an instance lives, its
// address is registered so that other subsystems reach it.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kNameSlotCount = 16;
constexpr uint32_t kNameSlotSize = 42;  // at most 41 characters and the terminator
constexpr uint32_t kBoundedNameSize = 64;
constexpr uint32_t kNameSlotPathSize = 256;

struct NameSlotTable {
    be<uint32_t> vtable;
    char slots[kNameSlotCount][kNameSlotSize];
    be<int32_t> count;  // slots filled by the last enumeration
};
static_assert(sizeof(NameSlotTable) == 680);
static_assert(offsetof(NameSlotTable, slots) == 4);
static_assert(offsetof(NameSlotTable, count) == 676);

struct BoundedName {
    char text[kBoundedNameSize];
    be<int32_t> length;
};
static_assert(sizeof(BoundedName) == 68);

// Results of the file methods.
constexpr uint32_t kNameSlotOk = 0;
constexpr uint32_t kNameSlotFileNotOpened = 1;
constexpr uint32_t kNameSlotLoadNotOpened = 7;
constexpr uint32_t kNameSlotIndexOutOfRange = 9;

// Virtual slots of the base table (the others do nothing).
enum NameSlotMethod : uint32_t {
    kNameSlotDelete = 0,
    kNameSlotGetCount = 1,
    kNameSlotLoadSlot = 2,
    kNameSlotQueryDefault = 3,
    kNameSlotLoadNamed = 4,
    kNameSlotSaveNamed = 5,
    kNameSlotSaveAtPath = 6,
    kNameSlotDeleteAtPath = 7,
    kNameSlotPoll = 15,
};

GuestPtr<NameSlotTable> ConstructNameSlotTable(Guest& g, GuestPtr<NameSlotTable> self);
void DestructNameSlotTable(Guest& g, GuestPtr<NameSlotTable> self);
// The live instance, or 0 (reported).
uint32_t GetNameSlotTable(Guest& g);
void EnumerateNameSlots(Guest& g, GuestPtr<NameSlotTable> self);
int32_t GetOpenFileSize(Guest& g, GuestPtr<NameSlotTable> self, uint32_t file);
// max: negative for no limit, 0 for an empty name.
void SetBoundedName(Guest& g, GuestPtr<BoundedName> dst, GuestPtr<char> text, int32_t max);

// The base versions of the virtual methods; `user` is not read.
uint32_t DeleteNameSlotTable(Guest& g, GuestPtr<NameSlotTable> self, uint32_t flags);
uint32_t QueryNameSlotDefault(Guest& g, GuestPtr<NameSlotTable> self, uint32_t user,
                              GuestPtr<be<uint32_t>> out);
int32_t GetNameSlotCount(Guest& g, GuestPtr<NameSlotTable> self, uint32_t user);
uint32_t LoadNameSlot(Guest& g, GuestPtr<NameSlotTable> self, uint32_t user, int32_t index,
                      GuestPtr<be<uint32_t>> out_size, GuestPtr<be<uint32_t>> out_data,
                      GuestPtr<BoundedName> out_name);
uint32_t LoadNamedFile(Guest& g, GuestPtr<NameSlotTable> self, uint32_t user, GuestPtr<char> name,
                       GuestPtr<be<uint32_t>> out_size, GuestPtr<be<uint32_t>> out_data);
uint32_t SaveNamedFile(Guest& g, GuestPtr<NameSlotTable> self, uint32_t user, GuestPtr<char> name,
                       uint32_t data, uint32_t size);
uint32_t SaveFileAtPath(Guest& g, GuestPtr<NameSlotTable> self, uint32_t user, GuestPtr<char> path,
                        uint32_t data, uint32_t size);
uint32_t DeleteFileAtPath(Guest& g, GuestPtr<NameSlotTable> self, uint32_t user, GuestPtr<char> path);

}  // namespace title
