// A player's body, skinned rigidly to the figure skeleton: a head with a
// face, a kit (shirt with its back panel, shorts), skin, socks and shoes, in
// the nine materials the figure code dresses by name. The accessory parts
// the figure code shows by the roster's words are small shapes or empty.

#include <string>

#include "tools/demo_game/demo_models.h"
#include "tools/demo_game/figure_rig.h"
#include "tools/demo_game/model_shapes.h"

namespace demo_game {

namespace {

enum Material : int32_t { kFace, kArms, kJersey, kHair, kShoes, kShorts, kSocks, kJerseyBack, kLegs };
constexpr const char* kMaterialNames[] = {"face",   "arms",  "jersey",      "hair", "shoes",
                                          "shorts", "socks", "jersey_back", "legs"};
constexpr const char* kMaterialTextures[] = {"", "", "", "", "", "", "", "", "people_1.tga"};

// The parts the figure code hides and shows by name, in its order.
constexpr const char* kAccessoryParts[] = {
    "band_head",  "band_arm_l", "band_arm_r",   "band_wrist_l", "band_wrist_r", "sleeve_l",    "sleeve_r",
    "knee_l",     "knee_r",     "tights_l",     "tights_r",     "ankle_l",      "ankle_r",     "undershirt",
    "goggles",    "beard",      "hair_short",   "hair_long",    "hair_afro",    "hair_braids", "cap",
    "hair_short_b", "hair_long_b", "hair_afro_b", "hair_braids_b",
};

// Materials of the shadow copy: face, skin and everything else as the shirt.
int32_t ShadowMaterial(int32_t m) { return m == kFace ? 0 : (m == kArms || m == kLegs) ? 1 : 2; }
// Materials of a crowd figure: skin, shirt, trousers.
int32_t PeopleMaterial(int32_t m) {
    if (m == kJersey || m == kJerseyBack) return 1;
    if (m == kShorts || m == kSocks || m == kShoes) return 2;
    return 0;
}
int32_t OwnMaterial(int32_t m) { return m; }

// How finely the round shapes are cut. Crowd and bench figures are seen a
// few dozen pixels tall (the crowd as tiles of a picture): a coarser cut
// looks the same there and costs the rasteriser far fewer triangles.
struct Detail {
    int head_rings, head_segments;
    int hair_rings, hair_segments;
    int limb_sides;
    int shoulder_rings, shoulder_segments;
};
constexpr Detail kPlayerDetail{8, 12, 5, 10, 8, 4, 8};
constexpr Detail kPeopleDetail{4, 7, 3, 6, 5, 2, 5};

class BodyBuilder {
  public:
    explicit BodyBuilder(int32_t (*material_of)(int32_t)) : material_of_(material_of) {}
    MeshBuilder& On(FigureBone bone, int32_t material) {
        b_.UseBone(bone);
        b_.UseMaterial(material_of_(material));
        return b_;
    }
    MeshBuilder& builder() { return b_; }

  private:
    int32_t (*material_of_)(int32_t);
    MeshBuilder b_;
};

void Limb(BodyBuilder& body, const Detail& detail, FigureBone bone, int32_t material, float x, float y0, float y1,
          float r0, float r1) {
    body.On(bone, material).Cylinder({x, y0, 0}, r0, r1, y1 - y0, detail.limb_sides);
}

hx::MeshPart Body(int32_t (*material_of)(int32_t), const Detail& detail) {
    BodyBuilder body(material_of);
    const Vec3 head = FigureBonePosition(kHead);
    body.On(kHead, kFace).Sphere({0, head.y + 0.13f, 0.005f}, {0.105f, 0.125f, 0.115f}, detail.head_rings,
                                 detail.head_segments);
    body.On(kHead, kHair).Sphere({0, head.y + 0.2f, -0.01f}, {0.1f, 0.06f, 0.105f}, detail.hair_rings,
                                 detail.hair_segments);
    Limb(body, detail, kNeck, kArms, 0, 1.5f, 1.66f, 0.05f, 0.05f);
    // Shirt: chest and waist, the number panel on the back.
    body.On(kChest, kJersey).Box({0, 1.38f, 0}, {0.19f, 0.15f, 0.11f});
    body.On(kSpine, kJersey).Box({0, 1.13f, 0}, {0.165f, 0.12f, 0.1f});
    body.On(kChest, kJerseyBack).Quad({0.12f, 1.26f, -0.112f}, {-0.12f, 1.26f, -0.112f}, {-0.12f, 1.48f, -0.112f},
                                      {0.12f, 1.48f, -0.112f});
    body.On(kPelvis, kShorts).Box({0, 0.93f, 0}, {0.18f, 0.09f, 0.11f});
    for (float side : {1.0f, -1.0f}) {
        const bool left = side < 0;  // the figure faces +z, its left toward -x
        const float x = 0.11f * side;
        Limb(body, detail, left ? kThighL : kThighR, kShorts, x, 0.7f, 0.95f, 0.085f, 0.09f);
        Limb(body, detail, left ? kThighL : kThighR, kLegs, x, 0.5f, 0.72f, 0.065f, 0.075f);
        Limb(body, detail, left ? kShinL : kShinR, kLegs, x, 0.34f, 0.53f, 0.055f, 0.065f);
        Limb(body, detail, left ? kShinL : kShinR, kSocks, x, 0.1f, 0.35f, 0.05f, 0.057f);
        body.On(left ? kFootL : kFootR, kShoes).Box({x, 0.05f, 0.04f}, {0.055f, 0.05f, 0.12f});
        const float ax = 0.245f * side;
        body.On(left ? kShoulderL : kShoulderR, kArms)
            .Sphere({0.2f * side, 1.46f, 0}, {0.07f, 0.07f, 0.07f}, detail.shoulder_rings, detail.shoulder_segments);
        Limb(body, detail, left ? kArmL : kArmR, kArms, ax, 1.17f, 1.46f, 0.045f, 0.055f);
        Limb(body, detail, left ? kForearmL : kForearmR, kArms, 0.26f * side, 0.93f, 1.18f, 0.038f, 0.045f);
        body.On(left ? kHandL : kHandR, kArms).Box({0.27f * side, 0.86f, 0}, {0.025f, 0.065f, 0.045f});
    }
    return body.builder().Part("body", hx::VertexKind::kSkinned);
}

hx::MeshPart Marker() {
    // A ring on the floor around the feet, in the shirt's colour.
    MeshBuilder b;
    b.UseBone(kRoot);
    b.UseMaterial(kJersey);
    b.FlatRing({0, 0.03f, 0}, 0.45f, 0.55f, 0, 6.2831853f, 24);
    return b.Part("marker", hx::VertexKind::kSkinned);
}

hx::MeshPart Accessory(const char* name) {
    MeshBuilder b;
    const std::string n = name;
    const Vec3 head = FigureBonePosition(kHead);
    b.UseBone(kHead);
    b.UseMaterial(kHair);
    if (n.rfind("hair_afro", 0) == 0) {
        b.Sphere({0, head.y + 0.2f, -0.02f}, {0.15f, 0.12f, 0.15f}, 5, 10);
    } else if (n.rfind("hair_long", 0) == 0 || n.rfind("hair_braids", 0) == 0) {
        b.Box({0, head.y + 0.09f, -0.08f}, {0.1f, 0.12f, 0.05f});
    } else if (n.rfind("hair_short", 0) == 0 || n == "cap") {
        b.Sphere({0, head.y + 0.2f, -0.01f}, {0.11f, 0.07f, 0.115f}, 5, 10);
    } else if (n == "band_head") {
        b.UseMaterial(kJersey);
        b.Cylinder({0, head.y + 0.17f, 0.005f}, 0.11f, 0.11f, 0.03f, 10, false);
    }
    if (b.empty()) return FoldedPart(name, hx::VertexKind::kSkinned, head, kHead);
    return b.Part(name, hx::VertexKind::kSkinned);
}

// The part made `build` times the standard size, from the floor up: the
// joints stay where the skeleton has them, so builds differ by a few per cent.
hx::MeshPart Built(hx::MeshPart part, BodyBuild build) {
    for (hx::Vertex& v : part.vertices) {
        v.position[0] *= build.width;
        v.position[1] *= build.height;
        v.position[2] *= build.depth;
        const Vec3 n = Normalised({v.normal[0] / build.width, v.normal[1] / build.height, v.normal[2] / build.depth});
        v.normal[0] = n.x;
        v.normal[1] = n.y;
        v.normal[2] = n.z;
    }
    return part;
}

}  // namespace

std::string BodyModelPath(int n) { return "models/player_" + std::to_string(n) + ".x"; }

BodyBuild BodyBuildOf(int n) {
    constexpr BodyBuild kBuilds[kBodyCount] = {
        {0.9f, 0.92f, 0.95f},   // point guard: short and slight
        {0.94f, 0.95f, 0.99f},  // shooting guard: slight
        {1.0f, 1.0f, 1.0f},     // forward: standard
        {1.16f, 1.12f, 1.02f},  // power forward: broad
        {1.1f, 1.06f, 1.07f},   // center: tall and broad
    };
    return kBuilds[(n - 1 + kBodyCount) % kBodyCount];
}

hx::Model FigureModel(float units) {
    hx::Model model;
    model.skeletons.push_back(FigureSkeleton(units));
    return model;
}

hx::Model BodyModel(bool shadow, BodyBuild build) {
    hx::Model model;
    hx::MeshGroup group;
    const BodyBuild units{kPlayerUnits, kPlayerUnits, kPlayerUnits};
    build = {build.width * kPlayerUnits, build.depth * kPlayerUnits, build.height * kPlayerUnits};
    group.parts.push_back(Built(Body(shadow ? &ShadowMaterial : &OwnMaterial, kPlayerDetail), build));
    if (!shadow) {
        group.parts.push_back(Built(Marker(), units));
        for (const char* name : kAccessoryParts) group.parts.push_back(Built(Accessory(name), build));
    }
    model.groups.push_back(std::move(group));
    model.skeletons.push_back(FigureSkeleton(kPlayerUnits));
    const int count = shadow ? 3 : 9;
    for (int m = 0; m < count; ++m) {
        hx::Material material;
        material.name = shadow ? kMaterialNames[m == 0 ? kFace : m == 1 ? kArms : kJersey] : kMaterialNames[m];
        material.texture = shadow ? "" : kMaterialTextures[m];
        model.materials.push_back(material);
    }
    return model;
}

hx::Model PeopleModel() {
    hx::Model model;
    model.groups.push_back({{Body(&PeopleMaterial, kPeopleDetail)}});
    model.skeletons.push_back(FigureSkeleton());
    const char* const names[] = {"skin", "shirt", "trousers"};
    for (int i = 0; i < 3; ++i) {
        hx::Material m;
        m.name = names[i];
        m.texture = "people_" + std::to_string(i + 1) + ".tga";
        model.materials.push_back(m);
    }
    return model;
}

}  // namespace demo_game
