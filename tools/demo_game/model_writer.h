#pragma once
// Model files in the title's chunked "HX" form: a string table, mesh groups
// (one render-description block each, its parts carrying interleaved
// vertices, 16-bit indices, draw batches and a bone table), skeletons,
// materials and animation clips, described in C++ and written big-endian.
// Every part's vertices are interleaved on one stream, the only one the GPU
// plugin reads.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace demo_game::hx {

// The three interleaved vertex kinds the loader knows, by their item type.
enum class VertexKind : uint32_t {
    kPositionUv = 12,        // 20 bytes: position, texture coordinates
    kPositionNormalUv = 13,  // 32 bytes: position, normal, texture coordinates
    kSkinned = 14,           // 52 bytes: the above, four bone indices and four weights
};

struct Vertex {
    float position[3] = {};
    float normal[3] = {0, 1, 0};
    float uv[2] = {};
    uint8_t bones[4] = {};
    float weights[4] = {1, 0, 0, 0};
};

// A run of triangles drawn with one material; `index_count` indices from the
// end of the previous batch.
struct Batch {
    int32_t material = 0;
    uint32_t index_count = 0;
};

struct MeshPart {
    std::string name;   // empty: no name
    int32_t bone = -1;  // followed when not skinned; -1 the pose root
    VertexKind kind = VertexKind::kPositionNormalUv;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Batch> batches;
    bool has_bone_table = false;
    std::array<int16_t, 32> bone_table{};  // -1 for none
};

struct MeshGroup {
    std::vector<MeshPart> parts;
};

struct Material {
    std::string name;
    float colour_a[4] = {1, 1, 1, 1};  // element 0 first
    float setting0 = 1;
    float colour_b[3] = {1, 1, 1};  // elements 1 to 3
    float colour_c[3] = {0, 0, 0};
    std::string texture;  // slot 0, a name of the model's strings; empty for none
};

struct Bone {
    std::string name;
    int32_t parent = -1;
    float rest[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // relative to the parent
};

struct Skeleton {
    std::vector<Bone> bones;
};

// One key: the time in key units and the values of its track type
// (S, T: x y z; Q: w x y z; M: 16 floats; A: one float).
struct Key {
    int32_t time = 0;
    std::vector<float> values;
};

struct Track {
    char type = 'Q';
    std::vector<Key> keys;
};

struct Channel {
    std::string target;
    std::vector<Track> tracks;
};

struct Clip {
    std::string name;
    std::vector<Channel> channels;
};

struct Model {
    int version = 110;
    std::vector<MeshGroup> groups;
    std::vector<Skeleton> skeletons;
    std::vector<Material> materials;
    std::vector<Clip> clips;
};

// The bytes of the model file.
std::string WriteModel(const Model& model);

// Bytes of one interleaved vertex of `kind`.
uint32_t VertexBytes(VertexKind kind);

}  // namespace demo_game::hx
