/*
 * Routes the title's allocation calls to one guest heap held in an atomic process-wide pointer,
 * which InstallHeap or SetUpHeap must set before an allocation can succeed.
 */
#include "generated/default/sdk/crt/crt_heap.h"

#include <atomic>

#include "runtime/kernel/kernel.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/memory/guest_heap.h"

namespace title::crt {

namespace {
std::atomic<tern::memory::GuestHeap*> g_heap{nullptr};
}

void InstallHeap(tern::memory::GuestHeap* heap) { g_heap.store(heap); }
tern::memory::GuestHeap* InstalledHeap() { return g_heap.load(); }

bool SetUpHeap(uint32_t size_mb) {
    // A heap that is already installed stays in place, and size_mb is then ignored.
    if (g_heap.load()) return true;
    auto* kernel = tern::system::KernelState::shared();
    if (!kernel || !tern::kernel::crt::InitHeap(size_mb, kernel->memory())) return false;
    InstallHeap(tern::kernel::crt::Heap());
    return true;
}

uint32_t Malloc(uint32_t size) {
    // One load serves both the test and the call, so a concurrent InstallHeap cannot slip a null
    // in between.
    auto* heap = g_heap.load();
    return heap ? heap->Alloc(size) : 0;
}

void Free(uint32_t address) {
    auto* heap = g_heap.load();
    if (heap && address) heap->Free(address);
}

uint32_t BlockSize(uint32_t address) {
    auto* heap = g_heap.load();
    return heap ? heap->BlockSize(address) : 0;
}

}  // namespace title::crt
