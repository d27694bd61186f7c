// Player prediction, segment scores and court-area tests.

#include "generated/default/sim/position_geometry.h"

#include "generated/default/core/float_ops.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/controller_prediction.h"
#include "generated/default/sim/play_data.h"

namespace title {

namespace pd = play_data;

// Writes all three coordinates to out first and then clamps y in place, so out must have room for
// three floats. Only y is limited; x and height can run past the court.
void PredictPlayerPosition(Guest&, GuestPtr<be<float>> out, GuestPtr<Player> player, int32_t) {
    const GuestPtr<PlayerSlotState> s(player->position);
    const float t = LoadF32(pd::kStepTime) * LoadF32(pd::kFloatOrigin);
    for (uint32_t i = 0; i < 3; ++i) out[i] = float(s->position[i]) + t * float(s->velocity[i]);
    const float y_min = LoadF32(pd::kStickLimitYMin);
    const float y_max = LoadF32(pd::kCourtEdgeYMax);
    if (float(out[1]) < y_min) out[1] = y_min;
    if (float(out[1]) > y_max) out[1] = y_max;
}
TITLE_FUNCTION(0x82096218, PredictPlayerPosition);

// Leaves the work to PredictControllerPoint on the player's controller, and returns the address of
// out so that the caller can use the result directly as a pointer.
uint32_t PredictControllerPathPosition(Guest& g, GuestPtr<be<float>> out, GuestPtr<Player> player,
                                       int32_t steps) {
    PredictControllerPoint(g, out, GuestPtr<PlayerController>(player->controller), steps);
    return out.address();
}
TITLE_FUNCTION(0x82097420, PredictControllerPathPosition);

// Unlike CollectPlayersNearSegment, this clamps the projection to the ends instead of rejecting
// it. With bounds 0 and 1, start (0,0), end (10,0) and candidate (13,4), t is 1.3, becomes 1, and
// the score is 9 + 16 = 25. Compare the result with squared distances only.
float ScoreCandidateOnSegment(Guest& g, uint32_t, GuestPtr<be<float>> start, GuestPtr<be<float>> end,
                              GuestPtr<be<float>> candidate, uint32_t flag) {
    const float sx = start[0];
    const float sy = start[1];
    // Vec2Dot takes guest pointers, so both vectors live in guest memory: four floats in 16 bytes,
    // d in the first two and v in the last two.
    StackBuffer vectors(g, 16);
    const GuestPtr<be<float>> d = vectors.As<be<float>>();
    const GuestPtr<be<float>> v = d + 2;
    d[0] = float(end[0]) - sx;
    d[1] = float(end[1]) - sy;
    v[0] = float(candidate[0]) - sx;
    v[1] = float(candidate[1]) - sy;
    const float origin = LoadF32(pd::kFloatOrigin);
    const float length_sq = Vec2Dot(g, d, d);
    float qx = sx;
    float qy = sy;
    // A segment of no length is its start: the candidate scores its distance from it.
    if (length_sq != origin) {
        float t = Vec2Dot(g, v, d) / length_sq;
        if (t > LoadF32(pd::kFloatUnit)) t = LoadF32(pd::kFloatUnit);
        if (t < origin) {
            // Only the low byte of flag counts. This result is a fixed score, not a distance, and
            // a segment of no length never gets here.
            if (uint8_t(flag) != 0) return LoadF32(pd::kBehindStartScore);
            t = origin;
        }
        qx = sx + t * float(d[0]);
        qy = sy + t * float(d[1]);
    }
    const float ex = float(candidate[0]) - qx;
    const float ey = float(candidate[1]) - qy;
    return SumOfProducts(ex, ex, ey, ey);
}
TITLE_FUNCTION(0x82096300, ScoreCandidateOnSegment);

// The depth test mirrors around x = 0, so one routine covers both ends of the court. Comparisons
// are strict: a point exactly on a bound is outside the area, and a NaN coordinate gives 0.
uint32_t IsPointInLaneArea(Guest&, uint32_t, GuestPtr<be<float>> point) {
    const float x = point[0];
    const float y = point[1];
    const float depth = LoadF32(pd::kLaneDepth);
    if (!(x > depth || x < -depth)) return 0;
    if (!(LoadF32(pd::kCourtXMin) < x && x < LoadF32(pd::kCourtXMax))) return 0;
    return LoadF32(pd::kLaneYMin) < y && y < LoadF32(pd::kLaneYMax) ? 1 : 0;
}
TITLE_FUNCTION(0x82097b60, IsPointInLaneArea);

// The bounds themselves count as outside. PredictPlayerPosition clamps y onto the same two y
// limits, so a position it has clamped would be outside by this test.
uint32_t IsPlayerOutsideCourt(Guest&, GuestPtr<Player> player) {
    const GuestPtr<PlayerSlotState> s(player->position);
    const float x = s->position[0];
    const float y = s->position[1];
    const bool inside = LoadF32(pd::kCourtEdgeXMin) < x && x < LoadF32(pd::kCourtEdgeXMax) &&
                        LoadF32(pd::kStickLimitYMin) < y && y < LoadF32(pd::kCourtEdgeYMax);
    return inside ? 0 : 1;
}
TITLE_FUNCTION(0x82096e48, IsPlayerOutsideCourt);

}  // namespace title
