// Saving and restoring the registered match state against two plain copies of
// the same number of bytes. The records have the sizes the match set-up
// registers (about 9.7 KB in all), each described by a field table of 4-byte
// fields with a 12-byte vector now and then and a few live-only fields left out.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/snapshots/snapshot_replay.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/title_data.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/guest_text.h"

namespace {

using namespace title;

struct World {
    tern::memory::Memory memory;
    tern::memory::GuestHeap heap{memory, tern::memory::kHeapBase, 0x08000000};
    tern::kernel::GuestThreadState thread{memory};
    Guest g{thread.context(), memory.base()};
    GuestPtr<MatchSnapshotStore> store;
    uint32_t image = 0;
    uint32_t total = 0;
    int gap_every;

    // One field in `gap_every` is live-only and left out of the snapshot.
    explicit World(int gap_every = 10) : gap_every(gap_every) {
        memory.Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        WriteTitleData(memory);
        thread.MakeCurrent();
        crt::InstallHeap(&heap);
        store = GuestPtr<MatchSnapshotStore>(heap.Alloc(sizeof(MatchSnapshotStore)));
        ConstructMatchSnapshotStore(g, store, 0);
        std::vector<uint32_t> sizes = {420};
        for (int slot = 0; slot < 10; ++slot) sizes.insert(sizes.end(), {60, 192, 388});
        sizes.insert(sizes.end(), {64, 80, 280, 280, 236, 56, 1852});
        // The match set-up allocates its records together; the field tables
        // and labels are title data, elsewhere.
        std::vector<uint32_t> records;
        for (uint32_t size : sizes) records.push_back(heap.Alloc(size));
        for (size_t r = 0; r < sizes.size(); ++r)
            Register(records[r], sizes[r], "record" + std::to_string(r));
        AllocateSnapshotFrames(g, store);
        total = SaveMatchSnapshot(g, store, 0);
        image = heap.Alloc(total);
    }
    ~World() {
        ReleaseSnapshotStore(g, store);
        crt::InstallHeap(nullptr);
    }

    uint32_t Text(const std::string& text) {
        uint32_t a = heap.Alloc(uint32_t(text.size() + 1));
        tern::memory::WriteGuestString(a, text, text.size() + 1);
        return a;
    }

    void Register(uint32_t record, uint32_t size, const std::string& label) {
        std::vector<FieldDescriptor> rows;
        uint32_t offset = 0;
        for (int i = 0; offset < size; ++i) {
            uint32_t field = (i % 7 == 3 && offset + 12 <= size) ? 12 : std::min(4u, size - offset);
            rows.push_back({});
            rows.back().name = Text("field" + std::to_string(i));
            rows.back().offset = offset;
            rows.back().size = field;
            rows.back().enabled = i % gap_every == gap_every - 1 ? 0 : 1;
            offset += field;
        }
        uint32_t table = heap.Alloc(uint32_t(sizeof(FieldDescriptor) * rows.size()));
        std::memcpy(GuestToHost(table), rows.data(), sizeof(FieldDescriptor) * rows.size());
        RegisterRecordFields(g, store, record, Text(label), table, int32_t(rows.size()), size);
    }
};

void BM_SaveRestoreMatchSnapshot(benchmark::State& state) {
    World w(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(SaveMatchSnapshot(w.g, w.store, w.image));
        RestoreMatchSnapshot(w.g, w.store, w.image);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * w.total);
    state.counters["blocks"] = double(w.store->entry_count);
    state.counters["bytes"] = double(w.total);
}
// Argument: one field in this many is left out.
BENCHMARK(BM_SaveRestoreMatchSnapshot)->Arg(10)->Arg(30);

// The same bytes moved by two plain copies: out to an image and back.
void BM_TwoMemcpyOfTheSameBytes(benchmark::State& state) {
    World w;
    std::vector<uint8_t> live(w.total), image(w.total);
    for (auto _ : state) {
        std::memcpy(image.data(), live.data(), w.total);
        benchmark::ClobberMemory();
        std::memcpy(live.data(), image.data(), w.total);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * w.total);
}
BENCHMARK(BM_TwoMemcpyOfTheSameBytes);

void BM_SumSnapshotBytes(benchmark::State& state) {
    World w;
    for (auto _ : state) benchmark::DoNotOptimize(SumSnapshotBytes(w.g, w.store));
    state.SetBytesProcessed(int64_t(state.iterations()) * w.total);
}
BENCHMARK(BM_SumSnapshotBytes);

}  // namespace
