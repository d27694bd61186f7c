/*
 * Builds, fills and releases the store that lists which live memory belongs to a match snapshot.
 * The order is fixed: construct, register blocks directly or through RegisterRecordFields, then
 * call AllocateSnapshotFrames, which closes registration because frame sizes depend on the final
 * total. Each block gets the next free offset in the image, so registration order decides the
 * layout. Failed allocations leave null fields that later calls test, so the match goes on without
 * the feature concerned.
 */
#include "generated/default/snapshots/snapshot_store.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/snapshots/snapshot_host_state.h"
#include "generated/default/snapshots/snapshots_data.h"
#include "runtime/logging/logging.h"

namespace title {
namespace {

using namespace snapshots_data;
using snapshot_detail::HostState;

constexpr uint32_t kEntryTableBytes = kSnapshotEntryCapacity * sizeof(SnapshotBlockEntry);
constexpr uint32_t kInputFrameBytes = kSnapshotFrameCapacity * kMatchInputFrameSize;
constexpr uint32_t kFrameWordBytes = kSnapshotFrameCapacity * 4;

bool KeepsVerificationFrames(int32_t mode) { return mode == 2 || mode == 3; }

}  // namespace

GuestPtr<MatchSnapshotStore> ConstructMatchSnapshotStore(Guest& g, GuestPtr<MatchSnapshotStore> store,
                                                         int32_t mode) {
    std::memset(store.get(), 0, sizeof(MatchSnapshotStore));
    store->mode = mode;
    // Host state is keyed by address, so a store built where an earlier one lay would otherwise
    // inherit its plan, saved buffers and closed registration.
    snapshot_detail::ForgetHostState(store);
    HostState(store);

    // A block of zeros is a table of entries whose labels are all null.
    if (uint32_t table = AllocTracked(g, kEntryTableBytes)) {
        std::memset(GuestToHost(table), 0, kEntryTableBytes);
        store->entries = table;
    } else {
        TERN_LOG_WARN("match", "Snapshot store has no block table: no match state can be saved or restored");
    }
    // The storage is requested in every mode, but its absence is only worth a warning when the
    // mode is not 0, as mode 0 records and replays nothing.
    if (uint32_t frames = AllocTracked(g, kInputFrameBytes)) {
        std::memset(GuestToHost(frames), 0, kInputFrameBytes);
        store->input_frames = frames;
    } else if (mode != 0) {
        TERN_LOG_WARN("match", "Snapshot store has no input frame storage: no frame is recorded or replayed");
    }
    return store;
}
TITLE_FUNCTION(0x8209ec78, ConstructMatchSnapshotStore);

void RegisterSnapshotBlock(Guest& g, GuestPtr<MatchSnapshotStore> store, uint32_t address, uint32_t size,
                           GuestPtr<char> label) {
    const int32_t count = store->entry_count;
    if (HostState(store).registration_closed) {
        // The frames and the match's snapshot buffers are sized already; a
        // larger image would run past every one of them.
        ++HostState(store).diagnostics.dropped_blocks;
        TERN_LOG_WARN("match",
                      "Snapshot block at {:08x} ({} bytes) not registered: registration ended when the "
                      "frames were allocated",
                      address, size);
        return;
    }
    // A missing table was already reported at construction, so only a full one raises the
    // assertion. Both count as a dropped block.
    if (count >= kSnapshotEntryCapacity || store->entries == 0) {
        if (store->entries != 0) AssertMsgValue(g, 0, kTableFullMessage);
        // The snapshot silently lacks this block from now on; make that countable.
        ++HostState(store).diagnostics.dropped_blocks;
        TERN_LOG_DEBUG("match", "Snapshot block at {:08x} ({} bytes) not registered: the table is {}",
                       address, size, store->entries == 0 ? "missing" : "full");
        return;
    }
    GuestPtr<SnapshotBlockEntry> entry = GuestPtr<SnapshotBlockEntry>(store->entries.get()) + count;
    entry->address = address;
    // The label is duplicated because callers may reuse their buffer, as RegisterRecordFields does
    // for every row. Outside modes 2 and 3 no difference is ever reported, so none is kept.
    entry->label = KeepsVerificationFrames(store->mode) && label ? DuplicateString(g, label) : 0;
    entry->size = size;
    // The offset is the total before this block is added: blocks of 8, 12 and 4 bytes get offsets
    // 0, 8 and 20, and the total ends at 24.
    entry->offset = store->total_size;
    // Registering wipes the live bytes, so it must come before the record is given its starting
    // values.
    std::memset(GuestToHost(address), 0, size);
    store->total_size += size;
    // The new count also makes an already built copy plan stale.
    store->entry_count = count + 1;
}

// Rows must be in ascending offset order for the gap check to mean anything. A gap only raises an
// assertion; the row is still registered if enabled.
void RegisterRecordFields(Guest& g, GuestPtr<MatchSnapshotStore> store, uint32_t record,
                          GuestPtr<char> record_label, GuestPtr<FieldDescriptor> table, int32_t rows,
                          uint32_t declared_size) {
    StackBuffer label(g, kSnapshotLabelBufferSize);
    uint32_t running_end = 0;
    for (int32_t i = 0; i < rows; ++i) {
        const FieldDescriptor& row = table[uint32_t(i)];
        const uint32_t name = row.name;
        const uint32_t offset = row.offset;
        const uint32_t size = row.size;
        // A label longer than the buffer is cut, never written past it.
        crt::Snprintf(g, label.address(), kSnapshotLabelBufferSize, kBlockLabelFormat, record_label, name);
        // Up to 3 bytes is alignment; an overlap is no gap either.
        if (int32_t(offset - running_end) > 3) AssertMsgValue(g, 0, kFieldGapMessage, record_label, name);
        if (row.enabled != 0) RegisterSnapshotBlock(g, store, record + offset, size, label.address());
        // Disabled rows move the end too, so a field left out on purpose is not taken for a gap.
        // After an end of 10, a row at 12 passes, one at 16 asserts, and one at 8 gives -2 and
        // passes.
        running_end = offset + size;
    }
    // The same tolerance applies to the tail: with a declared size of 100, a last field ending at
    // 97 passes and one ending at 96 asserts.
    if (int32_t(declared_size - running_end) > 3) AssertMsgValue(g, 0, kRecordTailMessage, record_label);
}
TITLE_FUNCTION(0x8209e5e8, RegisterRecordFields);

void AllocateSnapshotFrames(Guest& g, GuestPtr<MatchSnapshotStore> store) {
    store->frame_data = 0;
    store->frame_pointers = 0;
    if (KeepsVerificationFrames(store->mode)) {
        // The product is formed in 64 bits: a total of 5,000,000 bytes needs 5,000,000,000, which
        // exceeds 32 bits and is treated as a failed allocation.
        const uint64_t image_bytes = uint64_t(store->total_size) * kSnapshotFrameCapacity;
        // 1000 images that do not fit the 32-bit guest are an allocation failure,
        // never a wrapped size that later frames are written past.
        const uint32_t data =
            image_bytes == 0 || image_bytes > UINT32_MAX ? 0 : AllocTracked(g, uint32_t(image_bytes));
        const uint32_t sums = AllocTracked(g, kFrameWordBytes);
        const uint32_t pointers = AllocTracked(g, kFrameWordBytes);
        // A null image block is accepted when nothing is registered. Otherwise one failure gives
        // up all three, so HasFrameStorage does not find a half-built set.
        if ((data == 0 && image_bytes != 0) || sums == 0 || pointers == 0) {
            FreeTracked(g, data);
            FreeTracked(g, sums);
            FreeTracked(g, pointers);
            TERN_LOG_WARN("match",
                          "Snapshot store could not allocate {} bytes of verification frames: the replay "
                          "check is off for this match",
                          image_bytes);
        } else {
            std::memset(GuestToHost(sums), 0, kFrameWordBytes);
            store->frame_data = data;
            store->frame_sums = sums;
            store->frame_pointers = pointers;
            for (uint32_t k = 0; k < uint32_t(kSnapshotFrameCapacity); ++k) {
                // Frame k starts k images into the block: with a total of 256, frame 3 lies at
                // data + 768. The size check above keeps this from wrapping.
                Store32(pointers + 4 * k, data + k * store->total_size);
            }
        }
    }
    // Registration is over: the copy plan is built once here.
    HostState(store).registration_closed = true;
    snapshot_detail::CurrentCopyPlan(store);
}
TITLE_FUNCTION(0x8209e878, AllocateSnapshotFrames);

uint32_t IsSnapshotStoreActive(Guest&, GuestPtr<MatchSnapshotStore> store) {
    return store->mode != 0 ? 1 : 0;
}
TITLE_FUNCTION(0x8209ec68, IsSnapshotStoreActive);

void ReleaseSnapshotStore(Guest& g, GuestPtr<MatchSnapshotStore> store) {
    if (store->entries != 0) {
        GuestPtr<SnapshotBlockEntry> entries(store->entries.get());
        for (int32_t k = snapshot_detail::UsableEntryCount(store) - 1; k >= 0; --k) {
            // The labels are reachable only through the table, so they are freed before it.
            FreeTracked(g, entries[uint32_t(k)].label);
        }
        FreeTracked(g, store->entries);
    }
    FreeTracked(g, store->frame_data);
    FreeTracked(g, store->frame_pointers);
    FreeTracked(g, store->frame_sums);
    FreeTracked(g, store->input_frames);
    // This drops the diagnostics and the list of saved buffers as well. The store's fields keep
    // their old addresses, so it has to be constructed again before further use.
    snapshot_detail::ForgetHostState(store);
}
TITLE_FUNCTION(0x8209edb8, ReleaseSnapshotStore);

SnapshotStoreDiagnostics GetSnapshotStoreDiagnostics(GuestPtr<MatchSnapshotStore> store) {
    // Read these before ReleaseSnapshotStore; afterwards the lookup makes a new host state and the
    // counts are gone.
    return HostState(store).diagnostics;
}

}  // namespace title
