#pragma once
// The system's multi-byte to UTF-16 conversion, for the one code page the
// title converts from: UTF-8.

#include <cstdint>

namespace title::xapi {

constexpr uint32_t kCodePageUtf8 = 65001;

// Converts `in_bytes` bytes at guest `in` (a negative count: through the
// terminator, which is converted too) into big-endian UTF-16 units at guest
// `out`, room for `out_units`. With `out_units` 0 gives the units needed and
// writes nothing. Gives the units written, or 0 when the code page is not
// UTF-8, the input is not valid UTF-8, or the output does not fit.
int32_t MultiByteToWideChar(uint32_t code_page, uint32_t flags, uint32_t in, int32_t in_bytes, uint32_t out,
                            int32_t out_units);

}  // namespace title::xapi
