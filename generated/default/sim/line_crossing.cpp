/*
 * Turns each pair of points into a slope and intercept record, then solves the two records for
 * their common point. IntersectLines2D builds both records in guest scratch memory and passes them
 * to IntersectLineRecords, which also takes records filled elsewhere. A vertical line has no
 * finite slope, so it travels as a flag with its x in the intercept field.
 */
#include "generated/default/sim/line_crossing.h"

#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/sim/controller_data.h"

namespace title {
namespace {

void BuildLineRecord(GuestPtr<LineRecord> line, GuestPtr<be<float>> p, GuestPtr<be<float>> q) {
    const float px = p[0];
    const float py = p[1];
    const float qx = q[0];
    const float qy = q[1];
    line->valid = 1;
    // Two identical points also land here and count as a vertical line through their x.
    if (px == qx) {
        line->vertical = 1;
        line->slope = LoadF32(controller_data::kFloatOrigin);
        line->intercept = px;
        return;
    }
    const float dy = qy - py;
    const float dx = qx - px;
    const float m = dy / dx;
    line->vertical = 0;
    line->slope = m;
    // This is py - m * px: for (1, 3) and (3, 7), m is 2 and the intercept 1.
    line->intercept = MulAdd(-m, px, py);
}

}  // namespace

uint32_t IntersectLines2D(Guest& g, GuestPtr<be<float>> a, GuestPtr<be<float>> b, GuestPtr<be<float>> c,
                          GuestPtr<be<float>> d, GuestPtr<be<float>> out) {
    StackBuffer records(g, 2 * sizeof(LineRecord));
    GuestPtr<LineRecord> first(records.address());
    GuestPtr<LineRecord> second(records.address() + sizeof(LineRecord));
    BuildLineRecord(first, a, b);
    BuildLineRecord(second, c, d);
    return IntersectLineRecords(g, first, second, out, GuestPtr<be<float>>(out.address() + 4));
}
TITLE_FUNCTION(0x820c3350, IntersectLines2D);

uint32_t IntersectLineRecords(Guest& g, GuestPtr<LineRecord> first, GuestPtr<LineRecord> second,
                              GuestPtr<be<float>> out_x, GuestPtr<be<float>> out_y) {
    using controller_data::kLineRecordMessage;
    AssertMsg(g, first->valid, kLineRecordMessage);
    AssertMsg(g, second->valid, kLineRecordMessage);
    const float m1 = first->slope;
    const float b1 = first->intercept;
    const float m2 = second->slope;
    const float b2 = second->intercept;
    // Two vertical lines give 0 even when they share the same x.
    if (first->vertical != 0 && second->vertical != 0) return 0;
    if (first->vertical != 0) {
        out_x[0] = b1;
        out_y[0] = MulAdd(m2, b1, b2);
        return 1;
    }
    if (second->vertical != 0) {
        out_x[0] = b2;
        out_y[0] = MulAdd(m1, b2, b1);
        return 1;
    }
    if (m1 == m2) return 0;
    // For y = 2x and y = -x + 3 this is (3 - 0) / (2 + 1) = 1, and y becomes 2.
    const float x = (b2 - b1) / (m1 - m2);
    out_x[0] = x;
    out_y[0] = MulAdd(m1, x, b1);
    return 1;
}
TITLE_FUNCTION(0x820c3260, IntersectLineRecords);

}  // namespace title
