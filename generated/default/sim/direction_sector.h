#pragma once
// Directions reduced to eight sectors: 0 toward +y, numbered clockwise
// through +x (2 = +x, 4 = -y, 6 = -x).

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// The sector of the planar vector (x, y) at `v`; a third float is ignored.
int32_t GetDirectionSector(Guest& g, GuestPtr<be<float>> v);
// The sector of the angle (radians from +y toward +x) at `angle`.
int32_t GetAngleSector(Guest& g, GuestPtr<be<float>> angle);
// The vector of `sector` into `out`; outside 0..7 reported and three origins.
uint32_t SelectControllerEntry(Guest& g, GuestPtr<be<float>> out, int32_t sector);
// Point A pushed out to unit planar distance from centre B, when it lies within it.
uint32_t PushPointToUnitDistance(Guest& g, GuestPtr<be<float>> out, uint32_t unused, GuestPtr<be<float>> a,
                                 GuestPtr<be<float>> b);

// The sector of (x, y), as GetDirectionSector gives it.
int32_t DirectionSectorOf(float x, float y);

}  // namespace title
