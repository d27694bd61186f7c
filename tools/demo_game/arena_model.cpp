// The arena around the court: a dark floor, advertising boards, three banks
// of stands full of people, two baskets (pole, backboard, rim), team banners
// and emblems on the walls, a scoreboard over the centre with the digit,
// gauge and lamp parts the arena object drives by name, and a ring of
// overhead lamps (the parts it shows in the scaled view).

#include <cmath>
#include <string>

#include "tools/demo_game/demo_models.h"
#include "tools/demo_game/model_shapes.h"

namespace demo_game {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBasketX = 12.425f;
constexpr float kBoardsHalfLength = 16.5f;  // the advertising boards' ring
constexpr float kBoardsHalfWidth = 10.0f;
constexpr float kScoreboardY = 11.0f;

enum Material : int32_t {
    kStands,
    kWall,
    kBoardLeft,
    kBoardRight,
    kGlassA,
    kGlassB,
    kRim,
    kSteel,
    kScoreboard,
    kDigits,
    kLamps,
    kStrip,
    kCourtHome,
    kCourtAway,
    kBannerHome,
    kBannerAway,
    kFloor,
    kLights,
    kMaterialCount,
};

struct MaterialRow {
    const char* name;
    int panel;  // textures/arena/panel_<n>.dds, 0 for one the object gives
};
constexpr MaterialRow kMaterials[kMaterialCount] = {
    {"stands", 1},     {"wall", 6},         {"board_left", 3}, {"board_right", 3}, {"glass_a", 8},
    {"glass_b", 8},    {"rim", 9},          {"steel", 10},     {"scoreboard", 11}, {"digits", 2},
    {"lamps", 4},      {"strip", 5},        {"court_home", 0}, {"court_away", 0},  {"banner_home", 0},
    {"banner_away", 0}, {"arena_floor", 12}, {"lights", 13},
};

// A quad facing the court's centre line along z (for the long sides) or x.
// The title's world is left-handed: seen from where `facing` points, `side`
// runs to the viewer's left, so the texture starts at its far end and reads
// left to right (the scoreboard's digits, the boards' lettering).
void Panel(MeshBuilder& b, Vec3 centre, float half_w, float half_h, Vec3 facing, float u1 = 1, float v1 = 1) {
    const Vec3 up{0, 1, 0};
    const Vec3 side = Normalised(Cross(up, facing));
    const Vec3 r = side * half_w, h = up * half_h;
    b.Quad(centre - r - h, centre + r - h, centre + r + h, centre - r + h, u1, 0, 0, v1);
}

// A bank of seats rising away from the court: from the front edge (at
// `near`, height `low`) to the back (at `far`, height `high`), `half` long.
void Bank(MeshBuilder& b, Vec3 out, Vec3 along, float near, float far, float low, float high, float half) {
    const Vec3 a = out * near + Vec3{0, low, 0}, c = out * far + Vec3{0, high, 0};
    const Vec3 s = along * half;
    const float rows = (far - near) / 0.9f, seats = 2 * half / 0.55f;
    // Seats toward the court, the texture repeating per row of people.
    b.Quad(a + s, a - s, c - s, c + s, 0, 0, seats / 16, rows / 8);
    b.UseMaterial(kWall);
    b.Quad(a - s, a + s, a + s - Vec3{0, low, 0}, a - s - Vec3{0, low, 0});
    b.UseMaterial(kStands);
}

hx::MeshPart Shell() {
    MeshBuilder b;
    b.UseBothSides(true);
    // Advertising boards: a low wall around the court, the left and right
    // halves with their own boards.
    for (float side : {-1.0f, 1.0f}) {
        b.UseMaterial(side < 0 ? kBoardLeft : kBoardRight);
        for (float z : {-kBoardsHalfWidth, kBoardsHalfWidth})
            Panel(b, {side * kBoardsHalfLength / 2, 0.45f, z}, kBoardsHalfLength / 2, 0.45f, {0, 0, -z}, 4, 1);
        Panel(b, {side * kBoardsHalfLength, 0.45f, 0}, kBoardsHalfWidth, 0.45f, {-side, 0, 0}, 5, 1);
    }
    // Stands along the far side and behind both ends; the near side (-z)
    // stays open for the match camera, which stands back on that side.
    b.UseMaterial(kStands);
    Bank(b, {0, 0, 1}, {1, 0, 0}, 11.5f, 24, 1.2f, 10, 24);
    Bank(b, {1, 0, 0}, {0, 0, -1}, 18.5f, 28, 1.2f, 8, 9);
    Bank(b, {-1, 0, 0}, {0, 0, 1}, 18.5f, 28, 1.2f, 8, 9);
    // Banners in the teams' kits and their emblems high on the end walls.
    b.UseMaterial(kBannerHome);
    Panel(b, {-8, 11.5f, 24}, 3, 1.5f, {0, 0, -1});
    b.UseMaterial(kBannerAway);
    Panel(b, {8, 11.5f, 24}, 3, 1.5f, {0, 0, -1});
    b.UseMaterial(kCourtHome);
    Panel(b, {-16, 12, 24}, 2.5f, 2.5f, {0, 0, -1});
    b.UseMaterial(kCourtAway);
    Panel(b, {16, 12, 24}, 2.5f, 2.5f, {0, 0, -1});
    // The floor around the court's boards (the court object draws those).
    b.UseMaterial(kFloor);
    constexpr float kInnerX = 16.0f, kInnerZ = 9.5f, kOuterX = 40.0f, kOuterZ = 30.0f;
    b.Quad({-kOuterX, 0, kOuterZ}, {kOuterX, 0, kOuterZ}, {kOuterX, 0, kInnerZ}, {-kOuterX, 0, kInnerZ});
    b.Quad({-kOuterX, 0, -kInnerZ}, {kOuterX, 0, -kInnerZ}, {kOuterX, 0, -kOuterZ}, {-kOuterX, 0, -kOuterZ});
    b.Quad({kInnerX, 0, kInnerZ}, {kOuterX, 0, kInnerZ}, {kOuterX, 0, -kInnerZ}, {kInnerX, 0, -kInnerZ});
    b.Quad({-kOuterX, 0, kInnerZ}, {-kInnerX, 0, kInnerZ}, {-kInnerX, 0, -kInnerZ}, {-kOuterX, 0, -kInnerZ});
    return b.Part("arena_shell", hx::VertexKind::kPositionNormalUv);
}

hx::MeshPart Basket(float side) {
    MeshBuilder b;
    const float board_x = side * (kBasketX + 0.375f);
    // The pole stands behind the baseline; an arm reaches the board.
    b.UseMaterial(kSteel);
    b.Box({side * 15.6f, 0.5f, 0}, {0.6f, 0.5f, 0.6f});
    b.Box({side * 15.6f, 2.2f, 0}, {0.12f, 1.8f, 0.12f});
    b.Box({side * (15.6f + board_x * side) / 2, 3.6f, 0}, {std::fabs(15.6f - std::fabs(board_x)) / 2, 0.08f, 0.08f});
    b.UseMaterial(side < 0 ? kGlassA : kGlassB);
    b.Box({board_x, 3.45f, 0}, {0.03f, 0.525f, 0.9f});
    b.UseMaterial(kRim);
    b.Torus({side * kBasketX, 3.05f, 0}, 0.225f, 0.02f, 16, 4);
    b.Box({side * (kBasketX + 0.3f), 3.05f, 0}, {0.08f, 0.02f, 0.05f});
    return b.Part(side < 0 ? "basket_left" : "basket_right", hx::VertexKind::kPositionNormalUv);
}

// One scoreboard cell: a quad showing one glyph of the digit strip (a sixteenth
// of its width), on both faces of the board.
hx::MeshPart Cell(const std::string& name, float x, float y, float half_w, float half_h, int32_t material,
                  float u1) {
    MeshBuilder b;
    b.UseMaterial(material);
    // `x` runs to the right of a viewer facing the face: in a left-handed
    // world that is -x for the face toward +z.
    for (float z : {-2.01f, 2.01f})
        Panel(b, {z > 0 ? -x : x, y, z}, half_w, half_h, {0, 0, z}, u1, 1);
    return b.Part(name, hx::VertexKind::kPositionNormalUv);
}

void ScoreboardParts(hx::MeshGroup& group) {
    MeshBuilder body;
    body.UseMaterial(kScoreboard);
    body.Box({0, kScoreboardY, 0}, {3.2f, 1.6f, 2});
    body.UseMaterial(kSteel);
    body.Box({0, kScoreboardY + 4, 0}, {0.05f, 2.4f, 0.05f});
    group.parts.push_back(body.Part("scoreboard", hx::VertexKind::kPositionNormalUv));

    constexpr float kCell = 1.0f / 16;
    const float top = kScoreboardY + 0.8f, bottom = kScoreboardY - 0.6f;
    // Scores: units, tens, hundreds from the right of each side's block.
    const char* sides[] = {"score_a", "score_b"};
    for (int s = 0; s < 2; ++s) {
        const float right = s == 0 ? -1.2f : 2.8f;
        const char* places[] = {"_1", "_10", "_100"};
        for (int p = 0; p < 3; ++p)
            group.parts.push_back(Cell(std::string(sides[s]) + places[p], right - 0.5f * float(p), top, 0.22f,
                                       0.35f, kDigits, kCell));
    }
    // The clock's five cells, left to right 1, 2, 5, 3, 4: in the last minute
    // the arena object fills them with the minutes (00), a colon and the
    // seconds ("00:52"); before it with a colon, the seconds, a point and the
    // tenths (":52.4"), as its minute digit takes the tenths.
    constexpr float kClockX[5] = {-1.0f, -0.5f, 0.5f, 1.0f, 0.0f};
    for (int i = 1; i <= 5; ++i)
        group.parts.push_back(Cell("clock_" + std::to_string(i), kClockX[i - 1], bottom, 0.22f, 0.35f, kDigits, kCell));
    group.parts.push_back(Cell("period", 0, top, 0.2f, 0.3f, kDigits, kCell));
    group.parts.push_back(Cell("gauge", 0, kScoreboardY + 0.15f, 1.4f, 0.08f, kStrip, 0.5f));
    group.parts.push_back(Cell("gauge_blink", 0, kScoreboardY + 0.15f, 1.4f, 0.08f, kStrip, 0.5f));
    group.parts.push_back(Cell("offset_bar", 0, kScoreboardY - 0.1f, 1.4f, 0.06f, kStrip, 0.5f));
    group.parts.push_back(Cell("light_low", -2.7f, kScoreboardY - 1.2f, 0.15f, 0.15f, kLamps, 1));
    group.parts.push_back(Cell("light_high", 2.7f, kScoreboardY - 1.2f, 0.15f, 0.15f, kLamps, 1));
    for (int i = 1; i <= 5; ++i)
        group.parts.push_back(
            Cell("sel_" + std::to_string(i), -1.2f + 0.6f * float(i - 1), kScoreboardY - 1.25f, 0.12f, 0.1f,
                 kLamps, 1));
    for (int i = 1; i <= 6; ++i)
        group.parts.push_back(
            Cell("strip_" + std::to_string(i), -2.5f + 1.0f * float(i - 1), kScoreboardY + 1.45f, 0.45f, 0.08f,
                 kStrip, 0.2f));
}

void OverheadLamps(hx::MeshGroup& group) {
    for (int i = 1; i <= 45; ++i) {
        MeshBuilder b;
        b.UseMaterial(kLights);
        const float a = 2 * kPi * float(i - 1) / 45;
        b.Box({19 * std::cos(a), 17, 13 * std::sin(a)}, {0.4f, 0.15f, 0.4f});
        group.parts.push_back(b.Part("overhead_" + std::to_string(i), hx::VertexKind::kPositionNormalUv));
    }
}

}  // namespace

int ArenaPanelCount() { return 13; }

hx::Model ArenaModel() {
    hx::Model model;
    hx::MeshGroup group;
    group.parts.push_back(Shell());
    group.parts.push_back(Basket(-1));
    group.parts.push_back(Basket(1));
    ScoreboardParts(group);
    OverheadLamps(group);
    model.groups.push_back(std::move(group));
    for (const MaterialRow& row : kMaterials) {
        hx::Material m;
        m.name = row.name;
        if (row.panel > 0) m.texture = "panel_" + std::to_string(row.panel) + ".tga";
        model.materials.push_back(m);
    }
    return model;
}

}  // namespace demo_game
