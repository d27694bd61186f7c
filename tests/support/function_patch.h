#pragma once
// Points the indirect-call lookup of a guest address at a host function, so a
// test's fake serves every caller that reaches that entry.

#include <cstdint>
#include <cstring>

#include "generated/default/keltalvane_pch.h"
#include "runtime/memory/guest_layout.h"

namespace test {

inline void PatchFunction(uint8_t* base, uint32_t address, PPCFunc* fn) {
    using namespace tern::memory;
    std::memcpy(base + kLookupTableBase + uint64_t(address - kCodeBase) * 2, &fn, sizeof(fn));
}

}  // namespace test
