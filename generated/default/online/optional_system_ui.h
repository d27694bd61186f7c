#pragma once
// The optional system-UI module: six entries bound by ordinal when the module loads.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kOptionalSystemUiTable = 0x84682200;  // six entry words, then the module handle
constexpr uint32_t kOptionalSystemUiModuleName = 0x84682220;

void BindOptionalSystemUi(Guest& g, uint32_t table);
void UnbindOptionalSystemUi(Guest& g, uint32_t table);

}  // namespace title
