// Wander points are drawn in the attack frame and turned into court x by the
// side-0 attack direction; every draw comes from the match random state, so
// a re-run step draws the same points.

#include "generated/default/snapshots/wander_follow.h"

#include "generated/default/match/match_accessors.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/snapshots/action_method_calls.h"
#include "generated/default/snapshots/action_method_data.h"
#include "generated/default/snapshots/action_owner_fields.h"
#include "generated/default/title_data.h"

namespace title {

namespace amd = action_method_data;

namespace {
namespace wander_parts {

using data_origin::C;
namespace hc = handler_calls;

constexpr TitleDatum kWanderFollowData[] = {
    DatumF32("wander: x base", amd::kWanderXBase, -2.0f, C),
    DatumF32("wander: x span", amd::kWanderXSpan, 10.0f, C),
    DatumF32("wander: y span", amd::kWanderYSpan, 7.0f, C),
    DatumF32("wander: y top", amd::kWanderYTop, 6.0f, C),
    DatumF32("wander: y bottom", amd::kWanderYBottom, -6.0f, C),
    DatumF32("wander: least x", amd::kWanderMinX, 0.0f, C),
    DatumF32("ball-side follow: timer reload", amd::kFollowReload, 0.5f, C),
    DatumF32("ball-side follow: near", amd::kFollowNear, 1.0f, C),
    DatumF32("ball-side follow: far and step", amd::kFollowFar, 3.0f, C),
    DatumF32("ball-side follow: gap", amd::kFollowGap, 2.0f, C),
    DatumF32("ball-side follow: low", amd::kFollowLow, -2.0f, C),
};
TITLE_DATA_TABLE(kWanderFollowData);

constexpr int32_t kBallHandlerAction = 6;
constexpr uint32_t kXDraws = 1000;
constexpr uint32_t kYDraws = 2000;
constexpr int32_t kCountdownBase = 30;
constexpr uint32_t kCountdownSpread = 20;

float AttackDirection(Guest& g) { return GetFloat52(g, GuestPtr<Match>(RunningMatch())); }

// The ball's court position; null without a ball.
GuestPtr<be<float>> BallPosition() {
    // The first word of the ball record is the address of its position. The ball is tested first
    // so that nothing is loaded from guest address zero.
    const uint32_t ball = SessionBall();
    return GuestPtr<be<float>>(ball ? Load32(ball) : 0);
}

// The controller call takes the target by guest address, so the three floats go into a 12-byte
// guest stack buffer that lives only until this returns.
void AimAt(Guest& g, GuestPtr<Player> p, float x, float y, float height) {
    StackBuffer buffer(g, 12);
    const GuestPtr<be<float>> target = buffer.As<be<float>>();
    target[0] = x;
    target[1] = y;
    target[2] = height;
    hc::SetControllerTarget(g, p->controller, target.address());
}

}  // namespace wander_parts
}  // namespace

namespace wp = wander_parts;

// With both counters at zero the next StepWander does not wait: its subtraction takes the timer
// below zero and a point is drawn at once, unless the player holds the ball.
void ClearWanderCounters(Guest&, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> p = action_fields::OwnerOf(state);
    p->wait_steps = 0;
    p->routine_timer = 0.0f;
}
TITLE_FUNCTION_SYNTHETIC(ClearWanderCounters);

void StepWander(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> p = action_fields::OwnerOf(state);
    if (p->holds_ball != 0) {
        handler_calls::SetPlayerAction(g, p.address(), wp::kBallHandlerAction, 1);
        return;
    }
    // The wait runs first and holds the countdown still, so the two delays add up.
    if (int32_t(p->wait_steps) > 0) {
        p->wait_steps = int32_t(p->wait_steps) - 1;
        return;
    }
    const float one = LoadF32(amd::kOne);
    p->routine_timer = float(p->routine_timer) - one;
    if (float(p->routine_timer) >= 0.0f) return;

    // Constants that admit no point would make this draw forever: after the
    // cap the old target stays and the countdown starts again.
    for (int32_t i = 0; i < wander::kMaxCandidates; ++i) {
        // Both draws are made before the point is tested, so a rejected candidate uses up two
        // numbers as well. Adding, dropping or reordering draws would shift the match random
        // sequence for whatever draws next.
        const float a = float(handler_calls::NextMatchRandom(g) % wp::kXDraws) * LoadF32(amd::kDrawScale);
        const uint32_t b = handler_calls::NextMatchRandom(g) % wp::kYDraws;
        // A draw of 500 gives a = 0.5 and x = -2 + 0.5 * 10 = 3. The range runs from -2 to just
        // under 8, and the test below drops what is not above 0.
        const float x = LoadF32(amd::kWanderXBase) + a * LoadF32(amd::kWanderXSpan);
        // The scaled draw lies between 0 and 2, and taking off one centres it: 1500 gives (1.5 -
        // 1) * 7 = 3.5, while 1900 gives 6.3 and is rejected by the 6.0 limit.
        const float y = (float(b) * LoadF32(amd::kDrawScale) - one) * LoadF32(amd::kWanderYSpan);
        if (y < LoadF32(amd::kWanderYTop) && y > LoadF32(amd::kWanderYBottom) &&
            x > LoadF32(amd::kWanderMinX)) {
            // Only x is turned by the attack direction. With a direction of -1 the point (3, 3.5)
            // becomes (-3, 3.5) on the court.
            wp::AimAt(g, p, wp::AttackDirection(g) * x, y, 0.0f);
            break;
        }
    }
    // The new countdown is a whole number from 30 to 49, and it is set whether or not a point was
    // accepted.
    p->routine_timer =
        float(wp::kCountdownBase + int32_t(handler_calls::NextMatchRandom(g) % wp::kCountdownSpread));
}
TITLE_FUNCTION_SYNTHETIC(StepWander);

void InitBallSideFollow(Guest&, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> p = action_fields::OwnerOf(state);
    action_fields::MoveTimerOf(p) = 0.0f;
    const GuestPtr<be<float>> ball = wp::BallPosition();
    // The starting target is on the other side from the ball: -2 for a ball above y 0, otherwise
    // 2. A missing ball counts as not positive and gives 2.
    const bool positive = ball && float(ball[1]) > 0.0f;
    action_fields::MoveTargetOf(p) = LoadF32(positive ? amd::kFollowLow : amd::kFollowGap);
}
TITLE_FUNCTION_SYNTHETIC(InitBallSideFollow);

void StepBallSideFollow(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> p = action_fields::OwnerOf(state);
    if (int32_t(p->wait_steps) > 0) {
        p->wait_steps = int32_t(p->wait_steps) - 1;
        return;
    }
    // A blocked controller ends the step before the timer and the stored target are touched.
    if (handler_calls::GetControllerBlockFlag(g, p->controller) != 0) return;
    be<float>& timer = action_fields::MoveTimerOf(p);
    timer = float(timer) - LoadF32(amd::kStepTime);
    if (float(timer) < 0.0f) timer = LoadF32(amd::kFollowReload);

    const GuestPtr<be<float>> ball = wp::BallPosition();
    if (!ball) return;
    const GuestPtr<be<float>> pos(p->position);
    const float d = wp::AttackDirection(g);
    const float px = pos[0];
    const float py = pos[1];
    // How far the player is ahead of the ball in the attack frame. With d = -1, player x -5 and
    // ball x -1 this is 5 - 1 = 4: further along the attack, although its court x is smaller.
    const float ahead = d * px - d * float(ball[0]);
    const float by = ball[1];
    const float one = LoadF32(amd::kOne);
    const float zero = 0.0f;
    const float far = LoadF32(amd::kFollowFar);
    const float gap = LoadF32(amd::kFollowGap);

    // More than 3 ahead steps back and less than 1 ahead steps forward; from 1 to 3 x is left
    // alone, which keeps the player from swinging to and fro.
    const float fx = ahead > far                         ? LoadF32(amd::kNegativeUnit)
                     : ahead < LoadF32(amd::kFollowNear) ? one
                                                         : zero;
    be<float>& target_y = action_fields::MoveTargetOf(p);
    // The target stays 2 nearer the middle than the ball: ball y 5 gives 3 and -5 gives -3. For a
    // ball from -2 to 2 neither branch runs and the value stored in the player record stands, so
    // small moves across the middle do not switch sides.
    if (by > gap) {
        target_y = by - gap;
    } else if (by < LoadF32(amd::kFollowLow)) {
        target_y = by + gap;
    }
    // No sideways step within 2 of the target. For target 3, a player at y 5.5 is sent down and
    // one at 0.5 is sent up, while 1 to 5 is left alone.
    const float fy = py - gap > float(target_y)   ? LoadF32(amd::kNegativeUnit)
                     : py + gap < float(target_y) ? one
                                                  : zero;
    // The aim is a point 3 away from the player on each axis that needs a step, not the target
    // itself. Multiplying by d turns the step back into court x. With both steps zero the player
    // is aimed at its own position.
    wp::AimAt(g, p, px + d * fx * far, py + fy * far, pos[2]);
}
TITLE_FUNCTION_SYNTHETIC(StepBallSideFollow);

}  // namespace title
