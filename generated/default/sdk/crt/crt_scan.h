#pragma once
// The title's sscanf over guest memory: a guest text read by a guest format,
// storing through the guest addresses of a va_list (crt_varargs.h).
//
// Directives: white space (skips any run of white space in the input), a
// literal character (must match), and conversions %[*][width][length]C with
// C one of d i u o x X (integers; lengths hh h l ll I64) and f F e E g G a A
// (floats; l or L stores a double, else a float), and %%. The input is read to
// its terminator but never more than kMaxScanInput bytes, and nothing is stored
// past the arguments that were passed. A conversion the run time does not know
// ends the scan.

#include <cstdint>

#include "generated/default/sdk/crt/crt_varargs.h"

namespace title::crt {

constexpr uint32_t kMaxScanInput = 0x10000;

// The number of values stored, or -1 when the input ended before the first
// conversion could store anything.
int32_t Vsscanf(uint32_t input, uint32_t format, uint32_t va);

// Title code's call: the destinations are guest addresses.
template <class... A>
int32_t Sscanf(Guest& g, uint32_t input, uint32_t format, A... destinations) {
    VarArgs va(g, destinations...);
    return Vsscanf(input, format, va.va());
}

}  // namespace title::crt
