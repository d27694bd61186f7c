// The render side's two hot paths: the bank hand-off between the main thread
// and the render thread (one slot written every pass and read every frame,
// with the 1 ms polls of the bank waits), and one walk of a layer of 256
// objects, each drawn only when its lock can be taken without waiting.

#include <benchmark/benchmark.h>

#include <thread>

#include "generated/default/image_info.h"
#include "generated/default/render/render_layer.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_object.h"
#include "generated/default/render/render_slot_table.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/title_data.h"
#include "generated/default/users/title_lock.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"

namespace {

using namespace title;

struct World {
    tern::memory::Memory memory;
    tern::memory::GuestHeap heap{memory, tern::memory::kHeapBase, 0x08000000};
    tern::kernel::GuestThreadState thread{memory};
    Guest g{thread.context(), memory.base()};
    RenderSlotTablePtr table;
    RenderManagerPtr manager;

    World() {
        memory.Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        thread.MakeCurrent();
        PPCImageInfo info = MakeImageInfo();
        tern::runtime::InstallFunctionTable(info, memory);
        WriteTitleData(memory);
        crt::InstallHeap(&heap);
        table = RenderSlotTablePtr(heap.Alloc(sizeof(RenderSlotTable)));
        InitRenderSlotTable(g, table);
        manager = RenderManagerPtr(heap.Alloc(sizeof(RenderManager)));
        manager->slot_table = table.address();
        manager->lock = CreateLock(g);
        for (uint32_t i = 0; i < kRenderLayerCount; ++i) {
            RenderLayerPtr layer(heap.Alloc(sizeof(RenderLayer)));
            ConstructRenderLayer(g, layer);
            manager->layers[i] = layer.address();
        }
        manager->initialised = 1;
    }
    ~World() { crt::InstallHeap(nullptr); }
};

// One iteration: 32 passes written on the main thread and read on a render thread.
void BM_BankHandOff(benchmark::State& state) {
    World w;
    const uint32_t handle = AllocateRenderSlot(w.g, w.table, 64);
    constexpr uint32_t kPasses = 32;
    uint32_t next_pass = 1;
    for (auto _ : state) {
        const uint32_t first = next_pass, last = next_pass + kPasses - 1;
        std::thread reader([&] {
            tern::kernel::GuestThreadState render_thread(w.memory);
            render_thread.MakeCurrent();
            Guest g{render_thread.context(), w.memory.base()};
            for (uint32_t seen = first - 1; seen < last;) {
                AdvanceReadBank(g, w.table);
                const uint32_t buffer = LockRenderSlotForRead(g, w.table, handle);
                if (!buffer) continue;
                seen = Load32(buffer);
                UnlockRenderSlotRead(g, w.table, handle);
            }
        });
        for (uint32_t pass = first; pass <= last + 1; ++pass) {
            AdvanceWriteBank(w.g, w.table);
            if (pass > last) break;  // moving on finishes the last pass
            const uint32_t buffer = LockRenderSlotForWrite(w.g, w.table, handle);
            Store32(buffer, pass);
            UnlockRenderSlotWrite(w.g, w.table, handle);
        }
        reader.join();
        next_pass = last + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPasses);
}
BENCHMARK(BM_BankHandOff)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WalkLayerOf256(benchmark::State& state) {
    World w;
    for (uint32_t i = 0; i < 256; ++i) {
        RenderObjectPtr object(w.heap.Alloc(sizeof(RenderObject)));
        ConstructRenderObject(w.g, object);  // the base class draws nothing
        AttachToLayer(w.g, w.manager, object, 4);
    }
    for (auto _ : state) DrawRenderLayer(w.g, w.manager, 4, kMainPass);
    state.SetItemsProcessed(int64_t(state.iterations()) * 256);
}
BENCHMARK(BM_WalkLayerOf256);

}  // namespace

BENCHMARK_MAIN();
