// The figure's streak: a band between two bones of the figure with an offset
// that reaches back to a lagging anchor. It is shown while the figure's player
// performs a timed action, its length ramping in and out over the action; when
// the action ends it fades, frozen at its last points, and then goes off.

#include <algorithm>
#include <array>
#include <cmath>

#include "generated/default/core/math_matrix.h"
#include "generated/default/match/match_record.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/figure_controller.h"
#include "generated/default/presentation/figure_data.h"
#include "generated/default/presentation/presentation_calls.h"
#include "generated/default/presentation/presentation_utilities.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/render/objects/textured_band_object.h"
#include "generated/default/sim/player_record.h"

namespace title {

namespace calls = presentation_calls;
using namespace figure_data;

namespace {

using Vec = std::array<float, 4>;

constexpr uint32_t kNoFadeColour = 0xFFFFFFFFu;

Vec Load(const be<float> (&v)[4]) { return {v[0], v[1], v[2], v[3]}; }
void Store(be<float> (&out)[4], const Vec& v) {
    for (int i = 0; i < 4; ++i) out[i] = v[i];
}
float LengthSq(const Vec& v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

// Guest scratch for the shared vector helpers.
class Scratch {
  public:
    explicit Scratch(Guest& g) : g_(g), buffer_(g, 32) {}
    Vec Normalize(const Vec& v) {
        const FloatPtr p(buffer_.address());
        for (int i = 0; i < 4; ++i) p[i] = v[i];
        SafeNormalizeVector3(g_, p, p);
        return {p[0], p[1], p[2], p[3]};
    }
    uint32_t Pack(const Vec& colour) {
        const FloatPtr p(buffer_.address() + 16);
        for (int i = 0; i < 4; ++i) p[i] = colour[i];
        return CallGuest<uint32_t>(g_, GuestAddressOf<&PackColorFloat4>(), p.address());
    }

  private:
    Guest& g_;
    StackBuffer buffer_;
};

// The bone's origin in the world: through the bone's world matrix, then the figure's.
Vec BonePoint(Guest& g, uint32_t bone_matrix, MatrixPtr world) {
    StackBuffer buffer(g, 16);
    const FloatPtr p(buffer.address());
    p[3] = 1.0f;
    Vec4Transform(g, p, MatrixPtr(bone_matrix), p);
    Vec4Transform(g, p, world, p);
    return {p[0], p[1], p[2], p[3]};
}

// The world matrix of the bone whose index the word holds, 0 when the skeleton
// lacks it (an index of -1: not found by name).
uint32_t BoneMatrix(SkeletonPosePtr pose, uint32_t index_word) {
    const int32_t bone = int32_t(Load32(index_word));
    const uint32_t worlds = pose->worldMatrices;
    if (bone < 0 || bone >= int32_t(pose->boneCount) || worlds == 0) return 0;
    return worlds + uint32_t(bone) * uint32_t(sizeof(Matrix44));
}

// Moves point A back along the bone direction from A to B; bones closer than
// the least separation count as pointing straight up.
void BackOff(Scratch& s, Vec& a, const Vec& b, float distance) {
    Vec dir = {b[0] - a[0], b[1] - a[1], b[2] - a[2], b[3]};
    if (LengthSq(dir) < LoadF32(kMinBoneSeparationSq)) dir = {0.0f, 1.0f, 0.0f, 1.0f};
    const Vec u = s.Normalize(dir);
    for (int i = 0; i < 3; ++i) a[i] = a[i] - distance * u[i];
}

bool LeadingFlag(uint32_t player) { return player && GuestPtr<Player>(player)->byte0 != 0; }

using BandPtr = GuestPtr<TexturedBandFrame>;

// A timed action runs (`v` is its time): the streak is shown, its length
// ramping in at the start of the action and out at its end.
int32_t ShowAction(Guest& g, Scratch& s, FigureControllerPtr c, BandPtr d, uint32_t player, float v, float dt,
                   Vec& a, const Vec& b) {
    d->colour = kNoFadeColour;
    BackOff(s, a, b, LoadF32(kActiveBackOff));
    if (float(c->actionTime) < 0.0f) {
        c->actionTime = v;
        Store(c->anchor, a);
    } else {
        c->actionTime = float(c->actionTime) - dt;
    }

    // The anchor may only trail on one side of point A in x: the side away
    // from where the figure's team attacks.
    const uint32_t match = Load32(kTitleAppMatch);
    const uint32_t team = calls::GetPlayerTeam(g, player);
    float side = -(match ? calls::GetSide0AttackDirection(g, match) : 0.0f);
    if (team && calls::LacksPossession(g, team)) side = side * -1.0f;
    const float e = float(c->anchor[0]) - a[0];
    if (!(e == std::fabs(e) * side)) Store(c->anchor, a);

    const Vec anchor = Load(c->anchor);
    Vec offset = {a[0] - anchor[0], 0.0f, a[2] - anchor[2], a[3]};
    if (LengthSq(offset) > LoadF32(kMinOffsetSq)) {
        Vec n = s.Normalize(offset);
        n[1] = LoadF32(kStreakLift);
        n = s.Normalize(n);
        const float total = calls::GetPlayerActionTime(g, player);
        const float left = c->actionTime;
        const float length = LoadF32(kStreakLength);
        const float ramp_in = LoadF32(kStreakRampIn);
        const float ramp_out = LoadF32(kStreakRampOut);
        float scale;
        if (left > ramp_out * total && left < (1.0f - ramp_in) * total)
            scale = length;
        else if (left > ramp_out * total)
            scale = length * (total - left) / (ramp_in * total);
        else
            scale = length * left / (ramp_out * total);
        offset = {n[0] * scale, n[1] * scale, n[2] * scale, 1.0f};
    }
    Store(d->offset, offset);
    return match && team && calls::CompareSideFloats(g, match, team) ? kStreakShownAhead : kStreakShown;
}

// No action: after an action of a flagged player the streak fades, frozen at
// its last points and drifting after the figure, its colour fading out over
// the last part of the fade; otherwise it is off.
int32_t Fade(Scratch& s, FigureControllerPtr c, BandPtr d, uint32_t player, float dt, Vec& a, Vec& b) {
    const bool flagged = LeadingFlag(player);
    if (!flagged && !(float(c->streakTimer) > 0.0f)) return kStreakOff;
    const Vec a_now = a;
    const float f = LoadF32(kFadeTime);
    float timer = c->streakTimer;
    if (timer < 0.0f) {
        timer = f;
        Store(c->anchor, a);
        c->streakRatio = 0.0f;
    } else {
        const float rate = flagged ? 1.0f : LoadF32(kFadeRateUnflagged);
        timer = timer - rate * dt;
        if (timer < 0.0f) timer = 0.0f;
    }
    c->streakTimer = timer;

    const float ramp_in = LoadF32(kFadeRampIn);
    if (timer >= (1.0f - ramp_in) * f && flagged) c->streakRatio = (f - timer) / (f * ramp_in);
    uint32_t colour = kNoFadeColour;
    const float colour_span = LoadF32(kFadeColourPart) * f;
    if (timer <= colour_span) colour = s.Pack({timer / colour_span, 1.0f, 1.0f, 1.0f});
    d->colour = colour;

    // Freeze: the points stay where they were when the colour fade began.
    if (colour == kNoFadeColour) {
        Store(c->savedB, b);
        Store(c->savedA, a);
    }
    b = Load(c->savedB);
    a = Load(c->savedA);

    const float ratio = c->streakRatio;
    float k = ratio;
    const float length_span = LoadF32(kFadeLengthPart) * f;
    if (timer <= length_span) k = ratio * timer / length_span;
    k = std::min({k, 1.0f, ratio});
    const Vec anchor = Load(c->anchor);
    Vec offset = {a[0] - anchor[0], a[1] - anchor[1], a[2] - anchor[2], a[3]};
    if (LengthSq(offset) > LoadF32(kMinOffsetSq)) {
        const Vec n = s.Normalize(offset);
        k = std::min(k, std::sqrt(LengthSq(offset))) * LoadF32(kFadeLengthScale);
        offset = {n[0] * k, n[1] * k, n[2] * k, 1.0f};
    }
    Store(d->offset, offset);

    // Drift: the frozen points follow the figure along the streak, as long as
    // the figure moves the streak's way.
    const Vec m = {a_now[0] - a[0], 0.0f, a_now[2] - a[2], 0.0f};
    const Vec along = s.Normalize(offset);
    float dist = 0.0f;
    if (LengthSq(m) > LoadF32(kMinOffsetSq)) {
        dist = std::sqrt(LengthSq(m));
        const Vec unit_m = s.Normalize(m);
        const Vec diff = {unit_m[0] - along[0], unit_m[1] - along[1], unit_m[2] - along[2], 0.0f};
        if (LengthSq(diff) > LoadF32(kMaxDirectionDiffSq)) dist = 0.0f;
    }
    const float step = std::min(LoadF32(kFadeFollowSpeed) * dt, dist);
    if (colour != kNoFadeColour) {
        for (int i = 0; i < 3; ++i) {
            c->savedB[i] = float(c->savedB[i]) + step * along[i];
            c->savedA[i] = float(c->savedA[i]) + step * along[i];
        }
    }

    BackOff(s, a, b, LoadF32(kFadeBackOff));
    if (flagged) c->fadeFrames = int32_t(c->fadeFrames) + 1;
    return kStreakFading;
}

}  // namespace

void UpdateFigureStreak(Guest& g, FigureControllerPtr c, const float r[3], float facing, uint32_t player,
                        float dt) {
    const RenderSlotTablePtr table = ObjectSlotTable(g);
    const uint32_t handle = c->streakSlot;
    const BandPtr d(table ? LockRenderSlotForWrite(g, table, handle) : 0u);
    if (!d) return;

    const SkeletonPosePtr pose(c->pose);
    const uint32_t bone_a = BoneMatrix(pose, animation_sets::kFigureBoneIndices + 4);
    const uint32_t bone_b = BoneMatrix(pose, animation_sets::kFigureBoneIndices + 8);
    int32_t state = kStreakOff;
    // Without both bones there is nothing to place the band on: it stays off.
    if (bone_a && bone_b) {
        StackBuffer matrix(g, sizeof(Matrix44));
        const MatrixPtr world(matrix.address());
        BuildFigureWorldMatrix(g, world, r, facing);
        Vec a = BonePoint(g, bone_a, world);
        Vec b = BonePoint(g, bone_b, world);
        Scratch s(g);
        const float v = player ? calls::GetPlayerActionTime(g, player) : 0.0f;
        if (player && v > 0.0f)
            state = ShowAction(g, s, c, d, player, v, dt, a, b);
        else
            state = Fade(s, c, d, player, dt, a, b);
        // The band's record holds the streak's bone A point as its pointB and
        // its bone B point as its pointC.
        Store(d->pointB, a);
        Store(d->pointC, b);
    }
    d->mode = state;

    if (state != kStreakFading) {
        c->streakTimer = LoadF32(controller_data::kUnsetTimer);
        c->fadeFrames = 0;
    }
    if (state != kStreakShown && state != kStreakShownAhead)
        c->actionTime = LoadF32(controller_data::kUnsetTimer);
    UnlockRenderSlotWrite(g, table, handle);
}

}  // namespace title
