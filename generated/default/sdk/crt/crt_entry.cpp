#include "generated/default/sdk/crt/crt_entry.h"

#include <algorithm>

#include "generated/default/app/entry_call.h"
#include "generated/default/app/title_main.h"
#include "generated/default/core/static_init.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/crt/crt_startup.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/standin_entry.h"
#include "runtime/logging/logging.h"
#include "runtime/memory/guest_layout.h"

namespace title::crt {

uint32_t RunTitleProcess(Guest& g) {
    const uint32_t heap_mb = std::min<uint64_t>(kTitleHeapMb, tern::memory::kHeapSize >> 20);
    if (!SetUpHeap(heap_mb)) {
        TERN_LOG_ERROR("core", "C run time: no heap for the title");
        return 1;
    }
    // The platform has its local profile signed in before the title runs.
    xapi::SignInLocalPlayer();
    RunTitleInitializers(g);
    // The runtime passes no launch arguments.
    CallEntryOf<&TitleProcessMain>(g, 0, 0u);
    RunExitList(g);
    return 0;
}
TITLE_FUNCTION(kStandInEntryTitleProcess, RunTitleProcess);

}  // namespace title::crt
