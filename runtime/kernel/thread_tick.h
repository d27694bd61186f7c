#pragma once
// The millisecond tick of the guest thread records. Guest code reads it with
// plain loads in its wait loops (the graphics library's GPU poll measures how
// long the GPU has made no progress with it), so it must move on its own: one
// runtime thread writes the current tick into every registered record about
// once a millisecond while any record is registered.

#include <cstdint>

namespace tern::memory {
class Memory;
}

namespace tern::kernel {

// The tick as the records hold it: milliseconds of the steady clock, wrapping.
uint32_t CurrentThreadTick();

// Keeps the big-endian word at `address` of `memory` current until
// RemoveTickWord, or until the memory block is gone. Writes the tick at once.
// Returns the registration to remove.
uint64_t AddTickWord(const memory::Memory& memory, uint32_t address);
// After it returns, the word is no longer written.
void RemoveTickWord(uint64_t registration);

}  // namespace tern::kernel
