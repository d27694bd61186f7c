#pragma once
// The runtime's side of indirect calls: the function table of the loaded title,
// the lookup table in guest memory after the image, and the resolver for every
// target the lookup table does not cover.

#include <cstdint>

#include "runtime/cpu/image_info.h"

namespace tern::memory {
class Memory;
}

namespace tern::runtime {

// Takes the image's function table (sorted, zero-terminated) as the one the
// resolver answers from, commits the lookup table after the image and fills it.
// Entries outside guest code (synthetic ones) reach callers through the resolver
// only. Returns false for an unsorted table.
bool InstallFunctionTable(const PPCImageInfo& info, memory::Memory& memory);

// Bytes of the indirect-call lookup table after the image: one 8-byte entry per
// 4-byte code slot, reaching 0x10000 bytes past the end of the code.
inline uint32_t LookupTableSize(const PPCImageInfo& info) { return (info.code_size + 0x10000) * 2; }

// Host function for a guest address. An address with no translated function
// gets a function that logs the miss and returns with r3 = 0.
PPCFunc* ResolveIndirectFunction(uint32_t guest_address);

// The host function registered at exactly this address, or null.
PPCFunc* FindFunction(uint32_t guest_address);

// Makes `host` the function at `guest_address` for every caller, through the
// lookup table and the resolver alike, and returns the function it replaced so
// that the replacement can still call it. Null when nothing is registered there
// (then nothing changes). Passing the replaced function back undoes it. An
// override outlives the installed table: a later InstallFunctionTable keeps it.
PPCFunc* OverrideFunction(uint32_t guest_address, PPCFunc* host);

}  // namespace tern::runtime
