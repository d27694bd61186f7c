// Waypoint set-up: sideline, band edge, formation point, random point.

#include "generated/default/snapshots/waypoint_setup_methods.h"

#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/snapshots/target_method_calls.h"
#include "generated/default/snapshots/target_method_data.h"

namespace title {

namespace {

namespace tcalls = target_calls;
namespace tdata = target_method_data;
namespace towner = target_owner;

// These methods choose the point that the pursuit steps later steer at and store it on the owner.
// They take it from the owner's position, a formation table or random draws, and write it through
// one helper that also clears the reached mark, so a new waypoint starts as not reached. The
// sideline method can instead keep the old point and set the mark, which makes its pursuit idle.
// The sideline and band methods also load the routine timer that their pursuits run down.
void StoreWaypoint(GuestPtr<Player> owner, float x, float y, float height) {
    const GuestPtr<be<float>> w = towner::WaypointOf(owner);
    w[0] = x;
    w[1] = y;
    w[2] = height;
    towner::WaypointReachedOf(owner) = 0;
}

// One, the negative unit, or the component itself when it is zero (or NaN).
float UnitSign(float v) {
    if (v > 0.0f) return LoadF32(tdata::kOne);
    if (v < 0.0f) return LoadF32(tdata::kNegativeUnit);
    // A zero component passes through, so the random point does not move along that axis.
    return v;
}

}  // namespace

void SetSidelineWaypoint(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    const GuestPtr<be<float>> p = towner::PositionOf(owner);
    const float py = p[1];
    int32_t same = 0;
    int32_t other = 0;
    for (int32_t i = 0; i < 5; ++i) {
        const GuestPtr<Player> m(tcalls::GetTeamPlayer(g, owner->team, i));
        // A positive product means both players are on the same side of y = 0. A player exactly on
        // the line counts as other, and an owner with y = 0 gets 0 against 5 and stays.
        if (float(towner::PositionOf(m)[1]) * py > 0.0f) {
            ++same;
        } else {
            ++other;
        }
    }
    // The five counts cannot tie: 3 against 2 sends the owner to the sideline, 2 against 3 keeps
    // it where it is.
    if (same < other) {
        towner::WaypointReachedOf(owner) = 1;  // stay: the old waypoint is kept
    } else {
        const float y = py < 0.0f ? LoadF32(tdata::kSideLow) : LoadF32(tdata::kSideHigh);
        StoreWaypoint(owner, p[0], y, p[2]);
    }
    // The timer is loaded on both paths, so an owner that stays also leaves the action when it
    // runs out.
    owner->routine_timer = LoadF32(tdata::kSpread);
}
TITLE_FUNCTION_SYNTHETIC(SetSidelineWaypoint);

void SetBandWaypoint(Guest&, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    const GuestPtr<be<float>> p = towner::PositionOf(owner);
    // A y of zero goes to the high edge. Only y is moved; x and height stay the owner's own.
    const float y = float(p[1]) < 0.0f ? LoadF32(tdata::kBandLow) : LoadF32(tdata::kBandHigh);
    StoreWaypoint(owner, p[0], y, p[2]);
    owner->routine_timer = LoadF32(tdata::kSpread);
}
TITLE_FUNCTION_SYNTHETIC(SetBandWaypoint);

void SetFormationWaypoint(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    const GuestPtr<Team> team = towner::TeamOf(owner);
    int32_t row = towner::FormationRowOf(team);
    // Row 1 has an alternate set, kept as the fifth row of the table.
    if (row == 1 && towner::AlternateSetOf(team) != 0) row = 4;
    // The table has five rows: any other row would read past it.
    if (row < 0 || row >= tdata::kFormationRows) {
        AssertMsgValue(g, 0, tdata::kFormationRowMessage, row);
        return;
    }
    // Entries lie row by row: row 2, place 3 is entry 2 * kLineupPlaces + 3. Each starts with x, y
    // and height as three 4-byte floats.
    const uint32_t entry =
        tdata::kFormationTable +
        tdata::kFormationEntrySize * uint32_t(tdata::kLineupPlaces * row + towner::LineupIndexOf(owner));
    const float ex = LoadF32(entry);
    const float ey = LoadF32(entry + 4);
    const float eh = LoadF32(entry + 8);
    const float d = tcalls::GetSide0AttackDirection(g, towner::Running().address());
    // Only x follows the attack direction: with d at -1, a table x of 10 is stored as -10.
    StoreWaypoint(owner, ex * d, ey, eh);
}
TITLE_FUNCTION_SYNTHETIC(SetFormationWaypoint);

void SetRandomWaypoint(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = towner::OwnerOf(state);
    const uint32_t match = towner::Running().address();

    const int32_t sector = int32_t(tcalls::NextMatchRandom(g) % 8);
    float dir[3];
    {
        StackBuffer out(g, 12);
        tcalls::GetSectorDirection(g, out.address(), sector);
        // The direction is copied out because the guest buffer ends with this block.
        for (uint32_t i = 0; i < 3; ++i) dir[i] = out.As<be<float>>()[i];
    }
    const float sx = UnitSign(dir[0]);
    const float sy = UnitSign(dir[1]);

    const float spread = LoadF32(tdata::kSpread);
    const float one = LoadF32(tdata::kOne);
    const float u = float(tcalls::NextMatchRandom(g) % 1000) * LoadF32(tdata::kDrawScale);
    // A draw of 0 gives a distance of exactly kOne, so the point is always moved by at least the
    // unit.
    const float dist = MulAdd(u, spread, one);

    const float d = tcalls::GetSide0AttackDirection(g, match);
    const GuestPtr<be<float>> p = towner::PositionOf(owner);
    float tx = d * float(p[0]) + dist * sx;
    float ty = d * float(p[1]) + dist * sy;
    // The height uses the raw direction component, not its sign, and no bound below applies to it.
    const float th = d * float(p[2]) + dist * dir[2];

    const float depth = LoadF32(tdata::kRandomWaypointDepth);
    const int32_t place = towner::LineupIndexOf(owner);
    // Places 0, 1 and 4 may stay up to kSpread short of the depth; the other places are pushed at
    // least kOne beyond it.
    const float xl = (place == 0 || place == 1 || place == 4) ? depth - spread : depth + one;
    const bool positive_side = d * float(p[1]) > 0.0f;
    const float yl = LoadF32(positive_side ? tdata::kYLowPos : tdata::kYLowNeg);
    const float yh = LoadF32(positive_side ? tdata::kYHighPos : tdata::kYHighNeg);
    float xh = LoadF32(tdata::kXHighOther);
    if (place == 0 || place == 1) {
        const float ball_x = towner::BallPosition(towner::BallOfSession())[0];
        // For places 0 and 1 the depth is the upper x bound while the ball is beyond it; otherwise
        // kXHighBall applies.
        xh = depth < d * ball_x ? depth : LoadF32(tdata::kXHighBall);
    }

    // In this order: where the bounds cross, the later one wins.
    if (tx < xl) tx = xl;
    if (ty < yl) ty = yl;
    // If xl were 12 and xh 10, a tx of 5 would be raised to 12 and then cut to 10.
    if (xh < tx) tx = xh;
    if (ty > yh) ty = yh;

    // Beyond the depth the waypoint keeps out of the middle lane.
    if (depth < tx) {
        // A ty of exactly zero is moved to the positive edge of the lane, since this test runs
        // first.
        if (!(ty < 0.0f) && LoadF32(tdata::kLanePos) > ty) ty = LoadF32(tdata::kLanePos);
        if (!(ty > 0.0f) && LoadF32(tdata::kLaneNeg) < ty) ty = LoadF32(tdata::kLaneNeg);
    }

    const float d_again = tcalls::GetSide0AttackDirection(g, match);
    StoreWaypoint(owner, d_again * tx, ty, th);
}
TITLE_FUNCTION_SYNTHETIC(SetRandomWaypoint);

}  // namespace title
