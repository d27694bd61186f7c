#pragma once
// Float-to-integer conversion as the title's processor does it: toward zero,
// saturating at the 32-bit limits; a value that is not a number gives the
// lowest integer. (A plain host cast of such values is undefined.)

#include <cmath>
#include <cstdint>

namespace title {

inline int32_t SaturateToInt32(double value) {
    if (std::isnan(value)) return INT32_MIN;
    if (value >= 2147483648.0) return INT32_MAX;
    if (value <= -2147483649.0) return INT32_MIN;
    return int32_t(value);
}

}  // namespace title
