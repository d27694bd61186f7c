#pragma once
// The heap behind the title's C run-time malloc and free. The runtime (or a
// test fixture) installs one guest heap for the whole process.

#include <cstdint>

namespace tern::memory {
class GuestHeap;
}

namespace title::crt {

void InstallHeap(tern::memory::GuestHeap* heap);
tern::memory::GuestHeap* InstalledHeap();
// The C run time's start-up: a heap of `size_mb` MiB over the running kernel's
// heap region, installed; true when a heap is installed afterwards.
bool SetUpHeap(uint32_t size_mb);

// Guest address of a zero-filled block, or 0 when the heap is exhausted or missing.
uint32_t Malloc(uint32_t size);
// Frees a block; null and addresses that are not live blocks are ignored.
void Free(uint32_t address);
// Size of a live block, or 0.
uint32_t BlockSize(uint32_t address);

}  // namespace title::crt
