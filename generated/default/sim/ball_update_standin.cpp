// Least form of the per-step ball update the match driver runs, until the
// ball's own update lands: the ball drifts by its velocity.

#include "generated/default/sim/ball_record.h"

namespace title {
namespace {

// Court units per unit of the ball's velocity.
constexpr float kDriftStep = 1.0f / 1024.0f;

}  // namespace

void UpdateBall(Guest&, GuestPtr<Ball> ball) {
    const uint32_t position = ball->position_record;
    if (position == 0) return;
    for (uint32_t i = 0; i < 3; ++i)
        StoreF32(position + 4 * i, LoadF32(position + 4 * i) + float(ball->velocity[i]) * kDriftStep);
}
TITLE_FUNCTION(0x8209cbe0, UpdateBall);

}  // namespace title
