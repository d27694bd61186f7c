/*
 * Converts planar vectors and angles to one of eight direction sectors, and a sector back to a
 * vector. Both conversions to a sector end in DirectionSectorOf, which compares x / y with bounds
 * loaded from the title's data; the way back is a table read. A separate helper pushes a point
 * away from a centre.
 */
#include "generated/default/sim/direction_sector.h"

#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/sim_calls.h"

namespace title {

using namespace controller_data;

int32_t DirectionSectorOf(float x, float y) {
    // Opposite directions share one ratio, so the sign of a component separates them: (1, 1) and
    // (-1, -1) both give 1, and if that lies between b and c the sectors are 1 and 5.
    const float t = x / y;
    const float a = LoadF32(kConst1614);
    const float b = LoadF32(kConstB528);
    const float c = LoadF32(kAdjacentBlockSpeed);
    const float d = LoadF32(kSectorRatioLow);
    const float z = LoadF32(kFloatOrigin);
    // Strict tests throughout: a ratio on a bound or not a number falls to 2/6,
    // a zero or not-a-number component counts as negative.
    if (a < t && t < b) return y > z ? 0 : 4;
    if (b < t && t < c) return x > z ? 1 : 5;
    if (d < t && t < a) return x > z ? 3 : 7;
    return x > z ? 2 : 6;
}

int32_t GetDirectionSector(Guest&, GuestPtr<be<float>> v) { return DirectionSectorOf(v[0], v[1]); }
TITLE_FUNCTION(0x820c1e60, GetDirectionSector);

int32_t GetAngleSector(Guest&, GuestPtr<be<float>> angle) {
    const float a = angle[0];
    // Sine serves as x and cosine as y because angles start at +y: angle 0 gives (0, 1), which is
    // sector 0.
    return DirectionSectorOf(CrtSin(a), CrtCos(a));
}
TITLE_FUNCTION(0x820c1f38, GetAngleSector);

uint32_t SelectControllerEntry(Guest& g, GuestPtr<be<float>> out, int32_t sector) {
    const bool in_range = sector >= 0 && sector < kSectorCount;
    AssertMsg(g, in_range ? 1 : 0, kSectorRangeMessage);
    if (in_range) {
        const uint32_t entry = kSectorVectorTable + 12 * uint32_t(sector);
        for (uint32_t i = 0; i < 3; ++i) Store32(out.address() + 4 * i, Load32(entry + 4 * i));
    } else {
        const float z = LoadF32(kFloatOrigin);
        for (int i = 0; i < 3; ++i) out[i] = z;
    }
    return out.address();
}
TITLE_FUNCTION(0x820c1f98, SelectControllerEntry);

uint32_t PushPointToUnitDistance(Guest& g, GuestPtr<be<float>> out, uint32_t, GuestPtr<be<float>> a,
                                 GuestPtr<be<float>> b) {
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = float(a[i]) - float(b[i]);
    const float q = SumOfProducts(d[0], d[0], d[1], d[1]);
    // A point exactly on the centre has no direction to push along, so it is copied unchanged,
    // like one already beyond unit distance.
    if (q > LoadF32(kFloatUnit) || q == LoadF32(kFloatOrigin)) {
        float keep[3] = {a[0], a[1], a[2]};
        for (int i = 0; i < 3; ++i) out[i] = keep[i];
        return out.address();
    }
    StackBuffer n(g, 12);
    GuestPtr<be<float>> unit = n.As<be<float>>();
    for (int i = 0; i < 3; ++i) unit[i] = d[i];
    sim_calls::NormalizeFlatVector(g, n.address());
    // With the centre at (0, 0), a point at (0.5, 0) has the unit direction (1, 0) and ends at (1,
    // 0).
    for (int i = 0; i < 3; ++i) out[i] = float(b[i]) + float(unit[i]);
    return out.address();
}
TITLE_FUNCTION(0x820c1d78, PushPointToUnitDistance);

}  // namespace title
