// Which players of a team stand in the way between two points.

#include "generated/default/core/float_ops.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/team.h"

namespace title {

int32_t CollectPlayersNearSegment(Guest&, GuestPtr<Team> team, uint32_t list, GuestPtr<be<float>> a,
                                  GuestPtr<be<float>> b, float radius) {
    const float origin = LoadF32(controller_data::kFloatOrigin);
    const float unit = LoadF32(controller_data::kFloatUnit);
    const float bx = b[0];
    const float by = b[1];
    const float dx = float(a[0]) - bx;
    const float dy = float(a[1]) - by;
    const float length_sq = SumOfProducts(dx, dx, dy, dy);
    // A segment of no length is its one point: the players within the radius of it.
    const bool point_only = length_sq == origin;
    const float radius_sq = radius * radius;
    int32_t count = 0;
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        const GuestPtr<Player> p(team->players[i]);
        if (!p) continue;
        const GuestPtr<be<float>> position(p->position);
        const float x = position[0];
        const float y = position[1];
        float cx = bx;
        float cy = by;
        if (!point_only) {
            const float t = SumOfProducts(x - bx, dx, y - by, dy) / length_sq;
            // Players beyond either end are dropped, not clamped to it, even if they stand within
            // radius of that end.
            if (t > unit || t < origin) continue;
            cx = MulAdd(t, dx, bx);
            cy = MulAdd(t, dy, by);
        }
        const float ex = cx - x;
        const float ey = cy - y;
        const float e = SumOfProducts(ex, ex, ey, ey);
        // Strict, so a player exactly at radius is left out; the negated form also drops a NaN
        // distance.
        if (!(e < radius_sq)) continue;
        if (list != 0) Store32(list + 4 * uint32_t(count), p.address());
        ++count;
    }
    return count;
}
TITLE_FUNCTION(0x8209ac98, CollectPlayersNearSegment);

}  // namespace title
