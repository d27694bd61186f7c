#include "generated/default/sdk/xapi/xapi_sync.h"

#include "runtime/kernel/critical_section.h"

// The title's critical sections are the kernel's: one implementation, whether
// the title reaches it through an import thunk or a direct call.
namespace title::xapi {

void InitializeCriticalSection(uint32_t section) { tern::kernel::InitializeCriticalSection(section); }
void EnterCriticalSection(uint32_t section) { tern::kernel::EnterCriticalSection(section); }
uint32_t TryEnterCriticalSection(uint32_t section) {
    return tern::kernel::TryEnterCriticalSection(section) ? 1 : 0;
}
void LeaveCriticalSection(uint32_t section) { tern::kernel::LeaveCriticalSection(section); }
// The section's state lives in its guest record; nothing is held on the host.
void DeleteCriticalSection(uint32_t) {}

}  // namespace title::xapi
