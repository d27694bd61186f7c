// The side model: a ring on the floor under a side's controlled player, two
// arrows riding on it and a gauge bar that the render object slides by the
// player's fade value. Its record has room for five bones and four material
// weights, so the model keeps within both. Its clips step in seconds: "rest"
// turns the ring slowly, "fade" slows and lowers it, "rise" lifts the arrows
// when the player's boost is raised, and "follow" settles them again.

#include <cmath>
#include <string>
#include <vector>

#include "tools/demo_game/demo_models.h"
#include "tools/demo_game/model_shapes.h"

namespace demo_game {

namespace {

constexpr float kPi = 3.14159265f;

enum SideBone : int32_t { kRoot, kHub, kArrowA, kArrowB, kGauge, kSideBoneCount };
struct SideBoneRow {
    const char* name;
    int32_t parent;
    Vec3 at;  // relative to the parent
};
// The part names are the ones the drawing object finds its parts by.
constexpr SideBoneRow kSideBones[kSideBoneCount] = {
    {"root", -1, {0, 0, 0}},          {"hub", kRoot, {0, 0.02f, 0}},   {"blade_a", kHub, {0.75f, 0, 0}},
    {"blade_b", kHub, {-0.75f, 0, 0}}, {"slider", kRoot, {0, 0.02f, -0.85f}},
};

hx::Material Panel(const char* name, int panel) {
    hx::Material m;
    m.name = name;
    m.texture = "panel_" + std::to_string(panel) + ".tga";
    return m;
}

// A flat arrow on the floor pointing along +z, around the bone's origin.
hx::MeshPart Arrow(const char* name, int32_t bone) {
    MeshBuilder b;
    b.UseBothSides(true);
    b.UseMaterial(1);
    b.Triangle(b.At({-0.12f, 0, -0.1f}, {0, 1, 0}, 0, 0), b.At({0, 0, 0.16f}, {0, 1, 0}, 0.5f, 1),
               b.At({0.12f, 0, -0.1f}, {0, 1, 0}, 1, 0));
    return b.Part(name, hx::VertexKind::kPositionNormalUv, bone);
}

std::vector<float> TurnAboutY(float angle) { return {std::cos(angle / 2), 0, std::sin(angle / 2), 0}; }

// A clip: per bone a turn about y and a rise above its rest place, keyed at
// whole seconds.
struct SideKey {
    int time;
    float hub_turn;
    float hub_rise;
    float arrow_rise;
};
hx::Clip SideClip(const std::string& name, const std::vector<SideKey>& keys) {
    hx::Clip clip;
    clip.name = name;
    for (int32_t b = 0; b < kSideBoneCount; ++b) {
        hx::Channel channel;
        channel.target = kSideBones[b].name;
        hx::Track rotation{'Q', {}};
        hx::Track translation{'T', {}};
        for (const SideKey& k : keys) {
            rotation.keys.push_back({k.time, TurnAboutY(b == kHub ? k.hub_turn : 0.0f)});
            Vec3 t = kSideBones[b].at;
            if (b == kHub) t.y += k.hub_rise;
            if (b == kArrowA || b == kArrowB) t.y += k.arrow_rise;
            translation.keys.push_back({k.time, {t.x, t.y, t.z}});
        }
        channel.tracks.push_back(std::move(rotation));
        channel.tracks.push_back(std::move(translation));
        clip.channels.push_back(std::move(channel));
    }
    return clip;
}

}  // namespace

hx::Model SideModel() {
    hx::Model model;
    hx::Skeleton skeleton;
    for (const SideBoneRow& row : kSideBones) {
        hx::Bone bone{row.name, row.parent, {}};
        Translation(bone.rest, row.at);
        skeleton.bones.push_back(bone);
    }
    model.skeletons.push_back(skeleton);
    // The ring takes its side's colour: its texture's name holds the text by
    // which the drawing object swaps in the side's texture. Orange arrows, a
    // cream gauge.
    hx::Material ring_material;
    ring_material.name = "ring";
    ring_material.texture = kSideRingTexture;
    model.materials = {ring_material, Panel("arrow", 9), Panel("gauge", 13)};

    // Wide enough to read at the match camera's distance around the feet.
    MeshBuilder ring;
    ring.UseBothSides(true);
    ring.FlatRing({0, 0, 0}, 0.55f, 0.85f, 0, 2 * kPi, 32);
    MeshBuilder gauge;
    gauge.UseMaterial(2);
    gauge.Box({0, 0.01f, 0}, {0.3f, 0.01f, 0.04f});
    model.groups.push_back({{ring.Part("hub", hx::VertexKind::kPositionNormalUv, kHub),
                             Arrow("blade_a", kArrowA), Arrow("blade_b", kArrowB),
                             gauge.Part("slider", hx::VertexKind::kPositionNormalUv, kGauge)}});

    const float q = kPi / 2;
    model.clips = {
        SideClip(kSideModelClips[0], {{0, 0, 0, 0}, {1, q, 0, 0}, {2, 2 * q, 0, 0}, {3, 3 * q, 0, 0}, {4, 4 * q, 0, 0}}),
        SideClip(kSideModelClips[1], {{0, 0, 0, 0}, {1, q / 2, -0.01f, 0}, {2, q, -0.01f, 0}}),
        SideClip(kSideModelClips[2], {{0, 0, 0, 0}, {1, 2 * q, 0.05f, 0.35f}}),
        SideClip(kSideModelClips[3], {{0, 2 * q, 0.05f, 0.35f}, {1, 4 * q, 0, 0}}),
    };
    return model;
}

}  // namespace demo_game
