#pragma once
// Host-side companions of each snapshot store: the copy plan that save,
// restore, capture and sum walk, and the counters the store keeps for tests
// and logs. The guest entry table stays the one the title lays out; the plan
// only merges blocks that lie back to back both in the image and in live memory.

#include <cstdint>
#include <vector>

#include "generated/default/snapshots/snapshot_store.h"

namespace title::snapshot_detail {

struct CopyRun {
    uint32_t address;   // live bytes
    uint32_t position;  // in the snapshot image
    uint32_t size;
};

struct CopyPlan {
    std::vector<CopyRun> runs;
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
    SnapshotStoreDiagnostics diagnostics;
};

// The host state of a store (made on first use).
StoreHostState& HostState(GuestPtr<MatchSnapshotStore> store);
void ForgetHostState(GuestPtr<MatchSnapshotStore> store);
// The store's copy plan, rebuilt when registrations changed since it was built.
const CopyPlan& CurrentCopyPlan(GuestPtr<MatchSnapshotStore> store);
// Entries in use, clamped to the table's capacity (0 without a table).
int32_t UsableEntryCount(GuestPtr<MatchSnapshotStore> store);

}  // namespace title::snapshot_detail
