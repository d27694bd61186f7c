/*
 * Turns one table of bone positions into the figure's skeleton and its motion clips.
 * FigureSkeleton and FigureClip both take their offsets from RestOffset, so a clip fits a skeleton
 * only when both are built with the same `units`. For a clip, PoseAt computes nine poses over the
 * phase, and each bone then gets a channel of rotation and translation keys from them. Poses are
 * in radians and metres; `units` is applied last, to lengths alone. MotionOfActionCode chooses
 * which motion a match's action code gets.
 */
#include "tools/demo_game/figure_rig.h"

#include <cmath>

namespace demo_game {

namespace {

constexpr float kPi = 3.14159265f;

// `at` is the joint's place in the whole figure, not relative to its parent. Rows are indexed by
// FigureBone, so their order must follow the enum.
struct BoneRow {
    const char* name;
    FigureBone parent;
    Vec3 at;
};
// The parent of the root is itself (written as -1). The device's world is
// left-handed: a figure facing +z has its right side toward +x.
constexpr BoneRow kBones[kFigureBoneCount] = {
    {"root", kRoot, {0, 0, 0}},
    {"pelvis", kRoot, {0, 0.98f, 0}},
    {"spine", kPelvis, {0, 1.12f, 0}},
    {"chest", kSpine, {0, 1.32f, 0}},
    {"neck", kChest, {0, 1.55f, 0}},
    {"head", kNeck, {0, 1.63f, 0}},
    {"shoulder_l", kChest, {-0.19f, 1.49f, 0}},
    {"arm_l", kShoulderL, {-0.24f, 1.47f, 0}},
    {"forearm_l", kArmL, {-0.26f, 1.18f, 0}},
    {"hand_l", kForearmL, {-0.27f, 0.93f, 0}},
    {"shoulder_r", kChest, {0.19f, 1.49f, 0}},
    {"arm_r", kShoulderR, {0.24f, 1.47f, 0}},
    {"forearm_r", kArmR, {0.26f, 1.18f, 0}},
    {"hand_r", kForearmR, {0.27f, 0.93f, 0}},
    {"thigh_l", kPelvis, {-0.11f, 0.95f, 0}},
    {"shin_l", kThighL, {-0.11f, 0.52f, 0}},
    {"foot_l", kShinL, {-0.11f, 0.09f, 0}},
    {"thigh_r", kPelvis, {0.11f, 0.95f, 0}},
    {"shin_r", kThighR, {0.11f, 0.52f, 0}},
    {"foot_r", kShinR, {0.11f, 0.09f, 0}},
};

// The step from the parent's joint to this one, in metres: forearm_l is (-0.26, 1.18) - (-0.24,
// 1.47) = (-0.02, -0.29). The root, being its own parent, gives its own place instead.
Vec3 RestOffset(int bone) {
    const BoneRow& b = kBones[bone];
    return bone == kRoot ? b.at : b.at - kBones[b.parent].at;
}

// A pose: per bone a bend about x (forward swing), a turn about z (sideways)
// and about y; the pelvis also lifts. Turns are written as seen with the
// figure's left on +x and mirrored into the skeleton by `FigureClip`.
struct Pose {
    // Radians. A bone that a motion leaves at zero keeps its rest direction.
    float swing[kFigureBoneCount] = {};
    float side[kFigureBoneCount] = {};
    float twist[kFigureBoneCount] = {};
    // Metres, added to the pelvis's height before scaling to model units.
    float lift = 0;
};

// Angles in radians, result in the order w, x, y, z. A swing of 1.5 alone gives (0.732, 0.682, 0,
// 0); three zeros give (1, 0, 0, 0), no turn.
std::vector<float> Quaternion(float swing, float side, float twist) {
    // x then z then y, composed as quaternions (w, x, y, z).
    auto mul = [](const float a[4], const float b[4], float out[4]) {
        // `out` is written while `a` and `b` are still being read, so it must be a separate array.
        out[0] = a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3];
        out[1] = a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2];
        out[2] = a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1];
        out[3] = a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0];
    };
    const float qx[4] = {std::cos(swing / 2), std::sin(swing / 2), 0, 0};
    const float qz[4] = {std::cos(side / 2), 0, 0, std::sin(side / 2)};
    const float qy[4] = {std::cos(twist / 2), 0, std::sin(twist / 2), 0};
    float a[4], b[4];
    // The right-hand factor turns first, so x is innermost and y outermost; swapping arguments
    // changes any pose that mixes axes.
    mul(qz, qx, a);
    mul(qy, a, b);
    return {b[0], b[1], b[2], b[3]};
}

// The pose of `motion` at phase p (0..1 over the clip).
Pose PoseAt(Motion motion, float p) {
    Pose q;
    // One full cycle over the clip, so motions built on s and c alone end in the pose they began
    // with.
    const float s = std::sin(2 * kPi * p);
    const float c = std::cos(2 * kPi * p);
    // Arms hang slightly away from the body by default.
    q.side[kArmL] = 0.12f;
    q.side[kArmR] = -0.12f;
    switch (motion) {
        case Motion::kIdle:
        case Motion::kSit:
            q.swing[kChest] = 0.03f * s;
            q.swing[kForearmL] = q.swing[kForearmR] = 0.15f;
            q.twist[kHead] = 0.3f * std::sin(2 * kPi * p * 1);
            q.lift = 0.01f * s;
            if (motion == Motion::kSit) {
                // Replaces the idle's breathing lift set above; the chest and head movement stay.
                // Thigh and shin angles cancel, which keeps the lower legs upright.
                q.lift = -0.45f;
                q.swing[kThighL] = q.swing[kThighR] = 1.5f;
                q.swing[kShinL] = q.swing[kShinR] = -1.5f;
            }
            break;
        case Motion::kIdleBall:
            q.swing[kArmR] = 0.5f;
            q.swing[kForearmR] = 0.4f + 0.5f * (0.5f + 0.5f * c);
            q.swing[kThighL] = q.swing[kThighR] = 0.25f;
            q.swing[kShinL] = q.swing[kShinR] = -0.4f;
            q.swing[kSpine] = 0.15f;
            q.lift = -0.05f;
            break;
        case Motion::kRun:
        case Motion::kRunBall:
            q.swing[kThighL] = 0.7f * s;
            q.swing[kThighR] = -0.7f * s;
            // The shins bend half a cycle apart: at p = 0 the left is straight and the right at
            // -0.6, at p = 0.5 the reverse.
            q.swing[kShinL] = -0.6f * (0.5f - 0.5f * c);
            q.swing[kShinR] = -0.6f * (0.5f + 0.5f * c);
            q.swing[kArmL] = -0.6f * s;
            q.swing[kForearmL] = 1.1f;
            q.swing[kSpine] = 0.15f;
            // The absolute value gives two rises a clip, at p = 0.25 and 0.75, one for each
            // stride.
            q.lift = 0.04f * std::fabs(s);
            if (motion == Motion::kRunBall) {
                q.swing[kArmR] = 0.45f;
                q.swing[kForearmR] = 0.5f + 0.5f * (0.5f + 0.5f * c);
            } else {
                q.swing[kArmR] = 0.6f * s;
                q.swing[kForearmR] = 1.1f;
            }
            break;
        case Motion::kDefend:
            q.swing[kThighL] = q.swing[kThighR] = 0.5f;
            // The sway has the same sign on both thighs, so the legs lean to one side together
            // while the stance stays about 0.5 wide.
            q.side[kThighL] = 0.25f + 0.08f * s;
            q.side[kThighR] = -0.25f + 0.08f * s;
            q.swing[kShinL] = q.swing[kShinR] = -0.8f;
            q.side[kArmL] = 1.1f;
            q.side[kArmR] = -1.1f;
            q.swing[kForearmL] = q.swing[kForearmR] = 0.6f;
            q.swing[kSpine] = 0.3f;
            q.lift = -0.12f;
            break;
        case Motion::kShoot:
        case Motion::kJump: {
            const float up = std::sin(kPi * p);
            // Starts and ends in a crouch of -0.1 and peaks at 0.5 in the middle; at p = 0.25, up
            // is 0.707 and the lift about 0.22.
            q.lift = 0.5f * up * up - 0.1f * (1 - up);
            q.swing[kThighL] = q.swing[kThighR] = 0.4f * (1 - up);
            q.swing[kShinL] = q.swing[kShinR] = -0.6f * (1 - up);
            // A shot's arms reach 2.6 at half time and stay up to the end, so this clip does not
            // return to its first pose. A jump's arms come down again with the body.
            const float raise = motion == Motion::kShoot ? 2.6f * std::fmin(1.0f, 2 * p) : 2.8f * up;
            q.swing[kArmL] = q.swing[kArmR] = raise;
            q.swing[kForearmL] = q.swing[kForearmR] = motion == Motion::kShoot ? 0.8f * (1 - p) : 0.2f;
            break;
        }
        case Motion::kPass:
        case Motion::kCatch: {
            // A catch is the pass inverted: arms out at both ends and drawn in at the middle.
            const float push = motion == Motion::kPass ? std::sin(kPi * p) : 1 - std::sin(kPi * p);
            q.swing[kArmL] = q.swing[kArmR] = 0.6f + 0.9f * push;
            q.swing[kForearmL] = q.swing[kForearmR] = 1.2f * (1 - push);
            q.swing[kThighL] = 0.3f * push;
            q.swing[kSpine] = 0.15f * push;
            break;
        }
        case Motion::kCelebrate:
        case Motion::kCheer: {
            const float up = 0.5f + 0.5f * s;
            q.swing[kArmL] = q.swing[kArmR] = 2.8f;
            q.side[kArmL] = 0.4f + 0.3f * up;
            q.side[kArmR] = -0.4f - 0.3f * up;
            q.swing[kForearmL] = q.swing[kForearmR] = 0.3f * up;
            q.lift = motion == Motion::kCelebrate ? 0.25f * std::fabs(s) : 0.0f;
            break;
        }
        case Motion::kClap: {
            // Two claps a clip. The arms' side angles take the opposite sign to the hanging
            // default, which brings the hands inward.
            const float in = 0.5f + 0.5f * std::sin(4 * kPi * p);
            q.swing[kArmL] = q.swing[kArmR] = 0.9f;
            q.side[kArmL] = -0.2f * in;
            q.side[kArmR] = 0.2f * in;
            q.swing[kForearmL] = q.swing[kForearmR] = 0.8f;
            break;
        }
        case Motion::kLand: {
            const float down = std::sin(kPi * p);
            q.lift = -0.15f * down;
            q.swing[kThighL] = q.swing[kThighR] = 0.6f * down;
            q.swing[kShinL] = q.swing[kShinR] = -0.9f * down;
            q.swing[kSpine] = 0.3f * down;
            break;
        }
    }
    return q;
}

// The default covers idle, sit, celebrate and cheer.
float SecondsOf(Motion motion) {
    switch (motion) {
        case Motion::kRun:
        case Motion::kRunBall:
            return 0.7f;
        case Motion::kIdleBall:
            return 0.6f;
        case Motion::kDefend:
            return 0.8f;
        case Motion::kShoot:
        case Motion::kJump:
            return 1.0f;
        case Motion::kPass:
        case Motion::kCatch:
        case Motion::kLand:
            return 0.5f;
        case Motion::kClap:
            return 1.0f;
        default:
            return 2.0f;
    }
}

}  // namespace

Vec3 FigureBonePosition(FigureBone bone) { return kBones[bone].at; }

hx::Skeleton FigureSkeleton(float units) {
    hx::Skeleton s;
    for (int i = 0; i < kFigureBoneCount; ++i) {
        hx::Bone b;
        b.name = kBones[i].name;
        // Bones are added in enum order, so the enum value serves as the parent's index.
        b.parent = i == kRoot ? -1 : int32_t(kBones[i].parent);
        Translation(b.rest, RestOffset(i) * units);
        s.bones.push_back(b);
    }
    return s;
}

// The code groups do not overlap, so the order of the tests is free. Codes in no group, such as 0
// or 170, idle; cheer, clap and sit are not returned here.
Motion MotionOfActionCode(int code) {
    if (code >= 145 && code <= 147) return Motion::kIdle;
    if (code >= 148 && code <= 151) return Motion::kIdleBall;
    if ((code >= 60 && code <= 67) || code == 8) return Motion::kRun;
    if ((code >= 68 && code <= 75) || code == 9) return Motion::kRunBall;
    if ((code >= 80 && code <= 97) || code == 155) return Motion::kDefend;
    if ((code >= 104 && code <= 111) || (code >= 156 && code <= 163) || (code >= 125 && code <= 128))
        return Motion::kRunBall;
    if ((code >= 33 && code <= 42) || code == 53 || code == 54 || code == 138) return Motion::kShoot;
    if (code == 50 || code == 169 || code == 171 || code == 120 || code == 129 || code == 140 || code == 143)
        return Motion::kJump;
    if (code == 22 || code == 23 || code == 103 || code == 112 || code == 18) return Motion::kPass;
    if (code == 19 || code == 51 || code == 52) return Motion::kCatch;
    if ((code >= 152 && code <= 154) || (code >= 164 && code <= 166)) return Motion::kCelebrate;
    if (code == 139 || code == 142 || code == 144 || code == 167) return Motion::kLand;
    if (code >= 24 && code <= 31) return Motion::kDefend;
    if (code == 20 || code == 21) return Motion::kRun;
    return Motion::kIdle;
}

hx::Clip FigureClip(const std::string& name, Motion motion, float units) {
    // Eight steps put keys on the peaks of the clap's double cycle (p = 1/8, 3/8 and so on); with
    // four steps each key would fall on its midpoint and the hands would stand still.
    constexpr int kKeys = 9;
    // Rounded, since 0.7 s times 30 may fall just short of 21 in floating point.
    const int length = int(std::lround(SecondsOf(motion) * kKeyUnitsPerSecond));
    Pose poses[kKeys];
    for (int k = 0; k < kKeys; ++k) poses[k] = PoseAt(motion, float(k) / float(kKeys - 1));

    hx::Clip clip;
    clip.name = name;
    for (int b = 0; b < kFigureBoneCount; ++b) {
        hx::Channel channel;
        channel.target = kBones[b].name;
        hx::Track rotation{'Q', {}};
        hx::Track translation{'T', {}};
        for (int k = 0; k < kKeys; ++k) {
            // Multiplying first makes the last key land exactly on `length`: a run's 21 units give
            // 0, 2, 5, 7, 10, 13, 15, 18, 21. A length under 8 would repeat times.
            const int time = length * k / (kKeys - 1);
            // Mirrored across x: bends about x stay, turns about z and y change sign.
            rotation.keys.push_back({time, Quaternion(poses[k].swing[b], -poses[k].side[b], -poses[k].twist[b])});
            Vec3 t = RestOffset(b);
            // Lifting the pelvis carries every bone but the root, which stays on the floor.
            if (b == kPelvis) t.y += poses[k].lift;
            t = t * units;
            translation.keys.push_back({time, {t.x, t.y, t.z}});
        }
        channel.tracks.push_back(std::move(rotation));
        channel.tracks.push_back(std::move(translation));
        clip.channels.push_back(std::move(channel));
    }
    return clip;
}

}  // namespace demo_game
