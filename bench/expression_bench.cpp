// The expression language on typical track programs: parsing a program, and
// one evaluation at a track's time. "frame_share" sets the evaluation time
// against one 16.7 ms frame in which 300 timed objects run 16 tracks of two
// programs each (9600 evaluations): 1.0 would be the whole frame.

#include <benchmark/benchmark.h>

#include <string>

#include "generated/default/effects/expression_evaluator.h"
#include "generated/default/image_info.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/title_data.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/memory/guest_text.h"

namespace {

using namespace title;

// Guest memory, the title's functions and data, the heap, one guest thread,
// the built-in records filled and the shared evaluator acquired.
struct World {
    tern::memory::Memory memory;
    tern::memory::GuestHeap heap{memory, tern::memory::kHeapBase, 0x04000000};
    tern::kernel::GuestThreadState thread{memory};
    Guest g{thread.context(), memory.base()};
    EvaluatorPtr evaluator;

    World() {
        memory.Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        thread.MakeCurrent();
        PPCImageInfo info = MakeImageInfo();
        tern::runtime::InstallFunctionTable(info, memory);
        WriteTitleData(memory);
        crt::InstallHeap(&heap);
        for (uint32_t i = 0; i < kBuiltinExpressionCount; ++i) CallGuest(g, BuiltinExpressionInitializer(i));
        AcquireExpressionEvaluator(g);
        evaluator = SharedExpressionEvaluator();
    }
    ~World() {
        ReleaseExpressionEvaluator(g);
        crt::InstallHeap(nullptr);
    }
    uint32_t Text(const std::string& text) {
        const uint32_t a = heap.Alloc(uint32_t(text.size() + 1));
        tern::memory::WriteGuestString(a, text, text.size() + 1);
        return a;
    }
};

// Typical track programs, 3 to 10 calls each.
const char* const kPrograms[] = {
    // Constant: folded after the first evaluation.
    "result(mul(add(1, 2), 0.5))",
    // A rate over the track's time.
    "result(mul(saturate(div(time(), 2)), 10))",
    // A fade in and out with a wobble.
    "result(add(mul(ease(saturate(time())), 0.5), mul(sin(time()), triangle(time()))))",
    // A switch at one second.
    "if(lt(time(), 1))(result(time())) else()(result(sub(2, step(sub(time(), 3)))))",
};

void BM_ParseExpression(benchmark::State& state) {
    World w;
    const std::string program = kPrograms[state.range(0)];
    const uint32_t text = w.Text(program);
    for (auto _ : state) {
        const GuestPtr<SequenceNode> node = ParseExpression(w.g, w.evaluator, GuestPtr<char>(text));
        benchmark::DoNotOptimize(node.address());
        DeleteNode(w.g, node.address());
    }
    state.SetLabel(program.substr(0, 40));
}
BENCHMARK(BM_ParseExpression)->DenseRange(0, 3);

void BM_EvaluateExpressionAtTime(benchmark::State& state) {
    World w;
    const std::string program = kPrograms[state.range(0)];
    const GuestPtr<SequenceNode> node = ParseExpression(w.g, w.evaluator, GuestPtr<char>(w.Text(program)));
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvaluateExpressionAtTime(w.g, w.evaluator, node, t));
        t += 1.0f / 60.0f;
        if (t > 4.0f) t = 0.0f;
    }
    constexpr double kFrameSeconds = 1.0 / 60.0;
    constexpr double kEvaluationsPerFrame = 300.0 * 16.0 * 2.0;
    state.counters["frame_share"] =
        benchmark::Counter(double(state.iterations()) * kFrameSeconds / kEvaluationsPerFrame,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(program.substr(0, 40));
    DeleteNode(w.g, node.address());
}
BENCHMARK(BM_EvaluateExpressionAtTime)->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
