// Throws toward a random player, the shot roll, ball prediction and the
// vector division. Every draw comes from the match's random generator: their
// number and order are part of a replayed match.

#include "generated/default/sim/ball_throws.h"

#include <cmath>
#include <cstddef>

#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/snapshots/play_state.h"

namespace title {

namespace pd = play_data;

namespace {

// Bounds the tested picks, so the search still ends when nobody stands far enough along x.
constexpr int32_t kRandomPlayerTries = 20;

// The draw's player and its offset from the ball's position.
uint32_t PickPlayerOffset(Guest& g, GuestPtr<be<float>> ball_position, GuestPtr<be<float>> offset) {
    const uint32_t player = sim_calls::PickRandomPlayer(g, RunningMatch());
    const GuestPtr<be<float>> p(GuestPtr<Player>(player)->position);
    for (uint32_t i = 0; i < 3; ++i) offset[i] = float(p[i]) - float(ball_position[i]);
    return player;
}

}  // namespace

// Turns the ball toward a drawn player while deriving its speed from the velocity it arrived with.
// The old components are read first because the new direction is built and normalised inside the
// same velocity field.
void ReboundBallToRandomPlayer(Guest& g, GuestPtr<Ball> ball) {
    const uint32_t m = sim_calls::NextMatchRandom(g) % 1000;
    const float vx = ball->velocity[0];
    const float vy = ball->velocity[1];
    const float s = SumOfProducts(vx, vx, vy, vy);
    const float h = ball->velocity[2];
    // m is 0 to 999, so f is kArcFactor plus that many steps of kReboundSpeedStep. This draw has
    // to stay ahead of the player pick to keep the random sequence.
    const float f = MulAdd(float(m), LoadF32(pd::kReboundSpeedStep), LoadF32(pd::kArcFactor));
    const GuestPtr<Player> player(sim_calls::PickRandomPlayer(g, RunningMatch()));
    const GuestPtr<be<float>> target(player->position);
    const GuestPtr<be<float>> position(ball->position_record);
    ball->velocity[0] = float(target[0]) - float(position[0]);
    ball->velocity[1] = float(target[1]) - float(position[1]);
    sim_calls::NormalizeFlatVector(g, ball.address() + uint32_t(offsetof(Ball, velocity)));
    // The ball update's rim branches need in_flight, so clearing it keeps the same shot from
    // rebounding again on the next step.
    ball->in_flight = 0;
    ball->thrown = 1;
    // The new speed grows with the square of the old one.
    ball->velocity[2] = -(h * f);
    // With f at 0.5, an old flat velocity of (0.3, 0.4) gives s = 0.25 and a new flat speed of
    // 0.125. The vertical part only changes sign and scales by f, so -0.2 becomes 0.1.
    ball->velocity[0] = (float(ball->velocity[0]) * s) * f;
    ball->velocity[1] = f * (float(ball->velocity[1]) * s);
    sim_calls::ChooseAndFireMatchCue(g, 0);
}
TITLE_FUNCTION(0x8209c580, ReboundBallToRandomPlayer);

// Draws players until one is far enough away along x, then lobs the ball that way at a fixed speed
// and rise. The offset is measured from the session's ball, while the velocity goes to the ball
// passed in.
void SendBallToRandomPlayer(Guest& g, GuestPtr<Ball> ball) {
    const GuestPtr<be<float>> ball_position(GuestPtr<Ball>(SessionBall())->position_record);
    StackBuffer offset_buffer(g, 12);
    const GuestPtr<be<float>> d = offset_buffer.As<be<float>>();
    const float reach = LoadF32(pd::kConst1590);
    int32_t tries = kRandomPlayerTries;
    do {
        PickPlayerOffset(g, ball_position, d);
        --tries;
        // Only the x distance counts, on either side; a player far away along y alone is passed
        // over. The accepted offset stays in d for the launch.
        if (std::fabs(float(d[0])) >= reach) break;
    } while (tries > 0);
    // Out of tries (the twentieth pick accepted too): one more pick, untested.
    if (tries == 0) PickPlayerOffset(g, ball_position, d);
    sim_calls::NormalizeFlatVector(g, d.address());
    const float speed = LoadF32(pd::kLobSpeed);
    ball->thrown = 1;
    ball->in_flight = 0;
    ball->velocity[2] = LoadF32(pd::kLobRise);
    ball->velocity[0] = float(d[0]) * speed;
    ball->velocity[1] = speed * float(d[1]);
    ApplyMatchPlayStateChange(g);
}
TITLE_FUNCTION(0x8209c9d0, SendBallToRandomPlayer);

void ApplyMatchPlayStateChange(Guest& g) {
    const GuestPtr<Match> match(RunningMatch());
    if (match) sim_calls::ApplyPlayStateChange(g, match->play_state);
}
TITLE_FUNCTION(0x8209c9b8, ApplyMatchPlayStateChange);

// Decides the shot when it is taken; the ball update reads roll_success once the ball comes near
// the rim. The roll is 0 to 99 and the comparison is strict, so a chance of 0 never succeeds.
void RollShotSuccess(Guest& g, GuestPtr<Ball> ball, float chance) {
    const uint32_t roll = sim_calls::NextMatchRandom(g) % 100;
    ball->roll_success = float(roll) < LoadF32(pd::kHeadingAxisPos) * chance ? 1 : 0;
    ball->roll_chance = chance;
}
TITLE_FUNCTION(0x8209c898, RollShotSuccess);

// Evaluates the flight in closed form without changing the ball, and returns the address of out so
// callers can read the result through it.
uint32_t PredictBallPosition(Guest&, GuestPtr<be<float>> out, GuestPtr<Ball> ball, float time) {
    const float t = LoadF32(pd::kPredictTimeScale) * time;
    const uint32_t position = ball->position_record;
    if (int32_t(ball->holder_slot) >= 0) {
        for (uint32_t i = 0; i < 3; ++i) Store32(out.address() + 4 * i, Load32(position + 4 * i));
        return out.address();
    }
    const GuestPtr<be<float>> p(position);
    const float x = MulAdd(ball->velocity[0], t, p[0]);
    const float y = MulAdd(ball->velocity[1], t, p[1]);
    // kPredictDrop is added, so its sign sets the direction of the bend. At t = 2 a vertical
    // velocity of 3 contributes 6 and the drop constant counts four times.
    const float rise = float(ball->velocity[2]) * t + LoadF32(pd::kPredictDrop) * (t * t);
    const float height = float(p[2]) + rise;
    out[0] = x;
    out[1] = y;
    out[2] = height;
    return out.address();
}
TITLE_FUNCTION(0x8209c920, PredictBallPosition);

uint32_t IsLooseBallLow(Guest&, GuestPtr<Ball> ball) {
    if (int32_t(ball->holder_slot) >= 0) return 0;
    const float height = GuestPtr<be<float>>(ball->position_record)[2];
    return height < LoadF32(pd::kArcFactor) ? 1 : 0;
}
TITLE_FUNCTION(0x8209c458, IsLooseBallLow);

// Only the first float of divisor is used, and it is read before out is written.
void DivideVector3(Guest& g, GuestPtr<be<float>> out, GuestPtr<be<float>> in, GuestPtr<be<float>> divisor) {
    const float origin = LoadF32(pd::kFloatOrigin);
    const float by = divisor[0];
    if (by == origin) {
        AssertMsgValue(g, 0, pd::kZeroDivisorMessage);
        for (uint32_t i = 0; i < 3; ++i) out[i] = origin;
        return;
    }
    // One shared reciprocal can round differently from three separate divisions, so changing the
    // form can change the low bits of the results.
    const float q = LoadF32(pd::kFloatUnit) / by;
    const float x = float(in[0]) * q;
    const float y = float(in[1]) * q;
    const float z = float(in[2]) * q;
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
TITLE_FUNCTION(0x8209c128, DivideVector3);

}  // namespace title
