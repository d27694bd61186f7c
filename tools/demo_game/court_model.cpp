// The court floor: a basketball court of 28 x 15 metres centred on the
// origin, its length along x. Four parts, drawn boards first: the boards
// (with the apron), the painted keys and centre circle in the home team's
// floor colour with a trim outside the lines, the centre emblem, and the
// white lines on top.

#include <cmath>

#include "tools/demo_game/demo_models.h"
#include "tools/demo_game/model_shapes.h"

namespace demo_game {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfLength = 14.0f;
constexpr float kHalfWidth = 7.5f;
constexpr float kLine = 0.08f;
constexpr float kBasketX = 12.425f;
constexpr float kKeyEnd = 8.2f;  // free-throw line
constexpr float kKeyHalfWidth = 2.45f;
constexpr float kCircle = 1.8f;
constexpr float kThreeRadius = 6.75f;
constexpr float kThreeSide = 6.6f;
// Heights of the layers over the boards, so that each lies on the one below.
constexpr float kPaintY = 0.01f;
constexpr float kEmblemY = 0.015f;
constexpr float kLineY = 0.02f;

enum Material : int32_t { kPaint, kEmblem, kBoards, kTrim, kLines };

// A flat quad facing up over the rectangle [x0,x1] x [z0,z1].
void FloorRect(MeshBuilder& b, float x0, float z0, float x1, float z1, float y, float tile = 0) {
    const float u0 = tile > 0 ? x0 * tile : 0, u1 = tile > 0 ? x1 * tile : 1;
    const float v0 = tile > 0 ? z0 * tile : 0, v1 = tile > 0 ? z1 * tile : 1;
    b.Quad({x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}, u0, v0, u1, v1);
}

// A straight line of the court's width between two floor points.
void Line(MeshBuilder& b, float x0, float z0, float x1, float z1) {
    const float h = kLine / 2;
    FloorRect(b, std::fmin(x0, x1) - h, std::fmin(z0, z1) - h, std::fmax(x0, x1) + h, std::fmax(z0, z1) + h,
              kLineY);
}

hx::MeshPart Boards() {
    MeshBuilder b;
    b.UseMaterial(kBoards);
    // Two metres of boards to the texture.
    FloorRect(b, -kHalfLength - 2, -kHalfWidth - 2, kHalfLength + 2, kHalfWidth + 2, 0, 0.5f);
    return b.Part("court_boards", hx::VertexKind::kPositionNormalUv);
}

hx::MeshPart Paint() {
    MeshBuilder b;
    b.UseMaterial(kPaint);
    for (float side : {-1.0f, 1.0f}) {
        const float x0 = side * kHalfLength, x1 = side * kKeyEnd;
        FloorRect(b, std::fmin(x0, x1), -kKeyHalfWidth, std::fmax(x0, x1), kKeyHalfWidth, kPaintY);
    }
    b.FlatRing({0, kPaintY, 0}, 0, kCircle, 0, 2 * kPi, 24);
    // The trim: a band in the team's colour just outside the boundary.
    b.UseMaterial(kTrim);
    constexpr float kBand = 1.0f;
    FloorRect(b, -kHalfLength - kBand, kHalfWidth, kHalfLength + kBand, kHalfWidth + kBand, kPaintY);
    FloorRect(b, -kHalfLength - kBand, -kHalfWidth - kBand, kHalfLength + kBand, -kHalfWidth, kPaintY);
    FloorRect(b, kHalfLength, -kHalfWidth, kHalfLength + kBand, kHalfWidth, kPaintY);
    FloorRect(b, -kHalfLength - kBand, -kHalfWidth, -kHalfLength, kHalfWidth, kPaintY);
    return b.Part("court_paint", hx::VertexKind::kPositionNormalUv);
}

hx::MeshPart Emblem() {
    MeshBuilder b;
    b.UseMaterial(kEmblem);
    FloorRect(b, -1.1f, -1.1f, 1.1f, 1.1f, kEmblemY);
    return b.Part("court_emblem", hx::VertexKind::kPositionNormalUv);
}

hx::MeshPart Lines() {
    MeshBuilder b;
    b.UseMaterial(kLines);
    const float h = kLine / 2;
    // Boundary and centre line.
    Line(b, -kHalfLength, -kHalfWidth, kHalfLength, -kHalfWidth);
    Line(b, -kHalfLength, kHalfWidth, kHalfLength, kHalfWidth);
    Line(b, -kHalfLength, -kHalfWidth, -kHalfLength, kHalfWidth);
    Line(b, kHalfLength, -kHalfWidth, kHalfLength, kHalfWidth);
    Line(b, 0, -kHalfWidth, 0, kHalfWidth);
    b.FlatRing({0, kLineY, 0}, kCircle - h, kCircle + h, 0, 2 * kPi, 32);
    const float arc = std::asin(kThreeSide / kThreeRadius);
    const float straight_end = kBasketX - kThreeRadius * std::cos(arc);
    for (float side : {-1.0f, 1.0f}) {
        // The key and its free-throw circle.
        Line(b, side * kHalfLength, -kKeyHalfWidth, side * kKeyEnd, -kKeyHalfWidth);
        Line(b, side * kHalfLength, kKeyHalfWidth, side * kKeyEnd, kKeyHalfWidth);
        Line(b, side * kKeyEnd, -kKeyHalfWidth, side * kKeyEnd, kKeyHalfWidth);
        b.FlatRing({side * kKeyEnd, kLineY, 0}, kCircle - h, kCircle + h, 0, 2 * kPi, 32);
        // The three-point line: straight from the baseline, then the arc.
        Line(b, side * kHalfLength, -kThreeSide, side * straight_end, -kThreeSide);
        Line(b, side * kHalfLength, kThreeSide, side * straight_end, kThreeSide);
        const Vec3 basket{side * kBasketX, kLineY, 0};
        if (side > 0)
            b.FlatRing(basket, kThreeRadius - h, kThreeRadius + h, kPi - arc, kPi + arc, 40);
        else
            b.FlatRing(basket, kThreeRadius - h, kThreeRadius + h, -arc, arc, 40);
    }
    return b.Part("court_lines", hx::VertexKind::kPositionNormalUv);
}

hx::Material Named(const char* name, const char* texture) {
    hx::Material m;
    m.name = name;
    m.texture = texture;
    return m;
}

}  // namespace

hx::Model CourtModel() {
    hx::Model model;
    hx::MeshGroup group;
    group.parts.push_back(Paint());
    group.parts.push_back(Lines());
    // Only scaled by the object: nothing to draw.
    group.parts.push_back(FoldedPart("court_edge_home", hx::VertexKind::kPositionNormalUv, {}));
    group.parts.push_back(Emblem());
    group.parts.push_back(FoldedPart("court_edge_away", hx::VertexKind::kPositionNormalUv, {}));
    group.parts.push_back(Boards());
    model.groups.push_back(std::move(group));
    model.materials = {Named("paint", ""), Named("emblem", ""), Named("boards", "court_1.tga"), Named("trim", ""),
                       Named("lines", "court_2.tga")};
    return model;
}

hx::Model BallModel() {
    MeshBuilder b;
    b.Sphere({0, 0, 0}, {0.12f, 0.12f, 0.12f}, 8, 12);
    hx::Model model;
    model.groups.push_back({{b.Part("ball", hx::VertexKind::kPositionNormalUv)}});
    model.materials = {Named("leather", "ball.tga")};
    return model;
}

}  // namespace demo_game
