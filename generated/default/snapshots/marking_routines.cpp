// Marking routines. Modes 2 to 7 share one body: two direction factors, each
// zero, one or the negative unit, chosen by the mode's rules in the attack
// frame, make a target one step length per factor away from the owner. Where
// two tests of a rule could both hold (only with unusual constants) the order
// written here decides, so it is kept test for test.

#include "generated/default/snapshots/marking_routines.h"

#include "generated/default/sim/ball.h"
#include "generated/default/sim/controller_setup.h"
#include "generated/default/sim/direction_sector.h"
#include "generated/default/snapshots/play_routine_access.h"
#include "generated/default/snapshots/routine_target.h"

namespace title {

using namespace play_routines;
namespace prd = play_routine_data;

namespace {
namespace marking_routine_steps {

// Constants are read from title data at each use. Several serve more than one purpose, as when
// kTimerReset acts as a y tolerance in the rules below, so changing a value reaches well beyond
// the rule at hand.
float Const(uint32_t address) { return LoadF32(address); }
float Zero() { return LoadF32(prd::kZero); }
float One() { return LoadF32(prd::kOne); }
float Neg() { return LoadF32(prd::kNegativeUnit); }

// One, the negative unit or zero by the sign of `v`.
float Sign(float v) {
    if (v > Zero()) return One();
    if (v < Zero()) return Neg();
    return Zero();
}

float Abs(float v) { return v < 0.0f ? -v : v; }

// Positions as the rules read them: x values in the attack frame.
struct Frame {
    float px, py, pz;  // the owner
    float rx, ry;      // the reference player
    float lx, ly, lz;  // the reference player's direction of motion
};

// Multiplying x by the attack direction lets the rules treat a larger x as further forward for
// either direction of play. The reference must not be 0, since its position is read without a
// test; the direction may be 0.
Frame ReadFrame(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                GuestPtr<be<float>> direction) {
    const GuestPtr<be<float>> r = PositionOf(reference);
    const GuestPtr<be<float>> p = PositionOf(OwnerOf(state));
    // Zeroed first, so without a direction the reference player counts as motionless.
    Frame f{};
    f.rx = AttackDirection(g) * float(r[0]);
    f.ry = r[1];
    f.px = AttackDirection(g) * float(p[0]);
    f.py = p[1];
    f.pz = p[2];
    if (direction) {
        f.lx = AttackDirection(g) * float(direction[0]);
        f.ly = direction[1];
        f.lz = direction[2];
    }
    return f;
}

struct Factors {
    float fx;
    float fy;
};

// The target one step length per factor from the owner, handed on with the
// reference player; `height` scales the step in height.
void AimStep(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference, const Frame& f,
             Factors k, float height) {
    const float s = Const(prd::kStepLength);
    StackBuffer buffer(g, 12);
    const GuestPtr<be<float>> t = buffer.As<be<float>>();
    // Multiplying by the direction again returns x to field coordinates, which works for a factor
    // of 1 or -1. For example, px 10, a step of 2 and fx -1 give 8 in the frame, or -8 on the
    // field when the direction is -1. A zero factor keeps the owner's own coordinate.
    t[0] = AttackDirection(g) * (f.px + s * k.fx);
    t[1] = f.py + s * k.fy;
    t[2] = f.pz + s * height;
    SetRoutineTarget(g, state, t, reference);
}

// In y the owner closes in on the reference player and, once nearly level, copies the sense of his
// motion. In x it works up to the play depth line, giving way according to how the reference
// player moves.
Factors Mode2(const Frame& f) {
    Factors k{Zero(), Zero()};
    if (Abs(f.ry - f.py) < Const(prd::kNearMargin)) {
        // Motion between the two thresholds, edges included, leaves y alone, so slight drift does
        // not move the owner.
        if (f.ly < Const(prd::kDeadBandLow)) {
            k.fy = Neg();
        } else if (f.ly > Const(prd::kTimerReset)) {
            k.fy = One();
        }
    } else {
        k.fy = f.py < f.ry ? One() : Neg();
    }

    const float line = LoadF32(prd::kPlayDepthLine);
    // The depth tests come before the comparison with the reference player, so an owner far short
    // of the line steps forward even when already beyond him, unless he is moving back.
    if (f.px < line - Const(prd::kDepthMargin)) {
        k.fx = f.lx < Zero() ? Zero() : One();
    } else if (f.px < line - Const(prd::kDepthMarginNear) && f.lx < Zero()) {
        k.fx = Zero();
    } else if (f.px > f.rx) {
        // Beyond the marked player: drift with its motion, a fraction of a step.
        k.fx = f.lx;
        // Past the line, drift that would carry the owner deeper is stopped; drift back is kept.
        if (f.px > line && f.lx > Zero()) k.fx = Zero();
    } else {
        k.fx = f.px < line ? One() : Zero();
    }
    return k;
}

// The owner's own y limits come first, then the lane of the reference player, and only between the
// lanes does the owner follow him in y. Depth depends on the line alone.
Factors Mode3(const Frame& f) {
    Factors k{Zero(), Zero()};
    if (f.py > Const(prd::kLineYE)) {
        k.fy = Neg();
    } else if (f.py < Const(prd::kLineYD)) {
        k.fy = One();
    } else if (f.ry > Const(prd::kUpperLane)) {
        // In the upper lane the owner only moves up towards its line or stays; the lower lane
        // mirrors this.
        k.fy = f.py < Const(prd::kLineYC) ? One() : Zero();
    } else if (f.ry < Const(prd::kLowerLane)) {
        k.fy = f.py > Const(prd::kLineYB) ? Neg() : Zero();
    } else if (Abs(f.ry - f.py) < Const(prd::kNearMargin)) {
        k.fy = Sign(f.ly);
    } else {
        k.fy = f.ry < f.py ? Neg() : One();
    }

    const float line = LoadF32(prd::kPlayDepthLine);
    const float margin = Const(prd::kDepthLineMargin);
    // Within the margin on either side the depth is left alone. With a line of 30 and a margin of
    // 2, 27 steps forward, 31 stays and 33 steps back.
    if (f.px < line - margin) k.fx = One();
    if (f.px > line + margin) k.fx = Neg();
    return k;
}

Factors Mode4(const Frame& f) {
    const float upper = Const(prd::kUpperLane);
    const float lower = Const(prd::kLowerLane);
    const float w = Const(prd::kProbe);
    float lo;
    float hi;
    // The allowed band runs from the lane edge to a probe's width short of the reference player.
    // With an edge of 5 and a probe of 2, his y of 10 gives 5 to 8, while 6 collapses the band to
    // 5 to 5. A y of exactly zero takes the lower side.
    if (f.ry > Zero()) {
        lo = upper;
        hi = f.ry - w > upper ? f.ry - w : upper;
    } else {
        lo = f.ry + w < lower ? f.ry + w : lower;
        hi = lower;
    }

    // Starts from the reference player's motion, drops it where it would leave the band, and then
    // steps back in if the owner is clearly outside. That last test overrides the first two.
    Factors k{Zero(), Sign(f.ly)};
    if (f.py <= lo && k.fy < Zero()) k.fy = Zero();
    if (f.py >= hi && k.fy > Zero()) k.fy = Zero();
    const float my = Const(prd::kTimerReset);
    if (f.py < lo - my) {
        k.fy = One();
    } else if (f.py > hi + my) {
        k.fy = Neg();
    }

    // The exact comparison works because a collapsed band holds the same lane constant at both
    // ends. Such a band uses a different depth tolerance.
    const float near = lo == hi ? Const(prd::kDepthLineMargin) : Const(prd::kNearMargin);
    if (Abs(f.rx - f.px) < near) {
        k.fx = Sign(f.lx);
    } else {
        k.fx = f.px < f.rx ? One() : Neg();
    }
    return k;
}

// Keeps the owner in a fixed y band and moves it forward until it leads the reference player by
// the near margin. It never steps back in x.
Factors Mode5(const Frame& f) {
    Factors k{Zero(), Zero()};
    if (f.py > Const(prd::kNearMargin)) {
        k.fy = Neg();
    } else if (f.py < Const(prd::kLineYI)) {
        k.fy = One();
    }
    if (f.px < f.rx + Const(prd::kNearMargin)) k.fx = One();
    // Tested last, so the depth limit stops the owner even when the reference player is further
    // on.
    if (f.px > LoadF32(prd::kPlayDepthLimit)) k.fx = Zero();
    return k;
}

Factors Mode6(const Frame& f) {
    float lo;
    float hi;
    // Picks the band on the reference player's side of the field. One and Neg serve here as y
    // coordinates, not as factors.
    if (f.ry > Zero()) {
        lo = Const(prd::kBandYJ);
        hi = One();
    } else {
        lo = Neg();
        hi = Const(prd::kBandYK);
    }
    const float my = Const(prd::kTimerReset);
    Factors k{Zero(), Zero()};
    if (f.py < lo - my) k.fy = One();
    if (f.py > hi + my) k.fy = Neg();

    const float line = LoadF32(prd::kPlayDepthLine);
    // While the reference player is short of the line, the owner keeps to the line and ignores his
    // depth; from the line onward it follows him.
    if (line > f.rx) {
        const float margin = Const(prd::kDepthLineMargin);
        if (f.px < line - margin) {
            k.fx = One();
        } else if (f.px > line + margin) {
            k.fx = Neg();
        }
    } else if (Abs(f.rx - f.px) < Const(prd::kNearMargin)) {
        k.fx = Sign(f.lx);
    } else {
        k.fx = f.px < f.rx ? One() : Neg();
    }
    return k;
}

// Chooses a y band by the reference player's side, as Mode6 does but with other limits, and
// follows his depth wherever he is, with no regard to the play depth line.
Factors Mode7(const Frame& f) {
    float lo;
    float hi;
    if (f.ry > Zero()) {
        lo = Const(prd::kLineYC);
        hi = Const(prd::kLineYE);
    } else {
        lo = Const(prd::kLineYD);
        hi = Const(prd::kLineYB);
    }
    const float my = Const(prd::kTimerReset);
    Factors k{Zero(), Zero()};
    if (f.py < lo - my) {
        k.fy = One();
    } else if (f.py > hi + my) {
        k.fy = Neg();
    }

    if (Abs(f.rx - f.px) < Const(prd::kDepthLineMargin)) {
        k.fx = Sign(f.lx);
    } else {
        k.fx = f.px < f.rx ? One() : Neg();
    }
    return k;
}

using Rules = Factors (*)(const Frame&);

// The rules see only the frame and return factors; reading the players and setting the target stay
// here. The reference player's z motion, not a rule, drives the height.
void RunRules(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
              GuestPtr<be<float>> direction, Rules rules) {
    const Frame f = ReadFrame(g, state, reference, direction);
    AimStep(g, state, reference, f, rules(f), f.lz);
}

}  // namespace marking_routine_steps
}  // namespace

namespace mrs = marking_routine_steps;

void PlayRoutine2(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>> direction) {
    mrs::RunRules(g, state, reference, direction, mrs::Mode2);
}

void PlayRoutine3(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>> direction) {
    mrs::RunRules(g, state, reference, direction, mrs::Mode3);
}

void PlayRoutine4(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>> direction) {
    mrs::RunRules(g, state, reference, direction, mrs::Mode4);
}

void PlayRoutine5(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>>) {
    // The height steps with the owner's own height; the direction is not read.
    const mrs::Frame f = mrs::ReadFrame(g, state, reference, GuestPtr<be<float>>(0u));
    mrs::AimStep(g, state, reference, f, mrs::Mode5(f), f.pz);
}

void PlayRoutine6(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>> direction) {
    mrs::RunRules(g, state, reference, direction, mrs::Mode6);
}

void PlayRoutine7(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>> direction) {
    mrs::RunRules(g, state, reference, direction, mrs::Mode7);
}

// Places the owner on the line from the marked player to the ball, one step length from him, and
// gives the controller an inner and an outer box around that spot instead of a single target.
void PlayRoutine8(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> reference,
                  GuestPtr<be<float>> direction) {
    if (!reference) return;
    const GuestPtr<Player> owner = OwnerOf(state);
    const float zero = mrs::Zero();
    if (float(owner->routine_timer) > zero) return;
    // Reloaded before the ball is looked at, so a call that then finds no ball or no line still
    // uses up the whole wait. Nothing in this routine counts the timer down.
    owner->routine_timer = LoadF32(prd::kTimerReload);

    const GuestPtr<Ball> ball(SessionBall());
    if (!ball) return;
    // The ball record's first word is followed as a pointer to its position.
    const GuestPtr<be<float>> b(Deref(g, GuestPtr<be<uint32_t>>(ball.address())));
    const GuestPtr<be<float>> r = PositionOf(reference);
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = float(r[i]) - float(b[i]);
    // The ball level with the marked player in x gives no line to stand on.
    if (d[0] == zero) return;
    NormalizeTriple(d);
    // d is the unit vector from ball to player, so subtracting it steps back towards the ball:
    // ball at 0, player at x 10 and a step of 2 give 8. Height takes part in the normalizing, so a
    // height difference shortens the step in x and y.
    const float s = LoadF32(prd::kStepLength);
    const float qx = float(r[0]) - s * d[0];
    const float qy = float(r[1]) - s * d[1];

    // Inner box lower and upper corner, then the outer box's.
    StackBuffer buffer(g, 48);
    const GuestPtr<be<float>> corners = buffer.As<be<float>>();
    const float half[2] = {LoadF32(prd::kNearMargin), LoadF32(prd::kProbe)};
    for (int box = 0; box < 2; ++box) {
        // Each box takes 24 bytes, two corners of three floats, which puts the corners at offsets
        // 0, 12, 24 and 36 as the call below expects.
        const GuestPtr<be<float>> lo(buffer.address() + 24 * uint32_t(box));
        const GuestPtr<be<float>> hi(buffer.address() + 24 * uint32_t(box) + 12);
        lo[0] = qx - half[box];
        lo[1] = qy - half[box];
        lo[2] = zero;
        hi[0] = qx + half[box];
        hi[1] = qy + half[box];
        hi[2] = zero;
    }

    // A zero vector has no sector, so -1 stands for no direction. The direction is read without a
    // test here and must not be 0, unlike in the modes that go through ReadFrame.
    const bool standing = float(direction[0]) == zero && float(direction[1]) == zero;
    const int32_t code = standing ? -1 : GetDirectionSector(g, direction);
    const uint32_t ahead = IsPlayerWellAhead(g, state, corners, reference);
    StartControllerSequence(
        g, GuestPtr<PlayerController>(owner->controller), corners, GuestPtr<be<float>>(buffer.address() + 12),
        GuestPtr<be<float>>(buffer.address() + 24), GuestPtr<be<float>>(buffer.address() + 36), code, ahead);
}
TITLE_FUNCTION(0x820a3390, PlayRoutine8);

}  // namespace title
