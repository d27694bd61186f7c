#pragma once
// Start-up of the kernel and the guest C run-time heap the runtime can provide.

#include <cstdint>

namespace tern {
class Runtime;
namespace memory {
class Memory;
class GuestHeap;
}  // namespace memory
namespace system {
class KernelState;
}
}  // namespace tern

namespace tern::kernel {

// The kernel start-up entry of the runtime configuration: makes `kernel_state`
// the one the guest's kernel exports work on.
void InitializeKernel(Runtime* runtime, system::KernelState* kernel_state);

namespace crt {
// Sets up the guest C run-time heap of `size_mb` MiB at the heap region of
// `memory`. False for a size of 0 or beyond the region, or no memory.
bool InitHeap(uint32_t size_mb, memory::Memory* memory);
// The heap InitHeap set up, or null.
memory::GuestHeap* Heap();
// Drops the heap when it lies in `memory` (which is going away).
void ShutdownHeap(memory::Memory* memory);
}  // namespace crt

}  // namespace tern::kernel
