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

// Guest address of a zero-filled block, or 0 when the heap is exhausted or missing.
uint32_t Malloc(uint32_t size);
// Frees a block; null and addresses that are not live blocks are ignored.
void Free(uint32_t address);
// Size of a live block, or 0.
uint32_t BlockSize(uint32_t address);

}  // namespace title::crt
