#pragma once
// The millisecond tick of the guest thread records. Guest code reads it with
// plain loads in its wait loops (the graphics library's GPU poll measures how
// long the GPU has made no progress with it), so it must move on its own: one
// runtime thread writes the current tick into every registered record about
// once a millisecond while any record is registered.

#include <cstdint>

namespace tern::kernel {

// The tick as the records hold it: milliseconds of the steady clock, wrapping.
uint32_t CurrentThreadTick();

// Keeps the big-endian word at `tick_word` (host address of a guest record's
// tick) current until RemoveTickWord. Writes the current tick at once.
void AddTickWord(uint8_t* tick_word);
// After it returns, the word is no longer written.
void RemoveTickWord(uint8_t* tick_word);

}  // namespace tern::kernel
