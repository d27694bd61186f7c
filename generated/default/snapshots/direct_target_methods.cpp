// Direct targets and the ball chase.

#include "generated/default/snapshots/direct_target_methods.h"

#include "generated/default/core/float_ops.h"
#include "generated/default/snapshots/target_method_calls.h"
#include "generated/default/snapshots/target_method_data.h"

namespace title {

namespace {

namespace tcalls = target_calls;
namespace tdata = target_method_data;
namespace towner = target_owner;

// The point is a guest address of three floats. The callers pass either a player record's position
// or a stack buffer filled just before the call.
void AimOwnerAt(Guest& g, GuestPtr<PlayerActionState> state, uint32_t point) {
    tcalls::SetControllerTarget(g, towner::OwnerOf(state)->controller, point);
}

}  // namespace

void TargetSelectedPadPlayer(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> selected(tcalls::FindSelectedPadPlayer(g, towner::Running().address()));
    if (!selected) return;
    AimOwnerAt(g, state, selected->position);
}
TITLE_FUNCTION_SYNTHETIC(TargetSelectedPadPlayer);

void TargetBallPosition(Guest& g, GuestPtr<PlayerActionState> state) {
    StackBuffer point(g, 12);
    const GuestPtr<be<float>> ball = towner::BallPosition(towner::BallOfSession());
    // Takes the three coordinates one by one into a buffer of its own, so the controller is handed
    // the ball's position as of this call and not the address of the ball's own record.
    for (uint32_t i = 0; i < 3; ++i) point.As<be<float>>()[i] = float(ball[i]);
    AimOwnerAt(g, state, point.address());
}
TITLE_FUNCTION_SYNTHETIC(TargetBallPosition);

void TargetOwnPosition(Guest& g, GuestPtr<PlayerActionState> state) {
    AimOwnerAt(g, state, towner::OwnerOf(state)->position);
}
TITLE_FUNCTION_SYNTHETIC(TargetOwnPosition);

void TargetRandomAttackPoint(Guest& g, GuestPtr<PlayerActionState> state) {
    const float scale = LoadF32(tdata::kAttackScale);
    const float a1 = float(tcalls::NextMatchRandom(g) % 1000) * scale;
    // Each draw has its own statement, which fixes their order. The first gives 0 to 999 scales;
    // the second starts at -1 for a draw of 0 and rises by one scale per unit, up to a draw of
    // 1999.
    const float a2 = MulAdd(float(tcalls::NextMatchRandom(g) % 2000), scale, -1.0f);
    const float d = tcalls::GetSide0AttackDirection(g, towner::Running().address());
    StackBuffer point(g, 12);
    const GuestPtr<be<float>> t = point.As<be<float>>();
    // The direction multiplies only the depth term, so a sign change of d mirrors the point in x
    // and leaves y alone.
    t[0] = LoadF32(tdata::kAttackDepth) * (d * a1);
    t[1] = LoadF32(tdata::kAttackWidth) * a2;
    t[2] = 0.0f;
    AimOwnerAt(g, state, point.address());
}
TITLE_FUNCTION_SYNTHETIC(TargetRandomAttackPoint);

void ChaseBallStep(Guest& g, GuestPtr<PlayerActionState> state) {
    // Taken from the state before anything else, because the action change below ends the state
    // while the owner's record is still needed as its argument.
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    if (owner->holds_ball != 0) {
        tcalls::SetPlayerAction(g, owner.address(), 1, 1);
        return;  // the state is gone
    }
    const uint32_t ball = towner::BallOfSession().address();
    StackBuffer near_point(g, 12);
    const GuestPtr<be<float>> q = near_point.As<be<float>>();
    // The reach test looks at where the ball will be after the near lead time, not at where it is
    // now.
    tcalls::PredictBallPosition(g, near_point.address(), ball, LoadF32(tdata::kNearLeadTime));
    const GuestPtr<be<float>> p = towner::PositionOf(owner);
    const float dx = float(q[0]) - float(p[0]);
    const float dy = float(q[1]) - float(p[1]);
    // Only x and y count here; height has its own test. The value stays squared to match the
    // squared radius: offsets of 3 and 4 give 25, to be compared with a radius of 5 as 25. All
    // three comparisons are strict, so a ball exactly on a limit is still chased.
    const float distance_sq = dx * dx + dy * dy;
    const float height = q[2];
    if (distance_sq < LoadF32(tdata::kCatchRadiusSq) && LoadF32(tdata::kCatchLow) < height &&
        height < LoadF32(tdata::kCatchHigh)) {
        tcalls::UpdatePlayerPositioning(g, owner.address(), 0);
        return;
    }
    StackBuffer chase_point(g, 12);
    // A second prediction with its own lead time, made only once the reach test has failed. The
    // near point decides between positioning and chasing and is never used as the target.
    tcalls::PredictBallPosition(g, chase_point.address(), ball, LoadF32(tdata::kChaseLeadTime));
    tcalls::SetControllerTargetFlagged(g, owner->controller, chase_point.address());
}
TITLE_FUNCTION_SYNTHETIC(ChaseBallStep);

}  // namespace title
