#pragma once
// Points the indirect-call lookup of a guest address at a host function, so a
// test's fake serves every caller that reaches that entry.

#include <cstdint>
#include <cstring>

#include "generated/default/keltalvane_pch.h"
#include "runtime/memory/guest_layout.h"

namespace test {

// Where the lookup keeps the host function of a guest entry.
inline uint8_t* LookupSlot(uint8_t* base, uint32_t address) {
    using namespace tern::memory;
    return base + kLookupTableBase + uint64_t(address - kCodeBase) * 2;
}

inline void PatchFunction(uint8_t* base, uint32_t address, PPCFunc* fn) {
    std::memcpy(LookupSlot(base, address), &fn, sizeof(fn));
}

}  // namespace test
