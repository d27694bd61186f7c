#include "generated/default/image_info.h"

#include "generated/default/function_table.h"
#include "generated/default/title_data.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/logging/logging.h"
#include "runtime/memory/guest_layout.h"

namespace title {

namespace {

// Runs at every launch, before the title's entry: fills our own title-data
// region from the table. The image holds its own constants, so nothing inside
// it is written.
void WriteOwnTitleDataAtLaunch(tern::system::KernelState* kernel_state) {
    if (!kernel_state || !kernel_state->memory()) return;
    size_t written = WriteTitleData(*kernel_state->memory(), TitleDataScope::OwnRegion);
    TERN_LOG_INFO("core", "Title data: {} values written to our region at {:08X}", written,
                  tern::memory::kTitleDataBase);
}

}  // namespace

PPCImageInfo MakeImageInfo() {
    using namespace tern::memory;
    PPCImageInfo info{};
    info.code_base = kCodeBase;
    info.code_size = kCodeSize;
    info.image_base = kImageBase;
    info.image_size = kImageSize;
    info.func_mappings = FunctionTable();
    info.crt_heap_switch = 0;  // the title's own C run time manages its heap
    info.startup_callback = &WriteOwnTitleDataAtLaunch;
    info.reserved = 0;
    return info;
}

}  // namespace title
