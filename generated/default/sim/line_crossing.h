#pragma once
// The crossing point, in the court plane, of the infinite lines through two
// pairs of points. Whether it lies between the points is the caller's test.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct LineRecord {
    uint8_t valid;     // +0: 1
    uint8_t vertical;  // +1: both points have the same x
    uint8_t pad2[2];
    be<float> slope;      // +4: dy/dx; the origin for a vertical line
    be<float> intercept;  // +8: y at x = 0; for a vertical line, its x
};
static_assert(sizeof(LineRecord) == 12);
static_assert(offsetof(LineRecord, intercept) == 8);

// 1 and out.x, out.y written when the lines cross; 0 and `out` untouched when
// they are parallel. out's third float is never written.
uint32_t IntersectLines2D(Guest& g, GuestPtr<be<float>> a, GuestPtr<be<float>> b, GuestPtr<be<float>> c,
                          GuestPtr<be<float>> d, GuestPtr<be<float>> out);
uint32_t IntersectLineRecords(Guest& g, GuestPtr<LineRecord> first, GuestPtr<LineRecord> second,
                              GuestPtr<be<float>> out_x, GuestPtr<be<float>> out_y);

}  // namespace title
