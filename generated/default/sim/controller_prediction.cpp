/*
 * Extrapolates the current pose in a straight line along the flight velocity, with no gravity or
 * collision, and sets the height from constants instead of the body's own height.
 */
#include "generated/default/sim/controller_prediction.h"

#include "generated/default/core/float_ops.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/sim_calls.h"

namespace title {

uint32_t PredictControllerPoint(Guest& g, GuestPtr<be<float>> out, GuestPtr<PlayerController> c,
                                int32_t steps) {
    using namespace controller_data;
    GuestPtr<PlayerSlotState> pose(c->state_record);
    const float vx = c->flight_velocity[0];
    const float vy = c->flight_velocity[1];
    const float vz = c->flight_velocity[2];
    const float t = float(steps) * LoadF32(kStepTime);
    const float height = LoadF32(kPredictHeight);
    float x = float(pose->position[0]) + t * vx;
    float y = float(pose->position[1]) + t * vy;
    out[2] = height;
    out[0] = x;
    out[1] = y;

    const float s = MulAdd(vx, vx, vy * vy);
    // The test is planar, so a player at rest or moving just vertically has no direction to
    // normalise and keeps the plain point. Otherwise the lead has a fixed length whatever the
    // speed, and the height is raised too. The third component is not read back, so vz does not
    // set the height.
    if (s > LoadF32(kFloatOrigin)) {
        StackBuffer unit_buffer(g, 12);
        GuestPtr<be<float>> u = unit_buffer.As<be<float>>();
        u[0] = vx;
        u[1] = vy;
        u[2] = vz;
        sim_calls::NormalizeFlatVector(g, unit_buffer.address());
        const float lead = LoadF32(kPredictLeadDistance);
        out[0] = x + lead * float(u[0]);
        out[1] = y + lead * float(u[1]);
        out[2] = height + LoadF32(kPredictLiftHeight);
    }
    return out.address();
}
TITLE_FUNCTION(0x820c3088, PredictControllerPoint);

}  // namespace title
