// Launches aimed at the rim point: the throw with a fixed flight time and
// the shot, with its value and cues.

#include <cmath>

#include "generated/default/core/float_convert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/ball_launches.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/team_step.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/snapshots/play_state.h"

namespace title {

namespace pd = play_data;

namespace {

// In the free-throw phase a shot is worth one point.
constexpr int32_t kOnePointPhase = 7;

// The attacking direction, +1 or -1, gives the rim distance its sign, so the result lies at the
// end being attacked.
float RimX(Guest& g, uint32_t match) { return sim_calls::GetFloat52(g, match) * LoadF32(pd::kRimX); }

}  // namespace

// The planar velocity is a unit vector whatever the distance; only the vertical part depends on
// the flight time, kConst16C4 steps. The rim lies on y = 0, which is why the y offset is just the
// negated ball position.
void LaunchBallAtRim(Guest& g, GuestPtr<Ball> ball, uint32_t, uint32_t follow_up) {
    ball->catch_follow_up = uint8_t(follow_up);
    const GuestPtr<be<float>> a(ball->position_record);
    const float throw_height = LoadF32(pd::kRimThrowHeight);
    StackBuffer v_buffer(g, 12);
    const GuestPtr<be<float>> v = v_buffer.As<be<float>>();
    v[0] = RimX(g, RunningMatch()) - float(a[0]);
    v[1] = -float(a[1]);
    v[2] = throw_height - float(a[2]);
    const float x = v[0];
    const float y = v[1];
    // A ball already level with the rim in x and y has no direction to normalise, so its planar
    // velocity stays zero.
    if (SumOfProducts(x, x, y, y) != LoadF32(pd::kFloatOrigin))
        sim_calls::NormalizeFlatVector(g, v.address());
    ball->velocity[1] = float(v[1]);
    ball->velocity[0] = float(v[0]);
    ball->receiver_slot = -1;
    ball->holder_slot = -1;
    ball->catch_delay = -1;
    const float step = LoadF32(pd::kStepTime);
    const float t = LoadF32(pd::kConst16C4) * step;
    // The height gap is scaled by step so that dividing by t cancels it: the gap adds its size
    // over kConst16C4, a height per step. The arc term adds kArcFactor times t.
    const float rise = (throw_height - float(a[2])) * step;
    ball->velocity[2] = (rise + LoadF32(pd::kArcFactor) * (t * t)) / t;
}
TITLE_FUNCTION(0x8209d7b8, LaunchBallAtRim);

void LaunchShot(Guest& g, GuestPtr<Ball> ball) {
    // No holder, no shooter: nothing is read and the match events get 0.
    const GuestPtr<Player> shooter(GetBallHolder(g, ball));
    // Read first because the holder slot is set to -1 further down, while the match events that
    // need this value are posted last.
    const int32_t shooter_value = shooter ? int32_t(shooter->presentation_id) : 0;
    const uint32_t match_address = RunningMatch();
    const float rim_x = RimX(g, match_address);
    ball->launch_parameter = LoadF32(pd::kShotArcLevel);

    const GuestPtr<be<float>> a(ball->position_record);
    const float dx = rim_x - float(a[0]);
    const float ay = a[1];
    const float h = std::sqrt(SumOfProducts(dx, dx, ay, ay));
    const float step = LoadF32(pd::kStepTime);
    // Between the two limits h / q is the same for every distance, so those shots take equally
    // many steps. Only shots held at the least or greatest speed vary in step count.
    float q = h * LoadF32(pd::kShotSpeedPerDistance);
    const float least = LoadF32(pd::kShotMinStep) * step;
    if (q < least) q = least;
    const float most = LoadF32(pd::kShotMaxStep) * step;
    if (q > most) q = most;
    int32_t n = SaturateToInt32(h / q);
    // A shot from directly below the rim has h = 0 and would give no steps; at least one keeps the
    // division h / n valid.
    if (n < 1) n = 1;

    const float rim_height = LoadF32(pd::kRimHeight);
    StackBuffer v_buffer(g, 12);
    const GuestPtr<be<float>> v = v_buffer.As<be<float>>();
    v[0] = dx;
    v[1] = -ay;
    v[2] = rim_height - float(a[2]);
    sim_calls::NormalizeFlatVector(g, v.address());
    // The speed is worked out again from the whole step count, so n steps cover the distance
    // exactly: h = 10 with n = 4 gives 2.5 a step.
    const float s = h / float(n);
    ball->velocity[0] = float(v[0]) * s;
    ball->velocity[1] = float(v[1]) * s;
    ball->in_flight = 1;
    ball->flight_time = LoadF32(pd::kFloatOrigin);
    ball->holder_slot = -1;
    // n + 1 wraps as the title's integer add does.
    const float t = float(int32_t(uint32_t(n) + 1u)) * step;
    const float lift = LoadF32(pd::kConst1614) * (t * t) - step * (rim_height - float(a[2]));
    ball->velocity[2] = lift * (LoadF32(pd::kReverseFactor) / t);

    const GuestPtr<Match> match(match_address);
    // This branch returns early, so a shot in this phase skips the court test, IsCatchUpChance and
    // the holder's match events.
    if (int32_t(GuestPtr<PlayState>(match->play_state)->phase) == kOnePointPhase) {
        sim_calls::FireShotKindCue(g, 3);
        ball->value = 1;
        sim_calls::DecrementMatchWord120(g, match_address);
        return;
    }
    const bool inside = sim_calls::ClassifyCourtPoint(g, a.address()) != 0;
    sim_calls::FireShotKindCue(g, inside ? 3 : 4);
    ball->value = inside ? 2 : 3;
    // The value must be stored before this call, which takes it as an argument. The roll result
    // passed on below has to be on the ball before LaunchShot starts; RollAndLaunch sees to that.
    if (IsCatchUpChance(g, ball, 0, ball->value, t) != 0)
        sim_calls::PostHolderMatchEvents(g, match_address, ball->roll_success, t, shooter_value);
}
TITLE_FUNCTION(0x8209df58, LaunchShot);

}  // namespace title
