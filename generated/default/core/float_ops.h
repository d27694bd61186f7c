#pragma once
// The title's single-precision arithmetic. Every product and sum is rounded to
// float when it is formed, except that a product added to or subtracted from
// another value is one fused multiply-add (a single rounding). Sums of several
// products are accumulated in the order the code lists them: the first product
// is rounded on its own and each further product is fused into the running sum.
//
// These helpers are the only place title float code fuses; the build turns off
// any contraction the compiler could do by itself.

#include <cmath>

#include "generated/default/sdk/crt/crt_math.h"

namespace title {

// a·b + c with one rounding.
inline float MulAdd(float a, float b, float c) { return std::fma(a, b, c); }

// a·b − c·d: c·d is rounded, then a·b is fused with it.
inline float MulSubProduct(float a, float b, float c, float d) { return std::fma(a, b, -(c * d)); }

// sum + a0·b0 + a1·b1 + ..., each product fused into the running sum in turn.
inline float AccumulateProducts(float sum) { return sum; }
template <class... Rest>
float AccumulateProducts(float sum, float a, float b, Rest... rest) {
    return AccumulateProducts(MulAdd(a, b, sum), rest...);
}

// a0·b0 + a1·b1 + ...: the first product rounded on its own, the others fused.
template <class... Rest>
float SumOfProducts(float a0, float b0, Rest... rest) {
    static_assert(sizeof...(Rest) % 2 == 0, "products come in pairs");
    return AccumulateProducts(a0 * b0, rest...);
}

// The guest C run time's double-precision sine and cosine of a float, rounded
// back to single precision.
inline float CrtSin(float x) { return float(crt::Sin(double(x))); }
inline float CrtCos(float x) { return float(crt::Cos(double(x))); }

}  // namespace title
