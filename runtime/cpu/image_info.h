#pragma once
// The record that describes a translated title image to the runtime.

#include <cstddef>
#include <cstdint>

#include "runtime/cpu/ppc_context.h"

// One function-table entry; the table is sorted by guest address and ends with
// an entry whose two words are zero.
struct PPCFuncMapping {
    uint64_t guest;
    PPCFunc* host;
};
static_assert(sizeof(PPCFuncMapping) == 16);

namespace tern::system {
class KernelState;
}

struct PPCImageInfo {
    uint32_t code_base;
    uint32_t code_size;
    uint32_t image_base;
    uint32_t image_size;
    const PPCFuncMapping* func_mappings;
    uint64_t crt_heap_switch;  // low byte 1: the application sets up the guest C run-time heap
    void (*startup_callback)(tern::system::KernelState*);
    uint64_t reserved;
};
static_assert(sizeof(PPCImageInfo) == 48);
static_assert(offsetof(PPCImageInfo, func_mappings) == 16);
static_assert(offsetof(PPCImageInfo, crt_heap_switch) == 24);
static_assert(offsetof(PPCImageInfo, startup_callback) == 32);
static_assert(offsetof(PPCImageInfo, reserved) == 40);
