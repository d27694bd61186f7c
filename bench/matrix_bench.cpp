// Cost of the title's matrix multiply and inverses on per-frame paths: guest
// big-endian loads and stores plus the fused multiply-adds.

#include <benchmark/benchmark.h>

#include <memory>

#include "generated/default/core/math_matrix.h"
#include "generated/default/title_data.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_memory.h"

namespace {

using namespace title;

// A guest world with the title constants written and three matrices on the heap.
struct World {
    // The initialisers run in the order the members are declared, and each later one dereferences
    // an earlier pointer, so memory has to stay first and g after thread.
    World()
        : memory(std::make_unique<tern::memory::Memory>()),
          heap(std::make_unique<tern::memory::GuestHeap>(*memory, tern::memory::kHeapBase, 0x100000)),
          thread(std::make_unique<tern::kernel::GuestThreadState>(*memory)),
          g{thread->context(), memory->base()} {
        thread->MakeCurrent();
        memory->Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        // The commit comes first so that the image range is backed when the title data is written.
        WriteTitleData(*memory);
        a = MatrixPtr(heap->Alloc(sizeof(Matrix44)));
        b = MatrixPtr(heap->Alloc(sizeof(Matrix44)));
        out = MatrixPtr(heap->Alloc(sizeof(Matrix44)));
        MatrixSetTransform(g, a, MatrixModeRotateXYZ, 0.3f, -0.7f, 1.1f);
        // Set after the call so that it cannot overwrite them: a carries 4, -2, 9 in elements 12
        // to 14, while b keeps just what its call wrote.
        a->m[12] = 4;
        a->m[13] = -2;
        a->m[14] = 9;
        MatrixSetTransform(g, b, MatrixModeRotateXYZ, 1.3f, 0.2f, -0.4f);
    }
    // Destroyed in reverse order, so the thread state and the heap go before the memory they were
    // given.
    std::unique_ptr<tern::memory::Memory> memory;
    std::unique_ptr<tern::memory::GuestHeap> heap;
    std::unique_ptr<tern::kernel::GuestThreadState> thread;
    Guest g;
    MatrixPtr a, b, out;
};

void BM_MatrixMultiply(benchmark::State& state) {
    World w;
    // The world is built before the loop, so its set-up is not timed; DoNotOptimize keeps the
    // returned value in use.
    for (auto _ : state) benchmark::DoNotOptimize(MatrixMultiply(w.g, w.out, w.a, w.b));
}
BENCHMARK(BM_MatrixMultiply);

void BM_MatrixMultiplyInPlace(benchmark::State& state) {
    World w;
    for (auto _ : state) benchmark::DoNotOptimize(MatrixMultiplyInPlace(w.g, w.out, w.b));
}
BENCHMARK(BM_MatrixMultiplyInPlace);

void BM_MatrixInverse(benchmark::State& state) {
    World w;
    for (auto _ : state) benchmark::DoNotOptimize(MatrixInverse(w.g, w.out, w.a));
}
BENCHMARK(BM_MatrixInverse);

void BM_ConvertMatrixParams(benchmark::State& state) {
    World w;
    for (auto _ : state) benchmark::DoNotOptimize(ConvertMatrixParams(w.g, w.out, w.a));
}
BENCHMARK(BM_ConvertMatrixParams);

}  // namespace
