#pragma once
// The title's function table: every registered title function under its guest
// address, sorted and zero-terminated, as the runtime expects it.

#include <cstddef>
#include <cstdint>

#include "runtime/cpu/image_info.h"

namespace title {

// Built once, on first use, after all static registration has run.
const PPCFuncMapping* FunctionTable();
size_t FunctionTableSize();  // entries, terminator not counted

// The name a title function was registered with, or null for an address
// without one. Allocates nothing once the table is built (crash reports call it).
const char* TitleFunctionName(uint32_t address);

}  // namespace title
