// Waypoint pursuits, the open-spot pursuit and the reached query.

#include "generated/default/snapshots/waypoint_pursuit_methods.h"

#include <cmath>

#include "generated/default/core/float_ops.h"
#include "generated/default/snapshots/target_method_calls.h"
#include "generated/default/snapshots/target_method_data.h"

namespace title {

namespace {

namespace tcalls = target_calls;
namespace tdata = target_method_data;
namespace towner = target_owner;

// These step methods drive a player towards its stored waypoint by handing its controller a target
// on each step. Each one first lets the owner's wait_steps run out; the sideline and band pursuits
// run routine_timer down even before that, and stop once the reached mark is set. The set-up
// methods must have stored the waypoint and cleared that mark beforehand, because nothing here
// clears it. The open-spot pursuit works out a new target each time and uses neither the waypoint
// nor the mark.
inline constexpr int32_t kExpiredCode = 17;

// The routine timer falls by the step; once below zero the owner moves on to
// code 17 (the state is then gone). Gives whether the pursuit goes on.
bool RunPursuitTimer(Guest& g, GuestPtr<Player> owner) {
    owner->routine_timer = float(owner->routine_timer) - LoadF32(tdata::kStep);
    // A timer of exactly zero still goes on; only a value below zero ends the pursuit.
    if (!(float(owner->routine_timer) < 0.0f)) return true;
    // Callers return at once on false, because the state may not be used after the action changes.
    tcalls::SetPlayerAction(g, owner.address(), kExpiredCode, 1);
    return false;
}

// Counts one waiting step down; gives whether the owner still waits.
bool WaitOutSteps(GuestPtr<Player> owner) {
    // With wait_steps at 2, two calls return true and the third returns false. Zero or a negative
    // count never waits.
    if (int32_t(owner->wait_steps) <= 0) return false;
    owner->wait_steps = int32_t(owner->wait_steps) - 1;
    return true;
}

// One draw: a new waypoint x around the owner's, within [XMIN, x_max] (the
// upper bound applied first).
void ReaimWaypointX(Guest& g, GuestPtr<Player> owner, uint32_t x_max) {
    const float u = float(tcalls::NextMatchRandom(g) % 1000);
    // The draw is 0 to 999, scaled and then shifted down by kArriveY, so a draw of 0 gives an
    // offset of minus kArriveY before the swing is applied.
    const float offset = MulAdd(u, LoadF32(tdata::kDrawScale), -LoadF32(tdata::kArriveY));
    float x = MulAdd(offset, LoadF32(tdata::kSwing), towner::PositionOf(owner)[0]);
    if (x > LoadF32(x_max)) x = LoadF32(x_max);
    if (x < LoadF32(tdata::kPursuitXMin)) x = LoadF32(tdata::kPursuitXMin);
    // Only x changes. The waypoint keeps its y, so the y distance that decides arrival is not
    // affected by a new draw.
    towner::WaypointOf(owner)[0] = x;
}

float WaypointYDistance(GuestPtr<Player> owner) {
    return std::fabs(float(towner::PositionOf(owner)[1]) - float(towner::WaypointOf(owner)[1]));
}

void SteerAtWaypoint(Guest& g, GuestPtr<Player> owner, uint32_t controller) {
    tcalls::SetControllerTarget(g, controller, towner::WaypointOf(owner).address());
}

// Whether no opponent stands within one unit of the way from the owner to the
// end point at x.
bool IsWayToEndClear(Guest& g, GuestPtr<Player> owner, float end_x, uint32_t end) {
    // The end takes the owner's own y and height, so the tested way runs parallel to the x axis.
    // The point is left in the caller's 12-byte buffer, which then serves as the target if the way
    // is clear.
    const GuestPtr<be<float>> p = towner::PositionOf(owner);
    const GuestPtr<be<float>> e(end);
    e[0] = end_x;
    e[1] = float(p[1]);
    e[2] = float(p[2]);
    const uint32_t opponents = towner::TeamOf(owner)->opponent;
    return tcalls::CountTeamPlayersNearSegment(g, opponents, 0, p.address(), end, LoadF32(tdata::kOne)) == 0;
}

}  // namespace

void PursueSidelineWaypoint(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    // The timer comes before the two other exits, so it also falls while the owner waits or has
    // already reached the waypoint, and the action still ends.
    if (!RunPursuitTimer(g, owner)) return;
    if (WaitOutSteps(owner)) return;
    if (towner::WaypointReachedOf(owner) != 0) return;
    const uint32_t controller = owner->controller;
    const float dy = WaypointYDistance(owner);
    if (!tcalls::GetControllerRuleFlag(g, controller)) {
        tcalls::SetControllerTargetFlagged(g, controller, towner::WaypointOf(owner).address());
        if (dy < LoadF32(tdata::kArriveY)) towner::WaypointReachedOf(owner) = 1;
        return;
    }
    // With the rule flag set, arrival is not tested at all: the step only draws a new x and steers
    // there.
    ReaimWaypointX(g, owner, tdata::kSidelineXMax);
    SteerAtWaypoint(g, owner, controller);
}
TITLE_FUNCTION_SYNTHETIC(PursueSidelineWaypoint);

void PursueBandWaypoint(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    if (!RunPursuitTimer(g, owner)) return;
    if (WaitOutSteps(owner)) return;
    if (towner::WaypointReachedOf(owner) != 0) return;
    const uint32_t controller = owner->controller;
    // The waypoint is set as the target first; the arrival branch below replaces it with the
    // owner's own position.
    SteerAtWaypoint(g, owner, controller);
    const float arrive = LoadF32(tdata::kArriveY);
    if (WaypointYDistance(owner) < arrive) {
        // Arrived in y: stand still and let the (shortened) timer run out.
        if (float(owner->routine_timer) > arrive) owner->routine_timer = arrive;
        tcalls::SetControllerTarget(g, controller, owner->position);
        return;
    }
    // With the flag clear, the owner keeps steering until its x leaves the range from kPursuitXMin
    // to kBandXMax, which ends the action early.
    if (!tcalls::GetControllerRuleFlag(g, controller)) {
        const float x = towner::PositionOf(owner)[0];
        if (x > LoadF32(tdata::kBandXMax) || x < LoadF32(tdata::kPursuitXMin)) {
            towner::WaypointReachedOf(owner) = 1;
            tcalls::SetPlayerAction(g, owner.address(), kExpiredCode, 1);
        }
        return;
    }
    // The new point is steered at from the next step on.
    ReaimWaypointX(g, owner, tdata::kBandXMax);
}
TITLE_FUNCTION_SYNTHETIC(PursueBandWaypoint);

void PursueWaypointOrFlag(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    // No timer runs here, so this method never changes the action itself; it only sets the mark.
    if (WaitOutSteps(owner)) return;
    const uint32_t controller = owner->controller;
    SteerAtWaypoint(g, owner, controller);
    // The target is set before this query, so the answer concerns the current waypoint. Steering
    // goes on in later steps even after the mark is set.
    if (tcalls::GetControllerRuleFlag(g, controller) || tcalls::IsControllerAtTarget(g, controller))
        towner::WaypointReachedOf(owner) = 1;
}
TITLE_FUNCTION_SYNTHETIC(PursueWaypointOrFlag);

void PursueWaypoint(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    if (WaitOutSteps(owner)) return;
    const uint32_t controller = owner->controller;
    SteerAtWaypoint(g, owner, controller);
    if (tcalls::IsControllerAtTarget(g, controller)) towner::WaypointReachedOf(owner) = 1;
}
TITLE_FUNCTION_SYNTHETIC(PursueWaypoint);

void PursueOpenSpot(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    if (WaitOutSteps(owner)) return;
    StackBuffer spot(g, 12);
    StackBuffer high_end(g, 12);
    StackBuffer low_end(g, 12);
    // The spot is filled first and stays the target unless an end test below succeeds.
    tcalls::ProcessPlayerRecordList(g, spot.address(), owner.address());
    uint32_t target = spot.address();
    const float x = towner::PositionOf(owner)[0];
    // The x test comes first, so opponents are counted only when the owner is already near that
    // end. The same holds for the low end.
    if (x > LoadF32(tdata::kEdgeTriggerHigh) &&
        IsWayToEndClear(g, owner, LoadF32(tdata::kEdgeHigh), high_end.address()))
        target = high_end.address();
    if (x < LoadF32(tdata::kPursuitXMin) &&
        IsWayToEndClear(g, owner, LoadF32(tdata::kEdgeLow), low_end.address()))
        target = low_end.address();
    // The target may lie in any of the three stack buffers, so the call has to happen while they
    // are still in scope.
    tcalls::SetControllerTargetFlagged(g, owner->controller, target);
}
TITLE_FUNCTION_SYNTHETIC(PursueOpenSpot);

uint32_t IsWaypointReached(Guest&, GuestPtr<PlayerActionState> state) {
    return towner::WaypointReachedOf(towner::OwnerOf(state)) != 0 ? 1 : 0;
}
TITLE_FUNCTION_SYNTHETIC(IsWaypointReached);

}  // namespace title
