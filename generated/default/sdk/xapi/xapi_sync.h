#pragma once
// The console's critical sections, for title code that calls them directly:
// the kernel's sections (runtime/kernel/critical_section.h), whose state lives in
// the 28-byte guest record. Sections are recursive: the owning thread may enter
// again and must leave as often.

#include <cstdint>

namespace title::xapi {

void InitializeCriticalSection(uint32_t section);
void EnterCriticalSection(uint32_t section);
// 1 when the calling thread now holds the section, 0 when another thread does.
uint32_t TryEnterCriticalSection(uint32_t section);
// Leaving a section the calling thread does not hold changes nothing.
void LeaveCriticalSection(uint32_t section);
// Nothing to release: the section's state is its guest record.
void DeleteCriticalSection(uint32_t section);

}  // namespace title::xapi
