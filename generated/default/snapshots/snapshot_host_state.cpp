/*
 * Keeps one host state per store and turns the guest entry table into a copy plan. CurrentCopyPlan
 * reaches the state through HostState and calls BuildPlan when the table address or entry count
 * differs from what the plan was built from. BuildPlan merges adjoining blocks into runs, which
 * CutIntoPieces then sorts by width and checks for shared live bytes. Addresses and sizes are read
 * at build time, so an entry edited in place is not noticed by that comparison.
 */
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

// The store looked up last: a match has one, and every save asks for it.
StoreKey cached_key{nullptr, 0};
StoreHostState* cached_state = nullptr;

StoreKey KeyOf(GuestPtr<MatchSnapshotStore> store) { return {tern::memory::CurrentBase(), store.address()}; }

void AddPieces(CopyPlan& plan, size_t group, const CopyRun& run, uint32_t at) {
    plan.pieces[group].push_back({run.live + at, run.position + at});
}

void CutIntoPieces(CopyPlan& plan) {
    for (auto& group : plan.pieces) group.clear();
    plan.long_runs.clear();
    for (const CopyRun& run : plan.runs) {
        const uint32_t n = run.size;
        if (n >= kWholeRunBytes) {
            plan.long_runs.push_back(run);
        } else if (n >= 32) {
            // A 45-byte run gives pieces at 0 and 13: the second is moved back so that it ends
            // exactly at byte 45.
            uint32_t at = 0;
            for (; at + 32 <= n; at += 32) AddPieces(plan, 0, run, at);
            if (at < n) AddPieces(plan, 0, run, n - 32);
        } else if (n >= 4) {
            // Two pieces of the chosen width cover the whole run: 20 bytes become 16-byte pieces
            // at 0 and 4.
            const size_t group = n >= 16 ? 1 : n >= 8 ? 2 : 3;
            AddPieces(plan, group, run, 0);
            AddPieces(plan, group, run, n - kPieceWidths[group]);
        } else {
            for (uint32_t at = 0; at < n; ++at) AddPieces(plan, 4, run, at);
        }
    }
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const CopyRun& run : plan.runs) ranges.push_back({run.address, run.size});
    // Once sorted by address, any overlap also shows between two neighbours, so one pass over
    // adjacent pairs is enough. The 64-bit sum keeps a range near the top of guest memory from
    // wrapping.
    std::sort(ranges.begin(), ranges.end());
    plan.live_runs_overlap = false;
    for (size_t i = 1; i < ranges.size(); ++i) {
        if (uint64_t(ranges[i - 1].first) + ranges[i - 1].second > ranges[i].first)
            plan.live_runs_overlap = true;
    }
}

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
            // A block of 8 bytes at 0x100 followed by one of 4 at 0x108 becomes a single run of
            // 12.
            if (last.address + last.size == address && last.position + last.size == position) {
                last.size += size;
                continue;
            }
        }
        plan.runs.push_back({GuestToHost(address), address, position, size});
    }
    CutIntoPieces(plan);
}

}  // namespace

StoreHostState& HostState(GuestPtr<MatchSnapshotStore> store) {
    const StoreKey key = KeyOf(store);
    if (cached_state == nullptr || cached_key != key) {
        cached_state = &States()[key];  // map nodes stay where they are
        cached_key = key;
    }
    return *cached_state;
}

void ForgetHostState(GuestPtr<MatchSnapshotStore> store) {
    States().erase(KeyOf(store));
    // The cached pointer may refer to the node just erased, so it has to go too.
    cached_state = nullptr;
}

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
