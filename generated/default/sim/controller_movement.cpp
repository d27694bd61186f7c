// The computer player's walk toward its target: a running target sequence
// first rewrites the target (to the approach box, then out of the zone box),
// the move speed follows the animation, and the step goes diagonally at equal
// axis steps, then straight, or ends on the target when it is within reach.

#include <cmath>

#include "generated/default/core/float_ops.h"
#include "generated/default/sim/attack_tests.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_output.h"
#include "generated/default/sim/controller_step.h"
#include "generated/default/sim/controller_step_data.h"
#include "generated/default/sim/direction_sector.h"
#include "generated/default/sim/sim_calls.h"

namespace title {
namespace {

using namespace controller_data;
using namespace controller_step_data;

constexpr uint32_t kIntersectLines2D = 0x820c3350;

float MoveOrigin() { return LoadF32(kFloatOrigin); }

float PlanarDistanceSq(float ax, float ay, float bx, float by) {
    const float dx = ax - bx;
    const float dy = ay - by;
    return SumOfProducts(dx, dx, dy, dy);
}

float ClampToRange(float v, float low, float high) {
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

struct Point3 {
    float x, y, h;
};

void StorePoint(GuestPtr<be<float>> to, Point3 v) {
    to[0] = v.x;
    to[1] = v.y;
    to[2] = v.h;
}

// One side of the zone box crossed with the exit line through `a` and `b`;
// the crossing replaces the target when `accept` holds for it. The crossing
// leaves the third float of its output alone, so the target takes E's height.
template <class Accept>
void TryZoneSide(Guest& g, GuestPtr<be<float>> a, GuestPtr<be<float>> b, Point3 side0, Point3 side1,
                 GuestPtr<be<float>> exit, GuestPtr<be<float>> scratch, Point3& target, Accept accept) {
    const GuestPtr<be<float>> c0 = scratch;
    const GuestPtr<be<float>> c1(scratch.address() + 12);
    const GuestPtr<be<float>> out(scratch.address() + 24);
    StorePoint(c0, side0);
    StorePoint(c1, side1);
    StorePoint(out, {exit[0], exit[1], exit[2]});
    // Through the function table, as the title calls it.
    if (CallGuest<uint32_t>(g, kIntersectLines2D, a.address(), b.address(), c0.address(), c1.address(),
                            out.address()) == 0)
        return;
    if (accept(float(out[0]), float(out[1]))) target = {out[0], out[1], out[2]};
}

// Rewrites the target of a running sequence; sets the exit flag once the
// target aims out of the zone box.
void FollowTargetSequence(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> p, Point3& t) {
    const float px = p[0];
    const float py = p[1];
    const float zx0 = c->zone_min[0], zy0 = c->zone_min[1], zh0 = c->zone_min[2];
    const float zx1 = c->zone_max[0], zy1 = c->zone_max[1], zh1 = c->zone_max[2];
    if (c->inside_zone != 0 && (px < zx0 || px > zx1 || py < zy0 || py > zy1)) c->inside_zone = 0;

    if (c->inside_zone == 0) {
        const float ax0 = c->approach_min[0], ay0 = c->approach_min[1];
        const float ax1 = c->approach_max[0], ay1 = c->approach_max[1];
        if (ax0 <= px && px <= ax1 && ay0 <= py && py <= ay1) {
            c->inside_zone = 1;
        } else {
            t.x = ClampToRange(px, ax0, ax1);
            t.y = ClampToRange(py, ay0, ay1);
        }
        if (PlanarDistanceSq(px, py, t.x, t.y) < LoadF32(kZoneReachRadiusSq)) c->inside_zone = 1;
    }
    if (c->inside_zone == 0) return;

    t = {p[0], p[1], p[2]};
    const int32_t sector = c->exit_sector;
    if (sector < 0 || sector > 7) return;

    StackBuffer buffer(g, 12 * 6);
    const GuestPtr<be<float>> e = buffer.As<be<float>>();
    const GuestPtr<be<float>> a(buffer.address() + 12);
    const GuestPtr<be<float>> b(buffer.address() + 24);
    const GuestPtr<be<float>> scratch(buffer.address() + 36);
    SelectControllerEntry(g, e, sector);
    const float l = LoadF32(kExitLineLength);
    StorePoint(a, {p[0], p[1], p[2]});
    StorePoint(b, {MulAdd(l, e[0], p[0]), MulAdd(l, e[1], p[1]), MulAdd(l, e[2], p[2])});

    const float ex = e[0];
    const float ey = e[1];
    const auto within_y = [&](float, float y) { return zy0 < y && y < zy1; };
    const auto within_x = [&](float x, float) { return zx0 < x && x < zx1; };
    if (ex < 0.0f) TryZoneSide(g, a, b, {zx0, zy0 - l, zh0}, {zx0, zy0 + l, zh0}, e, scratch, t, within_y);
    if (ex > 0.0f) TryZoneSide(g, a, b, {zx1, zy1 - l, zh1}, {zx1, zy1 + l, zh1}, e, scratch, t, within_y);
    if (ey < 0.0f) TryZoneSide(g, a, b, {zx0 - l, zy0, zh0}, {zx0 + l, zy0, zh0}, e, scratch, t, within_x);
    if (ey > 0.0f) TryZoneSide(g, a, b, {zx1 - l, zy1, zh1}, {zx1 + l, zy1, zh1}, e, scratch, t, within_x);
    c->exit_move = 1;
}

// The heading of the move from the start of the step to `d`, kept as the
// facing the output step measures its turn against.
void StoreMoveHeading(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> start, Point3 d,
                      GuestPtr<be<float>> v) {
    StorePoint(v, {d.x - float(start[0]), d.y - float(start[1]), -float(start[2])});
    if (!(float(v[0]) == 0.0f && float(v[1]) == 0.0f)) sim_calls::NormalizeFlatVector(g, v.address());
    const float h = sim_calls::QuantizeHeadingAngle(g, v[0], v[1]);
    c->facing_angle = (h - LoadF32(kFacingAngleOffset)) * LoadF32(kAngleQuantScale);
    c->facing[0] = CrtSin(h);
    c->facing[1] = CrtCos(h);
}

}  // namespace

void MoveControllerTowardTarget(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> p,
                                GuestPtr<be<float>> start, GuestPtr<be<float>> d) {
    Point3 t{c->target[0], c->target[1], c->target[2]};
    c->landing_flag = 0;
    c->exit_move = 0;

    if (c->sequence_active != 0) {
        FollowTargetSequence(g, c, p, t);
        c->target[0] = t.x;
        c->target[1] = t.y;
        c->target[2] = t.h;
    }

    float s = float(c->move_speed) * LoadF32(kStepTime);
    if (c->exit_move != 0 && PlanarDistanceSq(t.x, t.y, p[0], p[1]) > LoadF32(kDefaultMoveSpeed) * (s * s))
        c->exit_move = 0;

    const int32_t animation = c->animation;
    float factor = 0.0f;
    if (animation != -1 && FlaggedAnimationFactor(g, c, animation, factor)) s = s * factor;

    if (PlanarDistanceSq(p[0], p[1], t.x, t.y) < s * s) {
        for (int i = 0; i < 3; ++i) d[i] = float(p[i]);
        c->arrival_count = 100;
        return;
    }

    // Diagonal part: equal axis steps within the bounds. The length left never
    // drops below zero, so wide bounds cannot turn the straight part backwards.
    if (t.x != float(p[0]) && t.y != float(p[1])) {
        const float px = p[0];
        const float py = p[1];
        const float pos = LoadF32(kDiagonalStepPos) * s;
        const float neg = LoadF32(kDiagonalStepNeg) * s;
        float sx = t.x > px ? std::fmin(pos, t.x - px) : std::fmax(neg, t.x - px);
        float sy = t.y > py ? std::fmin(pos, t.y - py) : std::fmax(neg, t.y - py);
        if (std::fabs(sx) > std::fabs(sy))
            sx = std::copysign(std::fabs(sy), sx);
        else if (std::fabs(sy) > std::fabs(sx))
            sy = std::copysign(std::fabs(sx), sy);
        p[0] = px + sx;
        p[1] = py + sy;
        s = s - std::sqrt(SumOfProducts(sx, sx, sy, sy));
        if (s < 0.0f) s = 0.0f;
    }

    const float z = MoveOrigin();
    if (s != 0.0f && PlanarDistanceSq(t.x, t.y, p[0], p[1]) > s * s) {
        StackBuffer buffer(g, 24);
        const GuestPtr<be<float>> u = buffer.As<be<float>>();
        StorePoint(u, {t.x - float(p[0]), t.y - float(p[1]), t.h - float(p[2])});
        sim_calls::NormalizeFlatVector(g, u.address());
        const Point3 next{MulAdd(s, u[0], p[0]), MulAdd(s, u[1], p[1]), z};
        StorePoint(d, next);
        StoreMoveHeading(g, c, start, next, GuestPtr<be<float>>(buffer.address() + 12));
    } else if (s == 0.0f) {
        // The step length is used up: the player ends where the diagonal part took it.
        StorePoint(d, {p[0], p[1], z});
    } else {
        StorePoint(d, {t.x, t.y, z});
    }
}

}  // namespace title
