// Carry to the reference point, hold, hand on; and the catch for a restart.

#include "generated/default/snapshots/hold_release_methods.h"

#include "generated/default/core/float_ops.h"
#include "generated/default/snapshots/action_method_calls.h"
#include "generated/default/snapshots/action_method_data.h"

namespace title {

namespace {

namespace mc = method_calls;
namespace amd = action_method_data;
namespace ao = action_owner;

inline constexpr int32_t kReceiverCode = 15;
inline constexpr float kHandOnTime = 1.0f;
inline constexpr uint32_t kStepSlot = 2;

void AimAtReferencePoint(Guest& g, GuestPtr<Player> owner) {
    StackBuffer point(g, 12);
    mc::CopyReferencePoint(g, point.address(), ao::Running().address());
    mc::SetControllerTarget(g, owner->controller, point.address());
}

void AddHoldStep(GuestPtr<Player> owner) {
    ao::HoldElapsedOf(owner) = float(ao::HoldElapsedOf(owner)) + LoadF32(amd::kStep);
}

// The first of the five (the owner among them) that waits in code 15, else a
// teammate near a random aim (x drawn first); 0 for none.
uint32_t ChooseHoldReceiver(Guest& g, GuestPtr<Player> owner) {
    for (int32_t i = 0; i < 5; ++i) {
        const uint32_t m = mc::GetTeamPlayer(g, owner->team, i);
        if (mc::IsActionCode15(g, m)) return m;
    }
    const float ax = float(int32_t(mc::NextMatchRandom(g) % 100) - 50);
    const float ay = float(int32_t(mc::NextMatchRandom(g) % 100) - 50);
    return mc::FindTeammateNearAim(g, owner.address(), ax, ay);
}

}  // namespace

void TargetMatchReferencePoint(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = ao::OwnerOf(state);
    AimAtReferencePoint(g, owner);
    ao::HoldElapsedOf(owner) = 0.0f;
}
TITLE_FUNCTION_SYNTHETIC(TargetMatchReferencePoint);

void HoldAndReleaseStep(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = ao::OwnerOf(state);
    const uint32_t controller = owner->controller;
    AimAtReferencePoint(g, owner);
    if (ao::HoldTargetReachedOf(owner) == 0) {
        mc::SetControllerState1(g, controller);
    } else {
        mc::SetControllerState3(g, controller);
        StackBuffer origin(g, 12);  // zeroed: the zero point replaces the reference point
        mc::SetControllerTarget(g, controller, origin.address());
    }
    if (owner->holds_ball == 0) {
        ao::HoldTargetReachedOf(owner) = 0;
        mc::SetPlayerAction(g, owner.address(), 1, 1);
        return;  // the state is gone
    }
    if (mc::IsControllerAtTarget(g, controller)) ao::HoldTargetReachedOf(owner) = 1;
    if (ao::HoldTargetReachedOf(owner) == 0) return;

    AddHoldStep(owner);
    if (!(float(ao::HoldElapsedOf(owner)) >= kHandOnTime) || int32_t(owner->pad) >= 0) return;
    const uint32_t receiver = ChooseHoldReceiver(g, owner);
    if (receiver == 0) return;
    // A receiver outside the play area is passed over for this step.
    if (!mc::IsOutsidePlayArea(g, receiver)) mc::PassBallWhenGrounded(g, owner.address(), receiver);
}
TITLE_FUNCTION_SYNTHETIC(HoldAndReleaseStep);

void HoldPadStep(Guest& g, GuestPtr<PlayerActionState> state, uint32_t pad_input) {
    const GuestPtr<Player> owner = ao::OwnerOf(state);
    if (ao::HoldTargetReachedOf(owner) == 0) {
        CallVirtual(g, state.address(), kStepSlot);
        mc::UpdatePlayerAction(g, owner.address(), pad_input, 1);
        return;
    }
    mc::SetControllerState3(g, owner->controller);
    AddHoldStep(owner);
    mc::UpdatePlayerAction(g, owner.address(), pad_input, 0);
}
TITLE_FUNCTION_SYNTHETIC(HoldPadStep);

void CatchBallStep(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = ao::OwnerOf(state);
    const GuestPtr<Ball> ball = ao::BallOfSession();
    const bool at_target = mc::IsControllerAtTarget(g, owner->controller);
    const bool ball_low = float(ao::BallPosition(ball)[2]) < LoadF32(amd::kCatchHeight);
    if (!(at_target && ball_low) && owner->holds_ball == 0) return;
    if (float(ao::PositionOf(owner)[2]) > LoadF32(amd::kZero)) return;
    mc::LinkPlayerRecord(g, ball.address(), owner.address());
    mc::BeginRestartPossession(g, ao::Running()->play_state);
}
TITLE_FUNCTION_SYNTHETIC(CatchBallStep);

void EnterActionControllerState3(Guest& g, GuestPtr<PlayerActionState> state) {
    mc::SetControllerState3(g, ao::OwnerOf(state)->controller);
}
TITLE_FUNCTION_SYNTHETIC(EnterActionControllerState3);

void ClearHoldTargetReached(Guest&, GuestPtr<PlayerActionState> state) {
    ao::HoldTargetReachedOf(ao::OwnerOf(state)) = 0;
}
TITLE_FUNCTION_SYNTHETIC(ClearHoldTargetReached);

}  // namespace title
