#pragma once
// The title's function table: every registered title function under its guest
// address, sorted and zero-terminated, as the runtime expects it.

#include <cstddef>

#include "runtime/cpu/image_info.h"

namespace title {

// Built once, on first use, after all static registration has run.
const PPCFuncMapping* FunctionTable();
size_t FunctionTableSize();  // entries, terminator not counted

}  // namespace title
