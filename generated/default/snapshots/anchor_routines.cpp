// Anchor following: one step length toward the anchor on each axis the owner
// is more than the margin away on, or a plain target on the spot inside it.

#include "generated/default/snapshots/anchor_routines.h"

#include "generated/default/sim/ball_throws.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/snapshots/play_routine_access.h"

namespace title {

using namespace play_routines;
namespace prd = play_routine_data;

namespace {

struct Anchor {
    float x;  // attack frame
    float y;
    // Not a height to reach: StepTowardAnchor multiplies it by the step length and adds it to the
    // owner's own height.
    float height_term;
};

// The step sign of one axis. The bound tested second wins when both hold,
// which only a negative margin allows.
float StepSign(float at, float anchor, float margin, bool upper_first) {
    const float zero = LoadF32(prd::kZero);
    const float one = LoadF32(prd::kOne);
    const float neg = LoadF32(prd::kNegativeUnit);
    // Both comparisons are strict, so standing exactly on a bound gives no step. With anchor 5 and
    // margin 1, a position of 6.5 takes the negative unit, 3 takes one, and 6 keeps zero.
    float sign = zero;
    if (upper_first) {
        if (at > anchor + margin) sign = neg;
        if (at < anchor - margin) sign = one;
    } else {
        if (at < anchor - margin) sign = one;
        if (at > anchor + margin) sign = neg;
    }
    return sign;
}

// The x axis is compared in the attack frame and turned back by a second multiplication with d,
// which undoes the first only when d is 1 or -1. For example, with d = -1, world x = -4 becomes 4;
// a step of 2 toward a larger anchor gives 6, written as -6.
void StepTowardAnchor(Guest& g, GuestPtr<Player> owner, const Anchor& a, float margin, bool upper_first) {
    const float d = AttackDirection(g);
    const GuestPtr<be<float>> p = PositionOf(owner);
    const float xp = float(p[0]) * d;
    const float fx = StepSign(xp, a.x, margin, upper_first);
    const float fy = StepSign(p[1], a.y, margin, upper_first);
    const float s = LoadF32(prd::kStepLength);

    StackBuffer buffer(g, 12);
    const GuestPtr<be<float>> t = buffer.As<be<float>>();
    t[0] = d * (xp + s * fx);
    t[1] = float(p[1]) + s * fy;
    t[2] = float(p[2]) + s * a.height_term;

    const float zero = LoadF32(prd::kZero);
    const GuestPtr<PlayerController> controller(owner->controller);
    // Exact comparison works because the signs are copies of the loaded constants, not computed
    // values. The height term plays no part in this choice.
    if (fx == zero && fy == zero) {
        SetControllerTarget(g, controller, t);
    } else {
        SetControllerTargetFlagged(g, controller, t);
    }
}

// The lead is added after x is in the attack frame, so it points ahead whichever way the attack
// runs: x = -3, d = -1 and lead 1 give 4, which is world -4. The reference's own height becomes
// the height term. Without a reference no target is set.
void FollowPlayer(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference, float lead) {
    if (!reference) return;
    const GuestPtr<be<float>> r = PositionOf(reference);
    const Anchor a{float(r[0]) * AttackDirection(g) + lead, r[1], r[2]};
    StepTowardAnchor(g, OwnerOf(state), a, LoadF32(prd::kNearMargin), false);
}

}  // namespace

uint32_t GetZoneAnchor(Guest& g, GuestPtr<be<float>> out, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = OwnerOf(state);
    const int32_t k = owner->team_position;
    const int32_t set = ZoneSetOf(g, owner);
    StackBuffer buffer(g, 16);
    const GuestPtr<be<float>> sum = buffer.As<be<float>>();
    // The divisor sits in the fourth word of the 16-byte buffer, behind the three sums, because
    // DivideVector3 takes it by guest address.
    const GuestPtr<be<float>> step(buffer.address() + 12);
    for (int32_t i = 0; i < 3; ++i) {
        sum[i] = ZoneCorner(prd::kZoneMinTable, set, k, i) + ZoneCorner(prd::kZoneMaxTable, set, k, i);
    }
    step[0] = LoadF32(prd::kStepLength);
    DivideVector3(g, out, sum, step);
    // The set-back comes after the division, so it is a full distance and is not scaled down by
    // the step length.
    if (set == 1) out[0] = float(out[0]) - LoadF32(prd::kProbe);
    return out.address();
}

void PlayRoutine0(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference) {
    FollowPlayer(g, state, reference, LoadF32(prd::kZero));
}

void PlayRoutine10(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference) {
    FollowPlayer(g, state, reference, LoadF32(prd::kOne));
}

void PlayRoutine1(Guest& g, GuestPtr<PlayerActionState> state) {
    StackBuffer buffer(g, 12);
    const GuestPtr<be<float>> anchor = buffer.As<be<float>>();
    GetZoneAnchor(g, anchor, state);
    const Anchor a{anchor[0], anchor[1], anchor[2]};
    // The margin here is the same datum that PlayRoutine9 uses as its upper y line, so changing
    // its value alters both routines.
    StepTowardAnchor(g, OwnerOf(state), a, LoadF32(prd::kTimerReload), true);
}

void PlayRoutine9(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = OwnerOf(state);
    const GuestPtr<be<float>> p = PositionOf(owner);
    const float d = AttackDirection(g);
    const float py = p[1];
    // The owner steers straight while y lies between the two lines, bounds included. Above the
    // upper line it steps down, below the lower one it steps up, while x advances in either case.
    float fy = LoadF32(prd::kZero);
    if (py > LoadF32(prd::kTimerReload)) fy = LoadF32(prd::kNegativeUnit);
    if (py < LoadF32(prd::kLeadRunLowLine)) fy = LoadF32(prd::kOne);
    const float s = LoadF32(prd::kStepLength);

    StackBuffer buffer(g, 12);
    const GuestPtr<be<float>> t = buffer.As<be<float>>();
    t[0] = d * (float(p[0]) * d + s);
    t[1] = py + s * fy;
    t[2] = float(p[2]);
    SetControllerTargetFlagged(g, GuestPtr<PlayerController>(owner->controller), t);
}

}  // namespace title
