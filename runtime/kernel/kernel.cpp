/*
 * Makes a given kernel state the shared one and owns the single guest C run-time heap. The heap
 * and the memory it lies in are set and dropped together under one mutex.
 */
#include "runtime/kernel/kernel.h"

#include <memory>
#include <mutex>

#include "runtime/kernel/kernel_exports.h"
#include "runtime/kernel/kernel_log.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"

namespace tern::kernel {

void InitializeKernel(Runtime*, system::KernelState* kernel_state) {
    if (!kernel_state) return;
    kernel_state->MakeShared();
    KERNEL_LOG(info, "kernel: started with {} exports", ExportNames().size());
}

namespace crt {

namespace {
std::mutex g_heap_mutex;
std::unique_ptr<memory::GuestHeap> g_heap;
memory::Memory* g_heap_memory = nullptr;
}  // namespace

bool InitHeap(uint32_t size_mb, memory::Memory* memory) {
    // Widened before the shift: 4096 MiB is 2^32 bytes, which would wrap to 0 in 32 bits and pass
    // the limit.
    if (!memory || size_mb == 0 || uint64_t(size_mb) << 20 > memory::kHeapSize) {
        KERNEL_LOG(err, "crt heap: cannot set up a heap of {} MiB (at most {} MiB)", size_mb,
                   memory::kHeapSize >> 20);
        return false;
    }
    std::lock_guard lock(g_heap_mutex);
    g_heap = std::make_unique<memory::GuestHeap>(*memory, memory::kHeapBase, size_mb << 20);
    g_heap_memory = memory;
    return true;
}

memory::GuestHeap* Heap() {
    std::lock_guard lock(g_heap_mutex);
    return g_heap.get();
}

void ShutdownHeap(memory::Memory* memory) {
    std::lock_guard lock(g_heap_mutex);
    // Another memory going away must not drop a heap that does not lie in it.
    if (g_heap_memory == memory) {
        g_heap.reset();
        g_heap_memory = nullptr;
    }
}

}  // namespace crt

}  // namespace tern::kernel
