#pragma once
// Host-side companions of each snapshot store: the copy plan that save,
// restore, capture and sum walk, and the counters the store keeps for tests
// and logs. The guest entry table stays the one the title lays out; the plan
// only merges blocks that lie back to back both in the image and in live memory.

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "generated/default/snapshots/snapshot_store.h"

namespace title::snapshot_detail {

struct CopyRun {
    uint8_t* live;      // host view of the live bytes
    uint32_t address;   // their guest address
    uint32_t position;  // in the snapshot image
    uint32_t size;
};

// A fixed-width piece of a run. A run is cut into pieces of one width each
// where it can; the last piece of a run may overlap the one before it, which
// copies the same bytes twice and never touches a byte outside the run.
struct CopyPiece {
    uint8_t* live;
    uint32_t position;
};
inline constexpr uint32_t kPieceWidths[] = {32, 16, 8, 4, 1};

// Runs at least this long are copied whole by the library copy; shorter ones
// are cut into pieces.
inline constexpr uint32_t kWholeRunBytes = 64;

struct CopyPlan {
    std::vector<CopyRun> runs;
    // The runs of kWholeRunBytes and more, as they are.
    std::vector<CopyRun> long_runs;
    // The shorter runs' pieces grouped by width (kPieceWidths): each group is a
    // loop without a branch on the size, which short runs would otherwise pay for.
    std::vector<CopyPiece> pieces[std::size(kPieceWidths)];
    // Two registered blocks share live bytes: a restore then copies run by run,
    // in table order, so that the later block wins as it does in the title.
    bool live_runs_overlap = false;
    uint32_t block_bytes = 0;  // the sum of all entry sizes
    // What the plan was built from; a change means it is stale.
    uint32_t table = 0;
    int32_t entries = -1;
};

struct StoreHostState {
    CopyPlan plan;
    // Frames that were recorded when the running replay started: only those
    // have an image to verify against.
    int32_t replay_frames = 0;
    bool verify_buffer_failure_reported = false;
    // The frame storage is sized from the total at allocation: no block may
    // join after it.
    bool registration_closed = false;
    // Buffers that hold a saved image: restoring any other buffer would copy
    // bytes no save wrote over the live match.
    std::vector<uint32_t> saved_buffers;
    SnapshotStoreDiagnostics diagnostics;
};

// The host state of a store (made on first use).
StoreHostState& HostState(GuestPtr<MatchSnapshotStore> store);
void ForgetHostState(GuestPtr<MatchSnapshotStore> store);
// The store's copy plan, rebuilt when registrations changed since it was built.
const CopyPlan& CurrentCopyPlan(GuestPtr<MatchSnapshotStore> store);
// Entries in use, clamped to the table's capacity (0 without a table).
int32_t UsableEntryCount(GuestPtr<MatchSnapshotStore> store);

// Copies one run. Runs are short (a few fields between left-out ones), where a
// call into the library copy costs more than the bytes: short sizes are moved
// inline in overlapping pieces that stay inside the run.
inline void CopyRunBytes(uint8_t* to, const uint8_t* from, uint32_t size) {
    if (size > 256) {
        std::memcpy(to, from, size);
    } else if (size >= 16) {
        uint32_t i = 0;
        for (; i + 16 <= size; i += 16) std::memcpy(to + i, from + i, 16);
        if (i < size) std::memcpy(to + size - 16, from + size - 16, 16);
    } else if (size >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size > 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

}  // namespace title::snapshot_detail
