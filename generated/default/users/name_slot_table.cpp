/*
 * Lists the files that match one search pattern as up to sixteen names in a guest-memory table,
 * and loads, saves and deletes files through the C run time. Calls by slot or by name first build
 * a path from a format, while calls by path use the caller's text. The listing is rebuilt from
 * disk inside most of these calls, so an index refers to the files found at that moment. One
 * global word holds the address of the constructed table, and a vtable laid down as title data
 * gives guest code the address of each method.
 */
#include "generated/default/users/name_slot_table.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/sdk/xapi/xapi_find.h"
#include "generated/default/title_data.h"
#include "generated/default/users/users_data.h"
#include "runtime/memory/guest_text.h"

namespace title {

namespace {

using namespace users_data;

// One word serves the whole title: the latest construction wins, and 0 means that no table is
// registered.
void SetInstance(uint32_t instance) { Store32(kNameSlotInstance, instance); }

// The path format applied to `name` into `buffer`; false when it would not fit
// (a cut path would name some other file).
bool BuildPath(Guest& g, const StackBuffer& buffer, GuestPtr<char> name) {
    return crt::Snprintf(g, buffer.address(), kNameSlotPathSize, kNameSlotPathFormat, name.address()) >= 0;
}

// Opens a slot path with the C run time's files; the path names its device.
uint32_t OpenPath(Guest& g, uint32_t path, uint32_t mode) {
    // Works on a copy, so the caller's text keeps its own separators. At most 255 characters are
    // read, which leaves room for the terminator in the 256-byte buffer.
    std::string text = tern::memory::ReadGuestString(path, kNameSlotPathSize - 1);
    std::replace(text.begin(), text.end(), '/', '\\');
    StackBuffer buffer(g, kNameSlotPathSize);
    tern::memory::WriteGuestString(buffer.address(), text, kNameSlotPathSize);
    return crt::Fopen(buffer.address(), mode);
}

// Reads the whole open file into a new block; closes it. False when the size
// cannot be measured or the read comes up short (nothing is handed out then).
bool ReadWhole(Guest& g, GuestPtr<NameSlotTable> self, uint32_t file, GuestPtr<be<uint32_t>> out_size,
               GuestPtr<be<uint32_t>> out_data) {
    // This also leaves the file position at the start, which the read below depends on.
    int32_t size = GetOpenFileSize(g, self, file);
    // An empty file needs no block: size 0 gives data 0 and still succeeds, with 0 in both
    // outputs. A size of -1, the C run time's failure value, gets no block either and fails the
    // test below.
    uint32_t data = size > 0 ? AllocTracked(g, uint32_t(size)) : 0;
    bool ok = size >= 0 &&
              (size == 0 || (data != 0 && crt::Fread(data, 1, uint32_t(size), file) == uint32_t(size)));
    // Closed before the outcome is looked at, so a caller that hands its file over here must not
    // close it again.
    crt::Fclose(file);
    if (!ok) {
        FreeTracked(g, data);
        return false;
    }
    *out_data = data;
    *out_size = uint32_t(size);
    // The caller now owns the block. It is exactly as long as the file, with no terminator added.
    return true;
}

// Writes the block and closes the file; false when either fails (a full disk
// must not pass for a saved file).
bool WriteWhole(uint32_t file, uint32_t data, uint32_t size) {
    // The element size is 1, so the result counts bytes: a block of 100 must give 100. A size of 0
    // skips the call.
    bool written = size == 0 || crt::Fwrite(data, 1, size, file) == size;
    // A statement of its own, so the file is closed even after a failed write. Closing flushes
    // buffered data and can fail although the write reported the full count.
    bool closed = crt::Fclose(file) == 0;
    return written && closed;
}

// The common end of both save methods. A file that does not open and one that is not fully written
// give the same result code.
uint32_t SaveAt(Guest& g, GuestPtr<NameSlotTable> self, uint32_t path, uint32_t data, uint32_t size) {
    uint32_t file = OpenPath(g, path, kNameSlotWriteMode);
    if (file == 0 || !WriteWhole(file, data, size)) {
        AssertMsgValue(g, 0, kSaveNotOpenedMessage, path);
        return kNameSlotFileNotOpened;
    }
    // Lists again so that the slots and the count include the file just written.
    EnumerateNameSlots(g, self);
    return kNameSlotOk;
}

// An empty routine of the lock block fills the slots the base class leaves unused.
constexpr uint32_t kEmptyRoutine = 0x8210fc04;
using data_origin::C;
// Entry n lies at the vtable address plus 4 * n and holds the guest address under which the method
// is registered below: entry 1 is 0x8210f750, GetNameSlotCount. An address changed in one place
// must change in the other.
constexpr TitleDatum kNameSlotVtableData[] = {
    DatumU32("users: name slot vtable 0", kNameSlotVtable + 0, 0x8210f6f8, C),
    DatumU32("users: name slot vtable 1", kNameSlotVtable + 4, 0x8210f750, C),
    DatumU32("users: name slot vtable 2", kNameSlotVtable + 8, 0x8210f780, C),
    DatumU32("users: name slot vtable 3", kNameSlotVtable + 12, 0x8210f478, C),
    DatumU32("users: name slot vtable 4", kNameSlotVtable + 16, 0x8210f888, C),
    DatumU32("users: name slot vtable 5", kNameSlotVtable + 20, 0x8210f938, C),
    DatumU32("users: name slot vtable 6", kNameSlotVtable + 24, 0x8210f9e8, C),
    DatumU32("users: name slot vtable 7", kNameSlotVtable + 28, 0x8210fa70, C),
    DatumU32("users: name slot vtable 8", kNameSlotVtable + 32, kEmptyRoutine, C),
    DatumU32("users: name slot vtable 9", kNameSlotVtable + 36, kEmptyRoutine, C),
    DatumU32("users: name slot vtable 10", kNameSlotVtable + 40, kEmptyRoutine, C),
    DatumU32("users: name slot vtable 11", kNameSlotVtable + 44, kEmptyRoutine, C),
    DatumU32("users: name slot vtable 12", kNameSlotVtable + 48, kEmptyRoutine, C),
    DatumU32("users: name slot vtable 13", kNameSlotVtable + 52, kEmptyRoutine, C),
    DatumU32("users: name slot vtable 14", kNameSlotVtable + 56, kEmptyRoutine, C),
    DatumU32("users: name slot vtable 15", kNameSlotVtable + 60, kEmptyRoutine, C),
    DatumU32("users: name slot vtable 16", kNameSlotVtable + 64, kEmptyRoutine, C),
};
TITLE_DATA_TABLE(kNameSlotVtableData);

}  // namespace

GuestPtr<NameSlotTable> ConstructNameSlotTable(Guest&, GuestPtr<NameSlotTable> self) {
    self->vtable = kNameSlotVtable;
    SetInstance(self.address());
    self->count = 0;
    // One zero byte makes each slot an empty text; the other 41 bytes are left as they were. The
    // disk is not searched yet.
    for (uint32_t i = 0; i < kNameSlotCount; ++i) self->slots[i][0] = 0;
    return self;
}
TITLE_FUNCTION(0x8210f3d8, ConstructNameSlotTable);

// Puts the base vtable back, so a derived object runs base methods from here on. The memory itself
// stays allocated; DeleteNameSlotTable can free it.
void DestructNameSlotTable(Guest&, GuestPtr<NameSlotTable> self) {
    self->vtable = kNameSlotVtable;
    SetInstance(0);
}
TITLE_FUNCTION(0x8210f410, DestructNameSlotTable);

uint32_t GetNameSlotTable(Guest& g) {
    uint32_t instance = Load32(kNameSlotInstance);
    AssertMsgValue(g, instance, kNoNameSlotTableMessage);
    return instance;
}
TITLE_FUNCTION(0x8210f430, GetNameSlotTable);

// Answers 0 and returns 1 without looking at the table. A null `out` is allowed.
uint32_t QueryNameSlotDefault(Guest&, GuestPtr<NameSlotTable>, uint32_t, GuestPtr<be<uint32_t>> out) {
    if (out) *out = 0;
    return 1;
}
TITLE_FUNCTION(0x8210f478, QueryNameSlotDefault);

void EnumerateNameSlots(Guest& g, GuestPtr<NameSlotTable> self) {
    // Reset before the search, so a search that finds nothing leaves an empty listing. Old texts
    // stay in the slots; only those below the count are valid.
    self->count = 0;
    StackBuffer data(g, sizeof(xapi::FindData));
    uint32_t search = xapi::FindFirstFile(kNameSlotPattern, data.address());
    if (search == xapi::kInvalidHandleValue) return;
    do {
        // More files than slots are not listed, and a longer name is cut to fit its slot.
        int32_t count = self->count;
        // Tested before the write: with 16 slots filled, the next file ends the loop, and the
        // search is still closed below.
        if (uint32_t(count) >= kNameSlotCount) break;
        std::string name = tern::memory::ReadGuestString(data.address() + offsetof(xapi::FindData, name),
                                                         xapi::kFindNameSize - 1);
        // Cuts at the first dot, so `a.b.c` is listed as `a`; a name without a dot is kept whole.
        name = name.substr(0, name.find('.'));
        tern::memory::WriteGuestString(
            self.address() + offsetof(NameSlotTable, slots) + kNameSlotSize * count, name, kNameSlotSize);
        self->count = count + 1;
    } while (xapi::FindNextFile(search, data.address()));
    xapi::FindClose(search);
}
TITLE_FUNCTION(0x8210f490, EnumerateNameSlots);

// Measures by seeking to the end and then rewinds, so the caller's earlier position is lost.
int32_t GetOpenFileSize(Guest&, GuestPtr<NameSlotTable>, uint32_t file) {
    crt::Fseek(file, 0, crt::kSeekEnd);
    int32_t size = crt::Ftell(file);
    crt::Fseek(file, 0, crt::kSeekSet);
    return size;
}
TITLE_FUNCTION(0x8210f5c0, GetOpenFileSize);

void SetBoundedName(Guest& g, GuestPtr<BoundedName> dst, GuestPtr<char> text, int32_t max) {
    if (!text || *text == 0 || max == 0) {
        dst->text[0] = 0;
        dst->length = 0;
        return;
    }
    int32_t length = int32_t(std::strlen(text.get()));
    // A limit of 10 cuts a text of 25 characters to 10, while a negative limit keeps the full
    // length for the size check below.
    if (max >= 0 && max < length) length = max;
    // The last byte is kept for the terminator: a length of 70 is reported and becomes 63.
    if (length >= int32_t(kBoundedNameSize)) {
        AssertMsg(g, 0, kNameTooLongMessage);
        length = kBoundedNameSize - 1;
    }
    std::memcpy(dst->text, text.get(), size_t(length));
    dst->text[length] = 0;
    dst->length = length;
}
TITLE_FUNCTION(0x8210f620, SetBoundedName);

// Bit 0 of the flags selects whether the memory is freed as well. When it is, the returned address
// is only a value and must not be read through.
uint32_t DeleteNameSlotTable(Guest& g, GuestPtr<NameSlotTable> self, uint32_t flags) {
    self->vtable = kNameSlotVtable;
    SetInstance(0);
    if (flags & 1) FreeTracked(g, self.address());
    return self.address();
}
TITLE_FUNCTION(0x8210f6f8, DeleteNameSlotTable);

int32_t GetNameSlotCount(Guest& g, GuestPtr<NameSlotTable> self, uint32_t) {
    EnumerateNameSlots(g, self);
    return self->count;
}
TITLE_FUNCTION(0x8210f750, GetNameSlotCount);

uint32_t LoadNameSlot(Guest& g, GuestPtr<NameSlotTable> self, uint32_t, int32_t index,
                      GuestPtr<be<uint32_t>> out_size, GuestPtr<be<uint32_t>> out_data,
                      GuestPtr<BoundedName> out_name) {
    // Listed first so that the index is checked against the files present now. An index kept from
    // an earlier listing may mean another file.
    EnumerateNameSlots(g, self);
    if (index < 0 || index >= self->count) {
        AssertMsgValue(g, 0, kSlotOutOfRangeMessage, index);
        return kNameSlotIndexOutOfRange;
    }
    auto slot =
        GuestPtr<char>(self.address() + offsetof(NameSlotTable, slots) + kNameSlotSize * uint32_t(index));
    StackBuffer path(g, kNameSlotPathSize);
    bool built = BuildPath(g, path, slot);
    // Filled before the file is opened, so the name is set even when the load then fails.
    if (out_name) SetBoundedName(g, out_name, slot, -1);
    // A path that did not fit is never opened and ends in the same result as a missing file.
    uint32_t file = built ? OpenPath(g, path.address(), kNameSlotReadMode) : 0;
    if (file == 0 || !ReadWhole(g, self, file, out_size, out_data)) {
        AssertMsgValue(g, 0, kSlotNotOpenedMessage, path.address());
        return kNameSlotLoadNotOpened;
    }
    return kNameSlotOk;
}
TITLE_FUNCTION(0x8210f780, LoadNameSlot);

// Neither refreshes the listing nor reports a failure; the result code alone tells the caller, and
// both outputs then keep their old values.
uint32_t LoadNamedFile(Guest& g, GuestPtr<NameSlotTable> self, uint32_t, GuestPtr<char> name,
                       GuestPtr<be<uint32_t>> out_size, GuestPtr<be<uint32_t>> out_data) {
    StackBuffer path(g, kNameSlotPathSize);
    if (!BuildPath(g, path, name)) return kNameSlotFileNotOpened;
    uint32_t file = OpenPath(g, path.address(), kNameSlotReadMode);
    if (file == 0 || !ReadWhole(g, self, file, out_size, out_data)) return kNameSlotFileNotOpened;
    return kNameSlotOk;
}
TITLE_FUNCTION(0x8210f888, LoadNamedFile);

uint32_t SaveNamedFile(Guest& g, GuestPtr<NameSlotTable> self, uint32_t, GuestPtr<char> name, uint32_t data,
                       uint32_t size) {
    EnumerateNameSlots(g, self);
    StackBuffer path(g, kNameSlotPathSize);
    if (!BuildPath(g, path, name)) {
        AssertMsgValue(g, 0, kSaveNotOpenedMessage, path.address());
        return kNameSlotFileNotOpened;
    }
    // The result is not needed: the folder may already exist, and if it is really missing the open
    // in SaveAt fails.
    xapi::CreateDirectory(kNameSlotFolder, 0);
    return SaveAt(g, self, path.address(), data, size);
}
TITLE_FUNCTION(0x8210f938, SaveNamedFile);

// Uses the path as given and creates no folder, so the folder must exist beforehand.
uint32_t SaveFileAtPath(Guest& g, GuestPtr<NameSlotTable> self, uint32_t, GuestPtr<char> path, uint32_t data,
                        uint32_t size) {
    EnumerateNameSlots(g, self);
    return SaveAt(g, self, path.address(), data, size);
}
TITLE_FUNCTION(0x8210f9e8, SaveFileAtPath);

uint32_t DeleteFileAtPath(Guest& g, GuestPtr<NameSlotTable> self, uint32_t, GuestPtr<char> path) {
    EnumerateNameSlots(g, self);
    crt::Remove(path.address());
    // Drops the deleted file from the listing, which can move later names to lower indices.
    EnumerateNameSlots(g, self);
    return kNameSlotOk;
}
TITLE_FUNCTION(0x8210fa70, DeleteFileAtPath);

}  // namespace title
