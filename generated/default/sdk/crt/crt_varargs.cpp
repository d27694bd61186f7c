#include "generated/default/sdk/crt/crt_varargs.h"

namespace title::crt {

VaList ReadVaList(uint32_t va) {
    VaList list{va, kUnknownArgumentCount};
    // The header lies in the same page as slot 0 whenever we built the list, so
    // a list starting a page is never probed across the page boundary.
    bool header_in_page = (va % tern::memory::kPageSize) >= kVaHeaderSize;
    if (va >= tern::memory::kNullGuard && header_in_page && Load32(va - kVaHeaderSize) == kVaMagic) {
        list.count = Load32(va - kVaHeaderSize + 4);
    }
    return list;
}

uint32_t WriteVaHeader(uint32_t block, uint32_t count) {
    Store32(block, kVaMagic);
    Store32(block + 4, count);
    return block + kVaHeaderSize;
}

}  // namespace title::crt
