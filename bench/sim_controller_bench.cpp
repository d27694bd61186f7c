// The controller operations a match runs for its ten players: the reset and
// placement of the set-up, target setting, and the sector and line tests of
// the computer player's movement.

#include <benchmark/benchmark.h>

#include "generated/default/image_info.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sim/direction_sector.h"
#include "generated/default/sim/line_crossing.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/title_data.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/sim_world.h"

namespace {

using namespace title;

// Members are built in declaration order and destroyed in reverse, so the heap, the thread and the
// Guest context can each refer to the memory declared before them and never outlive it.
struct ControllerBenchWorld {
    tern::memory::Memory memory;
    tern::memory::GuestHeap heap{memory, tern::memory::kHeapBase, 0x01000000};
    tern::kernel::GuestThreadState thread{memory};
    Guest g{thread.context(), memory.base()};
    test::SimSlots slots;
    uint32_t points = 0;

    ControllerBenchWorld() {
        // The image range is committed first because the title data is written into guest memory
        // next; the heap is installed before the slots are built.
        memory.Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        PPCImageInfo info = MakeImageInfo();
        tern::runtime::InstallFunctionTable(info, memory);
        WriteTitleData(memory);
        thread.MakeCurrent();
        crt::InstallHeap(&heap);
        slots = test::BuildSimSlots(g, heap);
        points = heap.Alloc(16 * 12);
        // Sixteen points of three floats cycle through seven values from -2.25 to 2.25: point 0 is
        // (-2.25, -1.5, -0.75) and point 1 is (0, 0.75, 1.5). The cast to int comes before the
        // subtraction, since an unsigned remainder below 3 would wrap.
        for (uint32_t i = 0; i < 16 * 3; ++i) StoreF32(points + 4 * i, float(int(i % 7) - 3) * 0.75f);
    }
    // The C heap pointer is cleared while the heap member still exists, so it is not left pointing
    // at a destroyed object.
    ~ControllerBenchWorld() { crt::InstallHeap(nullptr); }

    GuestPtr<PlayerController> Controller(int i) {
        return GuestPtr<PlayerController>(GuestPtr<Player>(slots.slots[i]->player)->controller);
    }
    // Indices wrap after sixteen points of 12 bytes, so callers can count on without a bound:
    // index 18 gives point 2, at byte 24.
    GuestPtr<be<float>> Point(int i) { return GuestPtr<be<float>>(points + 12 * uint32_t(i % 16)); }
};

// Reset, place and give a target to all ten controllers.
void BM_ResetPlaceAndTargetTenControllers(benchmark::State& state) {
    ControllerBenchWorld w;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            ResetController(w.g, w.Controller(i));
            SetControllerPosition(w.g, w.Controller(i), w.Point(i));
            SetControllerTarget(w.g, w.Controller(i), w.Point(i + 1));
        }
        benchmark::ClobberMemory();
    }
    // One item is the three calls for one controller, not a pass over all ten.
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_ResetPlaceAndTargetTenControllers);

void BM_DirectionSector(benchmark::State& state) {
    ControllerBenchWorld w;
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(GetDirectionSector(w.g, w.Point(i++)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectionSector);

void BM_IntersectLines(benchmark::State& state) {
    ControllerBenchWorld w;
    // Room for three floats, allocated once outside the loop so that allocation is not timed.
    GuestPtr<be<float>> out(w.heap.Alloc(12));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            IntersectLines2D(w.g, w.Point(i), w.Point(i + 3), w.Point(i + 5), w.Point(i + 9), out));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntersectLines);

}  // namespace
