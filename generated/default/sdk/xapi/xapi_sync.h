#pragma once
// The console's critical sections over host locks. The guest record (28 bytes
// on the console) is never read or written: a section is known by its guest
// address. Sections are recursive: the owning thread may enter again and must
// leave as often.

#include <cstdint>

namespace title::xapi {

void InitializeCriticalSection(uint32_t section);
void EnterCriticalSection(uint32_t section);
// 1 when the calling thread now holds the section, 0 when another thread does.
uint32_t TryEnterCriticalSection(uint32_t section);
// Leaving a section the calling thread does not hold changes nothing.
void LeaveCriticalSection(uint32_t section);
// Forgets the section. One that a thread still holds or waits for is kept, so
// that its holder can still leave it.
void DeleteCriticalSection(uint32_t section);

}  // namespace title::xapi
