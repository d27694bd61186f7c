#pragma once
// The optional system-UI module: six entries bound by ordinal when the module
// loads, all or none, and wrappers that call three of them or answer a fixed
// result when they are missing.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kOptionalSystemUiTable = 0x84682200;  // OptionalSystemUiTable
constexpr uint32_t kOptionalSystemUiModuleName = 0x84682220;

struct OptionalSystemUiTable {
    be<uint32_t> entries[6];  // from ordinals 2815, 2816, 2827, 2832, 773, 779; 0 when unbound
    be<uint32_t> module;      // 0 when the module is not loaded
};
static_assert(sizeof(OptionalSystemUiTable) == 28);

constexpr uint32_t kOptionalSystemUiOrdinals[6] = {2815, 2816, 2827, 2832, 773, 779};
constexpr uint32_t kOptionalSystemUiLoadFlags = 9;
constexpr uint32_t kNotImplemented = 0x80004001;
constexpr uint32_t kCallNotImplemented = 120;

void BindOptionalSystemUi(Guest& g, GuestPtr<OptionalSystemUiTable> table);
void UnbindOptionalSystemUi(Guest& g, GuestPtr<OptionalSystemUiTable> table);
// Entry of ordinal 2815 called with (1, argument); kNotImplemented when unbound.
uint32_t CallOptionalSystemUiEntryA(Guest& g, uint32_t argument);
// Entry of ordinal 2816 called with (1, first, 0, second); kCallNotImplemented when unbound.
uint32_t CallOptionalSystemUiEntryB(Guest& g, uint32_t first, uint32_t second);
// Entry of ordinal 779 called with the caller's eight argument words as they
// stand; kCallNotImplemented when unbound.
uint32_t CallOptionalSystemUiEntryC(Guest& g, uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4,
                                    uint32_t a5, uint32_t a6, uint32_t a7);

}  // namespace title
