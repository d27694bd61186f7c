#pragma once
// Critical sections in guest memory: 28-byte records the guest allocates and
// only the kernel reads. Recursive: the owner may enter again, each enter needs
// one leave; threads that wait are served in the order they came. Layout (ours;
// the title never looks inside): +0 next ticket, +4 ticket served (both in host
// order), +16 number of waiting threads, +20 recursion count, +24 owning thread
// id (these three big-endian).

#include <cstdint>

namespace tern::kernel {

constexpr uint32_t kCriticalSectionSize = 28;

void InitializeCriticalSection(uint32_t critical_section);
void EnterCriticalSection(uint32_t critical_section);
// True when the calling thread now holds it; never blocks.
bool TryEnterCriticalSection(uint32_t critical_section);
// Leaving a section the calling thread does not hold changes nothing.
void LeaveCriticalSection(uint32_t critical_section);

}  // namespace tern::kernel
