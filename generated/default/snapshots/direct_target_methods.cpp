// Direct targets and the ball chase.

#include "generated/default/snapshots/direct_target_methods.h"

#include "generated/default/core/float_ops.h"
#include "generated/default/snapshots/action_method_calls.h"
#include "generated/default/snapshots/action_method_data.h"

namespace title {

namespace {

namespace mc = method_calls;
namespace amd = action_method_data;
namespace ao = action_owner;

void AimOwnerAt(Guest& g, GuestPtr<PlayerActionState> state, uint32_t point) {
    mc::SetControllerTarget(g, ao::OwnerOf(state)->controller, point);
}

}  // namespace

void TargetSelectedPadPlayer(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> selected(mc::FindSelectedPadPlayer(g, ao::Running().address()));
    if (!selected) return;
    AimOwnerAt(g, state, selected->position);
}
TITLE_FUNCTION_SYNTHETIC(TargetSelectedPadPlayer);

void TargetBallPosition(Guest& g, GuestPtr<PlayerActionState> state) {
    StackBuffer point(g, 12);
    const GuestPtr<be<float>> ball = ao::BallPosition(ao::BallOfSession());
    for (uint32_t i = 0; i < 3; ++i) point.As<be<float>>()[i] = float(ball[i]);
    AimOwnerAt(g, state, point.address());
}
TITLE_FUNCTION_SYNTHETIC(TargetBallPosition);

void TargetOwnPosition(Guest& g, GuestPtr<PlayerActionState> state) {
    AimOwnerAt(g, state, ao::OwnerOf(state)->position);
}
TITLE_FUNCTION_SYNTHETIC(TargetOwnPosition);

void TargetRandomAttackPoint(Guest& g, GuestPtr<PlayerActionState> state) {
    const float scale = LoadF32(amd::kAttackScale);
    const float a1 = float(mc::NextMatchRandom(g) % 1000) * scale;
    const float a2 = MulAdd(float(mc::NextMatchRandom(g) % 2000), scale, -1.0f);
    const float d = mc::GetSide0AttackDirection(g, ao::Running().address());
    StackBuffer point(g, 12);
    const GuestPtr<be<float>> t = point.As<be<float>>();
    t[0] = LoadF32(amd::kAttackDepth) * (d * a1);
    t[1] = LoadF32(amd::kAttackWidth) * a2;
    t[2] = 0.0f;
    AimOwnerAt(g, state, point.address());
}
TITLE_FUNCTION_SYNTHETIC(TargetRandomAttackPoint);

void ChaseBallStep(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = ao::OwnerOf(state);
    if (owner->holds_ball != 0) {
        mc::SetPlayerAction(g, owner.address(), 1, 1);
        return;  // the state is gone
    }
    const uint32_t ball = ao::BallOfSession().address();
    StackBuffer near_point(g, 12);
    const GuestPtr<be<float>> q = near_point.As<be<float>>();
    mc::PredictBallPosition(g, near_point.address(), ball, LoadF32(amd::kNearLeadTime));
    const GuestPtr<be<float>> p = ao::PositionOf(owner);
    const float dx = float(q[0]) - float(p[0]);
    const float dy = float(q[1]) - float(p[1]);
    const float distance_sq = dx * dx + dy * dy;
    const float height = q[2];
    if (distance_sq < LoadF32(amd::kCatchRadiusSq) && LoadF32(amd::kCatchLow) < height &&
        height < LoadF32(amd::kCatchHigh)) {
        mc::UpdatePlayerPositioning(g, owner.address(), 0);
        return;
    }
    StackBuffer chase_point(g, 12);
    mc::PredictBallPosition(g, chase_point.address(), ball, LoadF32(amd::kChaseLeadTime));
    mc::SetControllerTargetFlagged(g, owner->controller, chase_point.address());
}
TITLE_FUNCTION_SYNTHETIC(ChaseBallStep);

}  // namespace title
