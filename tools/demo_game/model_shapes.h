#pragma once
// Low-poly shapes for the demo models: a builder that gathers vertices and
// triangles (each material's triangles become one draw batch, in the order the
// materials were first used) and turns them
// into a mesh part. y is up; faces wind counter-clockwise seen from outside.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "tools/demo_game/model_writer.h"

namespace demo_game {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float k);
Vec3 Cross(Vec3 a, Vec3 b);
Vec3 Normalised(Vec3 a);

class MeshBuilder {
  public:
    // Material and skinning of the triangles added next.
    void UseMaterial(int32_t material) { material_ = material; }
    void UseBone(uint8_t bone) { bone_ = bone; }
    // Triangles added next are seen from both sides (walls the camera may
    // pass behind).
    void UseBothSides(bool both) { both_sides_ = both; }
    // Two bones blended by `weight` of the second, for the vertices added next
    // whose height lies within [low, high] (linear in between).
    void UseBlend(uint8_t lower, uint8_t upper, float low, float high);

    // A flat quad a-b-c-d (counter-clockwise from its front) with texture
    // coordinates over [u0,u1] x [v0,v1].
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
    // An axis-aligned box around `centre` with half extents `half`; `tile`
    // repeats the texture per unit when above 0.
    void Box(Vec3 centre, Vec3 half, float tile = 0);
    // A capped cylinder along y from `base` to base + height, `sides` around;
    // `top_radius` may differ (a cone or frustum).
    void Cylinder(Vec3 base, float radius, float top_radius, float height, int sides, bool caps = true);
    // A sphere of `rings` x `segments`, with a stretch per axis (an ellipsoid).
    void Sphere(Vec3 centre, Vec3 radii, int rings, int segments);
    // A flat ring in the plane y = height: inner and outer radius, from angle
    // a0 to a1 (radians, around y from +x toward +z).
    void FlatRing(Vec3 centre, float inner, float outer, float a0, float a1, int segments);
    // A torus around y (a rim): ring radius and tube radius.
    void Torus(Vec3 centre, float radius, float tube, int segments, int sides);

    void Triangle(const hx::Vertex& a, const hx::Vertex& b, const hx::Vertex& c);
    hx::Vertex At(Vec3 p, Vec3 n, float u, float v) const;

    bool empty() const { return vertex_count_ == 0; }
    size_t vertex_count() const { return vertex_count_; }
    // The part: its vertices, indices and one batch per material (more for
    // one past a batch's index limit), each batch's vertices together.
    hx::MeshPart Part(const std::string& name, hx::VertexKind kind, int32_t bone = -1) const;

  private:
    // One batch in the making: its own vertices, by their bytes too, and its
    // indices into them.
    struct Run {
        int32_t material = 0;
        std::vector<hx::Vertex> vertices;
        std::unordered_map<std::string, uint16_t> by_bytes;
        std::vector<uint16_t> indices;
    };
    // The run the next triangle of the current material goes into.
    Run& RunFor(int32_t material);
    uint16_t IndexOf(Run& run, const hx::Vertex& v);

    std::vector<Run> runs_;
    size_t vertex_count_ = 0;
    int32_t material_ = 0;
    uint8_t bone_ = 0;
    bool blend_ = false;
    bool both_sides_ = false;
    uint8_t lower_ = 0, upper_ = 0;
    float low_ = 0, high_ = 0;
};

// A part with nothing to draw that still loads as a part (a part needs
// vertices): one triangle folded to the point `at`, which covers no pixel.
hx::MeshPart FoldedPart(const std::string& name, hx::VertexKind kind, Vec3 at, uint8_t bone = 0);

// A rest or key matrix: a translation, row-major with the translation in
// elements 12 to 14.
void Translation(float (&m)[16], Vec3 t);

}  // namespace demo_game
