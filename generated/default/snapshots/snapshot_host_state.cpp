#include "generated/default/snapshots/snapshot_host_state.h"

#include <algorithm>
#include <map>
#include <utility>

namespace title::snapshot_detail {
namespace {

// Keyed by guest memory and store address: tests run several guest memories.
using StoreKey = std::pair<const uint8_t*, uint32_t>;

std::map<StoreKey, StoreHostState>& States() {
    static std::map<StoreKey, StoreHostState> states;
    return states;
}

StoreKey KeyOf(GuestPtr<MatchSnapshotStore> store) { return {tern::memory::CurrentBase(), store.address()}; }

void BuildPlan(GuestPtr<MatchSnapshotStore> store, CopyPlan& plan) {
    plan.runs.clear();
    plan.block_bytes = 0;
    plan.table = store->entries;
    plan.entries = store->entry_count;
    GuestPtr<SnapshotBlockEntry> entries(store->entries.get());
    const int32_t count = UsableEntryCount(store);
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t address = entries[k].address;
        const uint32_t size = entries[k].size;
        const uint32_t position = plan.block_bytes;
        plan.block_bytes += size;
        if (size == 0) continue;
        if (!plan.runs.empty()) {
            CopyRun& last = plan.runs.back();
            if (last.address + last.size == address && last.position + last.size == position) {
                last.size += size;
                continue;
            }
        }
        plan.runs.push_back({address, position, size});
    }
}

}  // namespace

StoreHostState& HostState(GuestPtr<MatchSnapshotStore> store) { return States()[KeyOf(store)]; }

void ForgetHostState(GuestPtr<MatchSnapshotStore> store) { States().erase(KeyOf(store)); }

const CopyPlan& CurrentCopyPlan(GuestPtr<MatchSnapshotStore> store) {
    CopyPlan& plan = HostState(store).plan;
    if (plan.table != store->entries || plan.entries != store->entry_count) BuildPlan(store, plan);
    return plan;
}

int32_t UsableEntryCount(GuestPtr<MatchSnapshotStore> store) {
    if (store->entries == 0) return 0;
    return std::clamp<int32_t>(store->entry_count, 0, kSnapshotEntryCapacity);
}

}  // namespace title::snapshot_detail
