#include "plugins/terngpu-xenos/frame_memory.h"

#include <malloc.h>

#include <mutex>

#include "runtime/ui/ui_log.h"

namespace tern::gpu {

namespace {

// Blocks below this come from the heap rather than from a mapping of their
// own (mapped blocks are given back, and faulted in again, on every free):
// the library's largest setting.
constexpr int kMapAbove = 32 << 20;
// Free memory at the heap's top kept rather than handed back: several
// frames' worth of churn.
constexpr int kTrimAbove = 256 << 20;

}  // namespace

void KeepFrameMemoryForReuse() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (mallopt(M_MMAP_THRESHOLD, kMapAbove) != 1 || mallopt(M_TRIM_THRESHOLD, kTrimAbove) != 1)
            TERN_CORE_LOG(warn, "GPU: the allocator keeps its own thresholds; frames may fault their memory in");
    });
}

}  // namespace tern::gpu
