/*
 * Builds and tears down the object behind a registry entry. CreateResourceObject loads the file
 * where the kind needs it, records kind, normalized path and data in the entry, has NewObject make
 * the object, then calls that object's own load operation through its class table. The current
 * title heap is read once at the start and handed to both the file load and that operation. The
 * entry's data_owned byte goes with its data pointer and tells how the data is given back.
 * ReleaseResourceEntry undoes the work, and the archive kind's class table stands at the end.
 */
#include "generated/default/core/resource.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/core_data.h"
#include "generated/default/core/file_load.h"
#include "generated/default/core/path_alias.h"
#include "generated/default/core/resource_data.h"
#include "generated/default/core/title_heap.h"
#include "generated/default/core/zip_archive.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/title_data.h"
#include "generated/default/users/users_data.h"
#include "runtime/logging/damaged_file.h"

namespace title {
namespace {

// The entry's path and path_length are used here as one FixedName, so AssignFixedName can fill
// both; the two layouts must stay in step.
GuestPtr<FixedName> EntryName(GuestPtr<ResourceEntry> entry) {
    return GuestPtr<FixedName>(entry.address() + offsetof(ResourceEntry, path));
}

// Gives file data back to where the entry's heap-data byte says it came from.
void FreeEntryData(Guest& g, GuestPtr<ResourceEntry> entry) {
    if (!entry->data) return;
    if (entry->data_owned) {
        FreeToTitleHeap(g, entry->data);
    } else {
        FreeTracked(g, entry->data);
    }
    // With the pointer cleared, a later ReleaseResourceEntry finds no data and does not free it a
    // second time.
    entry->data = 0u;
}

// Images and archives are zeroed and given their class table here, while the other kinds run a
// guest constructor on the raw memory. A failed allocation or an unknown kind gives 0, which the
// caller must check.
uint32_t NewObject(Guest& g, int32_t kind) {
    switch (kind) {
        case kKindImage: {
            uint32_t object = AllocTracked(g, kRenderTargetSize);
            if (!object) return 0;
            std::memset(GuestToHost(object), 0, kRenderTargetSize);
            GuestPtr<RenderTarget> image(object);
            image->vtable = kRenderTargetVtable;
            // The image takes the counter's present value and the counter moves on: at 7, the
            // image gets serial 7 and the counter becomes 8.
            const uint32_t serial = Load32(gfx_data::kTextureSerialCounter);
            image->serial = serial;
            Store32(gfx_data::kTextureSerialCounter, serial + 1);
            return object;
        }
        case kKindTextBatch:
            if (uint32_t object = AllocTracked(g, kTextBatchSize)) {
                return CallGuest<uint32_t>(g, kConstructTextBatch, object);
            }
            return 0;
        case kKindArchive: {
            uint32_t object = AllocTracked(g, kArchiveResourceSize);
            if (!object) return 0;
            std::memset(GuestToHost(object), 0, kArchiveResourceSize);
            Store32(object, kArchiveResourceVtable);
            return object;
        }
        case kKindSound:
            if (uint32_t object = AllocTracked(g, kSoundResourceSize)) {
                return CallGuest<uint32_t>(g, kConstructSoundResource, object);
            }
            return 0;
        case kKindModel:
            if (uint32_t object = AllocTracked(g, kModelResourceSize)) {
                return CallGuest<uint32_t>(g, kConstructModelResource, object);
            }
            return 0;
        default:
            AssertMsg(g, 0, resource_data::kBadKindMessage);
            return 0;
    }
}

}  // namespace

void AssignFixedName(Guest& g, GuestPtr<FixedName> name, GuestPtr<char> text, int32_t max_length) {
    if (!text || text[0] == 0 || max_length == 0) {
        name->text[0] = 0;
        name->length = 0u;
        return;
    }
    // Never look further into the text than the longest name the limit allows.
    uint32_t length = uint32_t(strnlen(text.get(), sizeof(FixedName::text)));
    // A negative limit means no limit. This cut comes before the length check, so a text of 300
    // characters with a limit of 10 is shortened without a report, while with -1 it is reported
    // and cut to 255.
    if (max_length > 0 && uint32_t(max_length) < length) length = uint32_t(max_length);
    if (length >= sizeof(FixedName::text)) {
        AssertMsgValue(g, 0, users_data::kNameTooLongMessage, text);
        length = sizeof(FixedName::text) - 1;
    }
    std::memmove(name->text, text.get(), length);
    name->text[length] = 0;
    name->length = length;
}
TITLE_FUNCTION_SYNTHETIC(AssignFixedName);

uint32_t CreateResourceObject(Guest& g, GuestPtr<ResourceEntry> entry, GuestPtr<char> path, int32_t kind,
                              uint32_t persistent, uint32_t flags, uint32_t from_top) {
    const uint32_t heap = Load32(core_data::kCurrentTitleHeap);
    // The heap-data byte tells the release where the data goes back to. Archive
    // reads write it themselves; a disk read allocates from the heap exactly
    // when there is one, so the byte starts out saying so.
    entry->data_owned = heap != 0 ? 1 : 0;
    uint32_t size = 0, data = 0;
    // Archives and the sound kind without a file skip the load, so their size and data start out
    // as 0.
    if (kind != kKindArchive && kind != kKindSoundNoFile) {
        StackBuffer out(g, 8);
        auto out_size = out.As<be<uint32_t>>();
        auto out_data = out.As<be<uint32_t>>() + 1;
        const int32_t loaded =
            LoadFile(g, path, out_size, out_data, 0, GuestPtr<TitleHeap>(heap),
                     GuestPtr<uint8_t>(entry.address() + offsetof(ResourceEntry, data_owned)), 1, from_top);
        // Leaving here keeps the entry's earlier kind, path, object and data pointer; this
        // function has itself changed only data_owned by then.
        if (loaded != kLoadOk) return 0;
        size = *out_size;
        data = *out_data;
    } else {
        entry->data_owned = 1;
    }
    DebugPrintf(g, resource_data::kCreateTraceFormat, path);
    // This must follow the load test above, which tells the two sound kinds apart. From here on
    // kind 5 is an ordinary sound, kind 4, and is stored as such.
    if (kind == kKindSoundNoFile) kind = kKindSound;
    entry->keep = uint8_t(persistent);
    entry->kind = uint32_t(kind);

    {
        // The normal form goes through a buffer that holds any path the file
        // loader accepts; the name keeps at most 255 characters of it.
        StackBuffer normal(g, kPathBufferSize);
        if (path) std::memcpy(normal.As<char>().get(), path.get(), strnlen(path.get(), kPathBufferSize - 1));
        NormalizePath(g, normal.As<char>(), normal.As<char>());
        AssignFixedName(g, EntryName(entry), normal.As<char>(), -1);
    }
    entry->object = 0u;
    entry->data_size = size;
    entry->data = data;

    const uint32_t object = NewObject(g, kind);
    if (!object) {
        // Nothing will ever own the loaded data: give it back now.
        FreeEntryData(g, entry);
        return 0;
    }
    entry->object = object;
    GuestPtr<ResourceObject> base(object);
    // The copy has a fixed size and may stop in the middle of a long path, so the last byte is
    // then set to zero to end the name.
    std::memcpy(base->name, entry->path, sizeof(base->name));
    base->name[sizeof(base->name) - 1] = 0;
    base->flags = flags;

    // Only the low byte of the result counts as success. The operation gets the normalized path
    // from the entry, not the caller's spelling.
    const uint8_t loaded = uint8_t(CallVirtual<uint32_t>(
        g, object, kResourceObjectLoadSlot, GuestPtr<char>(entry.address() + offsetof(ResourceEntry, path)),
        uint32_t(entry->data), uint32_t(entry->data_size), heap));
    // The object is deleted but the entry keeps its path and kind. Control then goes on to the
    // data release below, so a refused file does not skip it, and the function returns 0.
    if (!loaded) {
        CallVirtual<uint32_t>(g, object, kResourceObjectDeleteSlot, 1u);
        entry->object = 0u;
        // Its reader may have said why; if not, the file is at least named.
        tern::NameDamagedFile("title", GuestPtr<char>(entry.address() + offsetof(ResourceEntry, path)).get(),
                              "refused by its reader; the resource is not made");
    }
    // Unless the flags ask to keep it, heap data goes back once the load operation has run, so an
    // object that still needs the bytes later must be created with kKeepFileData. The size stays
    // in the entry.
    if ((flags & kKeepFileData) == 0 && entry->data_owned) {
        if (entry->data) {
            FreeToTitleHeap(g, entry->data);
            entry->data = 0u;
        }
    } else if (kind == kKindImage || kind == kKindArchive || kind == kKindSound) {
        // Kept data is reported for these kinds only; text batches and models keep theirs
        // silently.
        AssertMsgValue(g, 0, resource_data::kFileDataKeptMessage);
    }
    return loaded;
}
TITLE_FUNCTION(0x8215a918, CreateResourceObject);

// Frees nothing, so data and object must be released or handed on first. The data_owned byte is
// left alone, as CreateResourceObject sets it anew.
void ClearResourceEntry(Guest&, GuestPtr<ResourceEntry> entry) {
    entry->keep = 0;
    entry->data_size = 0u;
    entry->data = 0u;
    entry->kind = 0u;
    entry->path[0] = 0;
    entry->path_length = 0u;
    entry->object = 0u;
    entry->tag = 0;
}
TITLE_FUNCTION(0x8215ad40, ClearResourceEntry);

// Data and object are both optional, and clearing comes last because it wipes the pointers used
// here. An entry already cleared passes through without freeing anything.
void ReleaseResourceEntry(Guest& g, GuestPtr<ResourceEntry> entry) {
    if (entry->data && entry->data_owned) FreeToTitleHeap(g, entry->data);
    if (entry->object) CallVirtual<uint32_t>(g, entry->object, kResourceObjectDeleteSlot, 1u);
    ClearResourceEntry(g, entry);
}
TITLE_FUNCTION(0x8215acb8, ReleaseResourceEntry);

uint32_t GetResourceEntryObject(Guest&, GuestPtr<ResourceEntry> entry) { return entry->object; }
TITLE_FUNCTION(0x8215a7b0, GetResourceEntryObject);

// The archive is released while the object is still an archive resource, and only then does the
// base class table take over. Bit 0 of the flags also frees the memory; the deletes above pass 1,
// so the returned address must not be used after them.
uint32_t DestroyArchiveResource(Guest& g, uint32_t object, uint32_t flags) {
    ReleaseMountedArchive(g, object);
    Store32(object, kResourceObjectVtable);
    if (flags & 1) FreeTracked(g, object);
    return object;
}
TITLE_FUNCTION_SYNTHETIC(DestroyArchiveResource);

// The archive resource's load operation mounts the archive its name gives.
TITLE_FUNCTION_SYNTHETIC(MountZipArchive);

namespace {
// Slots are 4 bytes apart. NewObject stores this table's address in each archive, and the delete
// and load entries lead guest virtual calls to the functions given here. Slot 0 holds 0, so it
// must not be called.
const TitleDatum kArchiveResourceClass[] = {
    DatumU32("ArchiveResource vtable: slot 0", kArchiveResourceVtable, 0, DataOrigin::Chosen),
    DatumU32("ArchiveResource vtable: delete", kArchiveResourceVtable + 4,
             GuestAddressOf<&DestroyArchiveResource>(), DataOrigin::Chosen),
    DatumU32("ArchiveResource vtable: load", kArchiveResourceVtable + 8, GuestAddressOf<&MountZipArchive>(),
             DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kArchiveResourceClass);
}  // namespace

}  // namespace title
