// The title core's hot paths: block heap allocation under fragmentation and
// archive directory lookups.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/core/title_heap.h"
#include "generated/default/core/zip_archive.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/title_data.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/guest_text.h"

namespace {

// Guest memory with the title's data (the allocator counts into it), the
// run-time heap and one guest thread.
struct World {
    // The order of these members matters: the heap and the thread are built on memory, and g takes
    // its context from the thread. Destruction runs the other way, so memory outlives them all.
    tern::memory::Memory memory;
    tern::memory::GuestHeap heap{memory, tern::memory::kHeapBase, 0x08000000};
    tern::kernel::GuestThreadState thread{memory};
    Guest g{thread.context(), memory.base()};
    World() {
        memory.Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        title::WriteTitleData(memory);
        thread.MakeCurrent();
        title::crt::InstallHeap(&heap);
    }
    // The installed pointer refers to a member of this world, so it is cleared before that member
    // is destroyed.
    ~World() { title::crt::InstallHeap(nullptr); }
};

// Times one allocate and free pair in a 4 MiB heap full of holes. The fixed seed gives each run of
// the same build the same sizes and so the same holes.
void BM_TitleHeapFragmented(benchmark::State& state) {
    World w;
    auto heap = title::NewTitleHeap(w.g, 0x400000);
    std::mt19937 rng(1);
    std::vector<uint32_t> live;
    // Sizes run from 0 to 1023 bytes, so the 2000 blocks ask for 2046000 bytes at most, under half
    // of the heap.
    for (int i = 0; i < 2000; ++i) live.push_back(title::AllocFromTitleHeap(w.g, heap, rng() % 1024, false));
    // Freeing every second block leaves live blocks between the holes, which keeps most holes from
    // merging into one large free range.
    for (size_t i = 0; i < live.size(); i += 2) title::FreeToTitleHeap(w.g, live[i]);
    for (auto _ : state) {
        // Requests of 256 to 767 bytes are too big for many of the holes, so the search has to
        // pass over some. The block is freed at once, which leaves the same set of live blocks for
        // the next iteration.
        uint32_t p = title::AllocFromTitleHeap(w.g, heap, 256 + rng() % 512, rng() % 4 == 0);
        benchmark::DoNotOptimize(p);
        title::FreeToTitleHeap(w.g, p);
    }
}
BENCHMARK(BM_TitleHeapFragmented);

// The run-time heap's allocate and free among 4000 live blocks of mixed sizes,
// half of them freed at random: the churn the title's operator new makes.
void BM_GuestHeapChurn(benchmark::State& state) {
    World w;
    std::mt19937 rng(1);
    std::vector<uint32_t> live;
    for (int i = 0; i < 4000; ++i) live.push_back(w.heap.Alloc(8 + rng() % 600));
    // A zero in live marks a slot whose block is freed; the timed loop relies on it to choose
    // between free and allocate.
    for (size_t i = 0; i < live.size(); ++i)
        if (rng() % 2) w.heap.Free(std::exchange(live[i], 0));
    for (auto _ : state) {
        // Each iteration does one half of a pair: a full slot is freed, an empty one filled. A
        // random slot is thus switched each time, which holds the number of live blocks near 2000.
        uint32_t& slot = live[rng() % live.size()];
        if (slot != 0) {
            w.heap.Free(std::exchange(slot, 0));
        } else {
            slot = w.heap.Alloc(8 + rng() % 600);
            benchmark::DoNotOptimize(slot);
        }
    }
}
BENCHMARK(BM_GuestHeapChurn);

void BM_ZipLookup(benchmark::State& state) {
    World w;
    const uint32_t members = uint32_t(state.range(0));
    std::vector<uint8_t> image;
    std::vector<std::string> names;
    for (uint32_t i = 0; i < members; ++i) {
        std::string name = "data/dir" + std::to_string(i % 37) + "/file" + std::to_string(i) + ".bin";
        // The image is a run of local file headers, each followed by its name and one data byte,
        // with no central directory. Member 40 is data/dir3/file40.bin (40 % 37 = 3): 20
        // characters, so its entry takes 30 + 20 + 1 = 51 bytes. The method field stays 0, which
        // means stored.
        uint8_t header[30] = {'P', 'K', 3, 4};
        header[18] = 1;  // compressed size
        header[22] = 1;  // uncompressed size
        header[26] = uint8_t(name.size());
        image.insert(image.end(), header, header + 30);
        image.insert(image.end(), name.begin(), name.end());
        image.push_back('x');
        names.push_back(name);
    }
    uint32_t data = w.heap.Alloc(uint32_t(image.size()));
    std::memcpy(GuestToHost(data), image.data(), image.size());
    uint32_t resource = w.heap.Alloc(276);
    uint32_t path = w.heap.Alloc(16);
    tern::memory::WriteGuestString(path, "bench.zip", 16);
    title::MountZipArchive(w.g, resource, GuestPtr<char>(path), data, uint32_t(image.size()));
    // Mounting fills in the resource, so the archive's address can be read from it only now.
    GuestPtr<title::ZipArchive> archive(Load32(resource + title::kArchiveResourceArchiveOffset));
    uint32_t query = w.heap.Alloc(64);
    size_t i = 0;
    for (auto _ : state) {
        // Every query names an existing member, so only hits are timed, along with this copy into
        // guest memory. The longest name, data/dir36/file4999.bin, has 23 characters and fits the
        // 64 bytes.
        tern::memory::WriteGuestString(query, names[i++ % names.size()], 64);
        benchmark::DoNotOptimize(title::FindArchivedFile(w.g, archive, GuestPtr<char>(query)));
    }
}
BENCHMARK(BM_ZipLookup)->Arg(100)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
