#include "generated/default/image_info.h"

#include "generated/default/function_table.h"
#include "runtime/memory/guest_layout.h"

namespace title {

PPCImageInfo MakeImageInfo() {
    using namespace tern::memory;
    PPCImageInfo info{};
    info.code_base = kCodeBase;
    info.code_size = kCodeSize;
    info.image_base = kImageBase;
    info.image_size = kImageSize;
    info.func_mappings = FunctionTable();
    info.crt_heap_switch = 0;  // the title's own C run time manages its heap
    info.startup_callback = nullptr;
    info.reserved = 0;
    return info;
}

}  // namespace title
