// Carry to the reference point, hold, hand on; and the catch for a restart.

#include "generated/default/snapshots/hold_release_methods.h"

#include "generated/default/core/float_ops.h"
#include "generated/default/snapshots/target_method_calls.h"
#include "generated/default/snapshots/target_method_data.h"

namespace title {

namespace {

namespace tcalls = target_calls;
namespace tdata = target_method_data;
namespace towner = target_owner;

inline constexpr int32_t kReceiverCode = 15;
// Compared with the hold clock, which TargetMatchReferencePoint zeroes and AddHoldStep advances.
inline constexpr float kHandOnTime = 1.0f;
// The virtual slot HoldPadStep calls, so the step that runs is the one belonging to the state's
// own class.
inline constexpr uint32_t kStepSlot = 2;

// Copies the point from the running match on each call, so repeated steps follow it if it changes.
void AimAtReferencePoint(Guest& g, GuestPtr<Player> owner) {
    StackBuffer point(g, 12);
    tcalls::CopyReferencePoint(g, point.address(), towner::Running().address());
    tcalls::SetControllerTarget(g, owner->controller, point.address());
}

// The clock is kept with the owner, not in the action state, so the computer step and the pad step
// advance the same value.
void AddHoldStep(GuestPtr<Player> owner) {
    towner::HoldElapsedOf(owner) = float(towner::HoldElapsedOf(owner)) + LoadF32(tdata::kStep);
}

// The first of the five (the owner among them) that waits in code 15, else a
// teammate near a random aim (x drawn first); 0 for none.
uint32_t ChooseHoldReceiver(Guest& g, GuestPtr<Player> owner) {
    // The lowest index wins when several wait. The random draws below happen only when nobody
    // does, so this loop also decides whether the match generator moves on.
    for (int32_t i = 0; i < 5; ++i) {
        const uint32_t m = tcalls::GetTeamPlayer(g, owner->team, i);
        if (tcalls::IsActionCode15(g, m)) return m;
    }
    // The aim runs from -50 to 49 on each axis. The cast comes before the subtraction because a
    // draw of 10 must give -40, which an unsigned difference would wrap to a huge value.
    const float ax = float(int32_t(tcalls::NextMatchRandom(g) % 100) - 50);
    const float ay = float(int32_t(tcalls::NextMatchRandom(g) % 100) - 50);
    return tcalls::FindTeammateNearAim(g, owner.address(), ax, ay);
}

}  // namespace

void TargetMatchReferencePoint(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    AimAtReferencePoint(g, owner);
    // Only the clock restarts here; the reached flag is left as it is.
    towner::HoldElapsedOf(owner) = 0.0f;
}
TITLE_FUNCTION_SYNTHETIC(TargetMatchReferencePoint);

void HoldAndReleaseStep(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    const uint32_t controller = owner->controller;
    AimAtReferencePoint(g, owner);
    // Reads the flag as an earlier step left it. The step that arrives therefore still runs in
    // state 1, and the next one changes to state 3.
    if (towner::HoldTargetReachedOf(owner) == 0) {
        tcalls::SetControllerState1(g, controller);
    } else {
        tcalls::SetControllerState3(g, controller);
        StackBuffer origin(g, 12);  // zeroed: the zero point replaces the reference point
        tcalls::SetControllerTarget(g, controller, origin.address());
    }
    if (owner->holds_ball == 0) {
        // The flag belongs to the owner and would outlast this state, so it is cleared before the
        // action changes.
        towner::HoldTargetReachedOf(owner) = 0;
        tcalls::SetPlayerAction(g, owner.address(), 1, 1);
        return;  // the state is gone
    }
    // The flag latches: once set, it stays until the ball is lost or ClearHoldTargetReached runs.
    // It has to, since later steps aim at the zero point instead of the reference point.
    if (tcalls::IsControllerAtTarget(g, controller)) towner::HoldTargetReachedOf(owner) = 1;
    if (towner::HoldTargetReachedOf(owner) == 0) return;

    AddHoldStep(owner);
    // A clock of exactly 1.0 is enough. An owner with a pad number of 0 or more never hands on by
    // itself. The clock is not reset here, so a step that finds no usable receiver is followed by
    // another try on the next one.
    if (!(float(towner::HoldElapsedOf(owner)) >= kHandOnTime) || int32_t(owner->pad) >= 0) return;
    const uint32_t receiver = ChooseHoldReceiver(g, owner);
    if (receiver == 0) return;
    // A receiver outside the play area is passed over for this step.
    if (!tcalls::IsOutsidePlayArea(g, receiver)) tcalls::PassBallWhenGrounded(g, owner.address(), receiver);
}
TITLE_FUNCTION_SYNTHETIC(HoldAndReleaseStep);

void HoldPadStep(Guest& g, GuestPtr<PlayerActionState> state, uint32_t pad_input) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    if (towner::HoldTargetReachedOf(owner) == 0) {
        // The owner was read before this call because the step may replace the state, as
        // HoldAndReleaseStep does when the ball is gone. Only the owner is used afterwards.
        CallVirtual(g, state.address(), kStepSlot);
        tcalls::UpdatePlayerAction(g, owner.address(), pad_input, 1);
        return;
    }
    tcalls::SetControllerState3(g, owner->controller);
    // The virtual step is not run on this path, so the clock advances here instead. No hand-on
    // time is tested.
    AddHoldStep(owner);
    tcalls::UpdatePlayerAction(g, owner.address(), pad_input, 0);
}
TITLE_FUNCTION_SYNTHETIC(HoldPadStep);

void CatchBallStep(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    const GuestPtr<Ball> ball = towner::BallOfSession();
    const bool at_target = tcalls::IsControllerAtTarget(g, owner->controller);
    const bool ball_low = float(towner::BallPosition(ball)[2]) < LoadF32(tdata::kCatchHeight);
    if (!(at_target && ball_low) && owner->holds_ball == 0) return;
    // An owner above the ground waits, even with the ball already in hand. The link then comes
    // before the restart, so that the restart begins with this owner as the holder.
    if (float(towner::PositionOf(owner)[2]) > LoadF32(tdata::kZero)) return;
    tcalls::LinkPlayerRecord(g, ball.address(), owner.address());
    tcalls::BeginRestartPossession(g, towner::Running()->play_state);
}
TITLE_FUNCTION_SYNTHETIC(CatchBallStep);

void EnterActionControllerState3(Guest& g, GuestPtr<PlayerActionState> state) {
    tcalls::SetControllerState3(g, towner::OwnerOf(state)->controller);
}
TITLE_FUNCTION_SYNTHETIC(EnterActionControllerState3);

void ClearHoldTargetReached(Guest&, GuestPtr<PlayerActionState> state) {
    towner::HoldTargetReachedOf(towner::OwnerOf(state)) = 0;
}
TITLE_FUNCTION_SYNTHETIC(ClearHoldTargetReached);

}  // namespace title
