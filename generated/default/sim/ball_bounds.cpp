// Whether the ball has left the court over a sideline or an end line.

#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/ball_update_data.h"

namespace title {
namespace {

// A coordinate on a bound counts as beyond it; a free ball high enough beyond
// a line may still come back.
uint32_t BallOutBeyond(GuestPtr<Ball> ball, int axis, uint32_t low, uint32_t high) {
    const GuestPtr<BallState> state(uint32_t(ball->position_record));
    if (!state) return 0;
    const float v = state->position[axis];
    if (LoadF32(low) < v && v < LoadF32(high)) return 0;
    if (int32_t(ball->holder_slot) >= 0) return 1;
    return float(state->position[2]) < LoadF32(ball_update_data::kArcFactor) ? 1 : 0;
}

}  // namespace

uint32_t IsBallOutOverSideline(Guest&, GuestPtr<Ball> ball) {
    return BallOutBeyond(ball, 1, ball_update_data::kSidelineMinY, ball_update_data::kSidelineMaxY);
}
TITLE_FUNCTION(0x8209e1b0, IsBallOutOverSideline);

uint32_t IsBallOutOverEndLine(Guest&, GuestPtr<Ball> ball) {
    return BallOutBeyond(ball, 0, ball_update_data::kCourtXMin, ball_update_data::kEndLineMaxX);
}
TITLE_FUNCTION(0x8209e208, IsBallOutOverEndLine);

}  // namespace title
