#pragma once
// Float-to-integer conversion of values that may be out of range or NaN: the
// console's conversion toward zero saturates and gives 0 for NaN, where the
// host's is undefined.

#include <cmath>
#include <cstdint>
#include <limits>

namespace title {

inline int32_t SaturateToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

}  // namespace title
