#pragma once
// The match snapshot store: which bytes of match state make up a snapshot.
// Every registered record field becomes one block; the snapshot image is the
// concatenation of all blocks in registration order. In store modes 2 and 3
// the store also keeps up to 1000 recorded frames for the verification replay.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

inline constexpr int32_t kSnapshotEntryCapacity = 10000;
inline constexpr int32_t kSnapshotFrameCapacity = 1000;
// A match input frame is an opaque 16-byte record to the store.
inline constexpr uint32_t kMatchInputFrameSize = 16;
// Block labels are cut to this many bytes, terminator included.
inline constexpr uint32_t kSnapshotLabelBufferSize = 128;

struct SnapshotBlockEntry {
    be<uint32_t> offset;   // where the block starts in the snapshot image
    be<uint32_t> address;  // the live bytes
    be<uint32_t> size;
    be<uint32_t> label;  // owned copy (modes 2 and 3), else 0
};
static_assert(sizeof(SnapshotBlockEntry) == 16);

struct MatchSnapshotStore {
    be<uint32_t> total_size;  // also the image offset the next block receives
    be<int32_t> mode;
    be<uint32_t> entries;  // SnapshotBlockEntry[kSnapshotEntryCapacity]
    be<int32_t> entry_count;
    be<uint32_t> frame_data;  // kSnapshotFrameCapacity images (modes 2 and 3)
    be<uint32_t> frame_sums;  // one byte sum per recorded frame (modes 2 and 3)
    be<int32_t> recorded_frame_count;
    be<uint32_t> input_frames;  // kSnapshotFrameCapacity input frames
    uint8_t restore_pending;
    uint8_t pad33[3];
    be<int32_t> replay_index;
    be<uint32_t> frame_pointers;  // frame k = frame data + k * total size (modes 2 and 3)
};
static_assert(sizeof(MatchSnapshotStore) == 44);
static_assert(offsetof(MatchSnapshotStore, mode) == 4);
static_assert(offsetof(MatchSnapshotStore, restore_pending) == 32);
static_assert(offsetof(MatchSnapshotStore, frame_pointers) == 40);

// One row of a record's field table in the title data.
struct FieldDescriptor {
    be<uint32_t> name;
    be<uint32_t> offset;  // from the start of the record
    be<uint32_t> size;
    uint8_t enabled;  // nonzero: the field belongs to the snapshot
    uint8_t pad13[3];
};
static_assert(sizeof(FieldDescriptor) == 16);

GuestPtr<MatchSnapshotStore> ConstructMatchSnapshotStore(Guest& g, GuestPtr<MatchSnapshotStore> store,
                                                         int32_t mode);
void RegisterSnapshotBlock(Guest& g, GuestPtr<MatchSnapshotStore> store, uint32_t address, uint32_t size,
                           GuestPtr<char> label);
void RegisterRecordFields(Guest& g, GuestPtr<MatchSnapshotStore> store, uint32_t record,
                          GuestPtr<char> record_label, GuestPtr<FieldDescriptor> table, int32_t rows,
                          uint32_t declared_size);
// Called once, after every registration.
void AllocateSnapshotFrames(Guest& g, GuestPtr<MatchSnapshotStore> store);
uint32_t IsSnapshotStoreActive(Guest& g, GuestPtr<MatchSnapshotStore> store);
// Frees everything the store owns; the caller then frees the store itself.
void ReleaseSnapshotStore(Guest& g, GuestPtr<MatchSnapshotStore> store);

// What the store counts on the host side, so that a failed check or a lost
// block is visible beyond the title's discarded debug prints.
struct SnapshotStoreDiagnostics {
    uint32_t mismatched_frames = 0;  // replayed frames whose byte sum differed
    uint32_t dropped_blocks = 0;     // registrations the store could not hold
};
SnapshotStoreDiagnostics GetSnapshotStoreDiagnostics(GuestPtr<MatchSnapshotStore> store);

}  // namespace title
