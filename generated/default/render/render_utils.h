#pragma once
// Small operations of the render-object manager: digit splitting and digit
// cell offsets for the number displays, the four-float comparison of the model
// draw path, and the shared four-float vector's setter.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// hundreds = v / 100, tens = the rest / 10, ones = what is left; every division
// truncates toward zero. Written hundreds, tens, ones.
void SplitDecimalDigits(Guest& g, int32_t v, GuestPtr<be<int32_t>> ones, GuestPtr<be<int32_t>> tens,
                        GuestPtr<be<int32_t>> hundreds);
// The offset of digit cell n: 32 x n times the title's digit-cell factor.
float DigitCellOffset(Guest& g, int32_t n);
// 0 when the four pairs are equal in order, else 1; a NaN never equals.
int32_t Float4Differs(Guest& g, GuestPtr<be<float>> a, GuestPtr<be<float>> b);
// Replaces the four floats of the shared vector.
void SetSharedTransformRow0(Guest& g, GuestPtr<be<float>> v);

}  // namespace title
