/*
 * Builds simple solids out of triangles, gathers them into batches by material and joins the
 * batches into one mesh part. The shape methods work out corners, turn each into a vertex through
 * At, which reads the current bone or blend, and pass them to Triangle, which reads the current
 * material and the two-sided flag, so those settings must be made before the shape they are for.
 * Triangle picks a batch through RunFor and shares equal vertices through IndexOf, each batch
 * numbering its own from 0. Part lays the batches end to end and shifts their indices to match,
 * leaving the builder unchanged.
 */
#include "tools/demo_game/model_shapes.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace demo_game {

namespace {
constexpr float kPi = 3.14159265f;
// A batch's index count is a signed 16-bit number: whole triangles below it.
constexpr uint32_t kBatchIndexLimit = 32766;
}  // namespace

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector comes back as straight up instead of dividing by zero, so a quad folded to a line
// still gets a unit normal.
Vec3 Normalised(Vec3 a) {
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? a * (1.0f / l) : Vec3{0, 1, 0};
}

// Once called, blending stays on for the vertices made later, and the bone set by UseBone is no
// longer read.
void MeshBuilder::UseBlend(uint8_t lower, uint8_t upper, float low, float high) {
    blend_ = true;
    lower_ = lower;
    upper_ = upper;
    low_ = low;
    high_ = high;
}

hx::Vertex MeshBuilder::At(Vec3 p, Vec3 n, float u, float v) const {
    hx::Vertex out;
    out.position[0] = p.x;
    out.position[1] = p.y;
    out.position[2] = p.z;
    out.normal[0] = n.x;
    out.normal[1] = n.y;
    out.normal[2] = n.z;
    out.uv[0] = u;
    out.uv[1] = v;
    out.bones[0] = bone_;
    out.weights[0] = 1;
    if (blend_) {
        // Heights outside the range are clamped, so below it the lower bone has full weight and
        // above it the upper one. With a range of 1 to 3, a height of 2.5 gives 0.75 to the upper
        // bone and 0.25 to the lower. An empty or reversed range gives everything to the lower
        // bone.
        float w = high_ > low_ ? (p.y - low_) / (high_ - low_) : 0;
        w = w < 0 ? 0 : w > 1 ? 1 : w;
        out.bones[0] = lower_;
        out.bones[1] = upper_;
        out.weights[0] = 1 - w;
        out.weights[1] = w;
    }
    return out;
}

MeshBuilder::Run& MeshBuilder::RunFor(int32_t material) {
    // Opaque parts look the same in any order of their triangles, and every
    // batch is a draw of its own: a material switched back and forth while a
    // shape is built still makes one batch.
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
        // Searching from the back finds the material's newest run. An older run of the same
        // material is already full, since a new one is opened only then, so the search stops at
        // the first match.
        if (run->material != material) continue;
        if (run->indices.size() + 3 <= kBatchIndexLimit) return *run;
        break;
    }
    runs_.push_back({material, {}, {}, {}});
    return runs_.back();
}

uint16_t MeshBuilder::IndexOf(Run& run, const hx::Vertex& v) {
    // A vertex equal to one already in this batch is shaded once: the
    // rasteriser transforms each distinct index of a draw, not each corner.
    std::string key(reinterpret_cast<const char*>(&v), sizeof v);
    // The number offered is the place the vertex would take. If the bytes are already known,
    // try_emplace keeps the old number and nothing is appended.
    const auto [at, added] = run.by_bytes.try_emplace(std::move(key), uint16_t(run.vertices.size()));
    if (added) {
        // The count covers all runs together, not just this one, because Part renumbers them into
        // a single 16-bit range.
        if (vertex_count_ >= 0xFFFF) throw std::runtime_error("mesh builder: more than 65535 vertices");
        run.vertices.push_back(v);
        ++vertex_count_;
    }
    return at->second;
}

void MeshBuilder::Triangle(const hx::Vertex& a, const hx::Vertex& b, const hx::Vertex& c) {
    const int copies = both_sides_ ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        // Looked up again for each copy, since the first copy may have filled the run. The
        // reference holds through the three IndexOf calls because they never add a run.
        Run& run = RunFor(material_);
        const hx::Vertex* order[3] = {&a, &b, &c};
        // Swapping two corners reverses the winding. The back copy keeps the front's normals, so
        // it shares the front's vertices when both land in the same run.
        if (copy == 1) std::swap(order[1], order[2]);
        for (const hx::Vertex* v : order) run.indices.push_back(IndexOf(run, *v));
    }
}

void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float u0, float v0, float u1, float v1) {
    // The normal comes from a, b and c alone, so d has to lie in their plane. Corner a takes u0
    // and v1: v grows from the c-d edge down to the a-b edge.
    const Vec3 n = Normalised(Cross(b - a, c - a));
    const hx::Vertex va = At(a, n, u0, v1), vb = At(b, n, u1, v1), vc = At(c, n, u1, v0), vd = At(d, n, u0, v0);
    Triangle(va, vb, vc);
    Triangle(va, vc, vd);
}

void MeshBuilder::Box(Vec3 c, Vec3 h, float tile) {
    auto P = [&](float sx, float sy, float sz) { return Vec3{c.x + sx * h.x, c.y + sy * h.y, c.z + sz * h.z}; };
    // Texture repeats along a side of full length twice the extent: a half extent of 3 with a tile
    // of 0.5 gives 3 repeats. Without a tile the texture spans the face once.
    auto U = [&](float extent) { return tile > 0 ? 2 * extent * tile : 1.0f; };
    // +x, -x, +y, -y, +z, -z
    Quad(P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), 0, 0, U(h.z), U(h.y));
    Quad(P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), 0, 0, U(h.z), U(h.y));
    Quad(P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), P(-1, 1, -1), 0, 0, U(h.x), U(h.z));
    Quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), 0, 0, U(h.x), U(h.z));
    Quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), 0, 0, U(h.x), U(h.y));
    Quad(P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), 0, 0, U(h.x), U(h.y));
}

void MeshBuilder::Cylinder(Vec3 base, float r0, float r1, float height, int sides, bool caps) {
    // The upward tilt of the side normals: radius 2 narrowing to 1 over a height of 2 gives 0.5,
    // and equal radii give level normals. The height must not be zero.
    const float slope = (r0 - r1) / height;
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2 * kPi * float(i) / float(sides), a1 = 2 * kPi * float(i + 1) / float(sides);
        const Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        const Vec3 n0 = Normalised(Vec3{d0.x, slope, d0.z}), n1 = Normalised(Vec3{d1.x, slope, d1.z});
        const Vec3 top{0, height, 0};
        const float u0 = float(i) / float(sides), u1 = float(i + 1) / float(sides);
        const hx::Vertex b0 = At(base + d0 * r0, n0, u0, 1), b1 = At(base + d1 * r0, n1, u1, 1);
        const hx::Vertex t0 = At(base + top + d0 * r1, n0, u0, 0), t1 = At(base + top + d1 * r1, n1, u1, 0);
        // Seen from outside, around y from +x toward +z is clockwise: wind back.
        Triangle(b0, t1, b1);
        Triangle(b0, t0, t1);
        if (caps) {
            // Caps have vertices of their own, since their normals point along y and could not be
            // shared with the side without smoothing the edge.
            const hx::Vertex ct = At(base + top, {0, 1, 0}, 0.5f, 0.5f);
            const hx::Vertex c0 = At(base + top + d0 * r1, {0, 1, 0}, 0.5f + 0.5f * d0.x, 0.5f + 0.5f * d0.z);
            const hx::Vertex c1 = At(base + top + d1 * r1, {0, 1, 0}, 0.5f + 0.5f * d1.x, 0.5f + 0.5f * d1.z);
            Triangle(ct, c1, c0);
            const hx::Vertex cb = At(base, {0, -1, 0}, 0.5f, 0.5f);
            const hx::Vertex e0 = At(base + d0 * r0, {0, -1, 0}, 0.5f + 0.5f * d0.x, 0.5f + 0.5f * d0.z);
            const hx::Vertex e1 = At(base + d1 * r0, {0, -1, 0}, 0.5f + 0.5f * d1.x, 0.5f + 0.5f * d1.z);
            Triangle(cb, e0, e1);
        }
    }
}

void MeshBuilder::Sphere(Vec3 c, Vec3 r, int rings, int segments) {
    auto point = [&](int ring, int seg, Vec3& p, Vec3& n, float& u, float& v) {
        const float theta = kPi * float(ring) / float(rings);
        const float phi = 2 * kPi * float(seg) / float(segments);
        const Vec3 d{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        p = Vec3{c.x + d.x * r.x, c.y + d.y * r.y, c.z + d.z * r.z};
        // Dividing by the radii keeps the normal at right angles to a stretched surface, where the
        // plain direction would lean. No radius may be zero.
        n = Normalised(Vec3{d.x / r.x, d.y / r.y, d.z / r.z});
        u = float(seg) / float(segments);
        v = float(ring) / float(rings);
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            Vec3 p[4], n[4];
            float u[4], v[4];
            point(i, j, p[0], n[0], u[0], v[0]);
            point(i, j + 1, p[1], n[1], u[1], v[1]);
            point(i + 1, j + 1, p[2], n[2], u[2], v[2]);
            point(i + 1, j, p[3], n[3], u[3], v[3]);
            hx::Vertex q[4];
            for (int k = 0; k < 4; ++k) q[k] = At(p[k], n[k], u[k], v[k]);
            // At the top pole q[0] and q[1] meet, and at the bottom pole q[2] and q[3] do, so the
            // triangle that would fold flat is left out. With 4 rings and 6 segments that leaves
            // 36 triangles.
            if (i != 0) Triangle(q[0], q[1], q[2]);
            if (i != rings - 1) Triangle(q[0], q[2], q[3]);
        }
    }
}

void MeshBuilder::FlatRing(Vec3 c, float inner, float outer, float a0, float a1, int segments) {
    for (int i = 0; i < segments; ++i) {
        const float b0 = a0 + (a1 - a0) * float(i) / float(segments);
        const float b1 = a0 + (a1 - a0) * float(i + 1) / float(segments);
        const Vec3 d0{std::cos(b0), 0, std::sin(b0)}, d1{std::cos(b1), 0, std::sin(b1)};
        const Vec3 up{0, 1, 0};
        // u runs from 0 to 1 over each segment, so the texture repeats once a segment, with v from
        // the inner edge to the outer.
        const hx::Vertex i0 = At(c + d0 * inner, up, 0, 0), i1 = At(c + d1 * inner, up, 1, 0);
        const hx::Vertex o0 = At(c + d0 * outer, up, 0, 1), o1 = At(c + d1 * outer, up, 1, 1);
        // Counter-clockwise seen from above (+y).
        if (a1 > a0) {
            Triangle(i0, i1, o1);
            Triangle(i0, o1, o0);
        } else {
            Triangle(i0, o1, i1);
            Triangle(i0, o0, o1);
        }
    }
}

void MeshBuilder::Torus(Vec3 c, float radius, float tube, int segments, int sides) {
    // Angle a goes around the ring and b around the tube; the normal points from the tube's centre
    // line, so it also serves as the offset to the surface.
    auto point = [&](int s, int t) {
        const float a = 2 * kPi * float(s) / float(segments);
        const float b = 2 * kPi * float(t) / float(sides);
        const Vec3 d{std::cos(a), 0, std::sin(a)};
        const Vec3 n = Normalised(d * std::cos(b) + Vec3{0, std::sin(b), 0});
        return At(c + d * radius + n * tube, n, float(s) / float(segments), float(t) / float(sides));
    };
    for (int s = 0; s < segments; ++s) {
        for (int t = 0; t < sides; ++t) {
            const hx::Vertex a = point(s, t), b = point(s + 1, t), d = point(s + 1, t + 1), e = point(s, t + 1);
            Triangle(a, d, b);
            Triangle(a, e, d);
        }
    }
}

hx::MeshPart MeshBuilder::Part(const std::string& name, hx::VertexKind kind, int32_t bone) const {
    hx::MeshPart part;
    part.name = name;
    part.bone = bone;
    part.kind = kind;
    // Each batch's vertices lie together, so its draw reads only its own range.
    for (const Run& run : runs_) {
        // The cap in IndexOf keeps base plus index within 16 bits.
        const auto base = uint16_t(part.vertices.size());
        part.vertices.insert(part.vertices.end(), run.vertices.begin(), run.vertices.end());
        for (uint16_t index : run.indices) part.indices.push_back(uint16_t(base + index));
        part.batches.push_back({run.material, uint32_t(run.indices.size())});
    }
    if (kind == hx::VertexKind::kSkinned) {
        // The skin palette maps blend index k to bone k.
        part.has_bone_table = true;
        // With this identity table, the bone numbers stored in the vertices serve directly as
        // blend indices, for bones 0 to 31.
        for (int k = 0; k < 32; ++k) part.bone_table[size_t(k)] = int16_t(k);
    }
    return part;
}

hx::MeshPart FoldedPart(const std::string& name, hx::VertexKind kind, Vec3 at, uint8_t bone) {
    MeshBuilder b;
    b.UseBone(bone);
    const hx::Vertex point = b.At(at, {0, 1, 0}, 0, 0);
    // The three equal corners merge into one vertex, used by indices 0, 0, 0.
    b.Triangle(point, point, point);
    return b.Part(name, kind);
}

void Translation(float (&m)[16], Vec3 t) {
    // Elements 0, 5, 10 and 15 are the diagonal. All sixteen are written, so the array need not be
    // cleared first.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
}

}  // namespace demo_game
