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

// ---- The records themselves, names given as indexes into the file's string
// table (-1 for none). `WriteModel` writes through these; they also make
// files no model description gives: chunks in any order, chunks the loaders
// skip, counts and offsets that lie.

struct BoneRecord {
    int32_t name = -1;
    int32_t parent = -1;
    std::array<float, 16> rest{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
// Bone count, each bone's offset from the payload's start, the 72-byte bones.
std::string SkeletonRecord(const std::vector<BoneRecord>& bones);

struct TrackRecord {
    char type = 'Q';
    uint32_t key_count = 0;  // as written, whatever `keys` holds
    std::string keys;
};
// `times.size()` keys of the type's size with those times, their values zero;
// a type no loader knows gets keys of its time word alone.
TrackRecord KeyTrack(char type, const std::vector<int32_t>& times);

struct ChannelRecord {
    int32_t name = -1;
    char first_flag = 0;
    char second_flag = 0;
    std::vector<TrackRecord> tracks;
};
std::string ClipRecord(int32_t name, const std::vector<ChannelRecord>& channels);

// A material's record: 52 bytes before version 110, then a parameter count
// (0) and its -1 after.
std::string MaterialRecord(int32_t name, const Material& colours, int32_t texture, int version);

// A whole file: "HX", the version text in four bytes, the chunk list in the
// order the chunks are added with its zero word, then every payload the
// chunks point at, each starting on a word.
class ChunkFile {
  public:
    explicit ChunkFile(std::string version);

    // A "STR" chunk and its table (an empty text is an entry of its own).
    ChunkFile& Strings(const std::vector<std::string>& strings);
    // Chunks the loaders step over: "MET" with its word, "TEX" with n words.
    ChunkFile& Meta(uint32_t word = 0);
    ChunkFile& Textures(uint32_t n);
    // "MDL", "SKL", "MAT", "ANI": a count, then one offset per payload.
    ChunkFile& MeshGroups(const std::vector<std::string>& blocks);
    ChunkFile& Skeletons(const std::vector<std::string>& payloads);
    ChunkFile& Materials(const std::vector<std::string>& records);
    ChunkFile& Clips(const std::vector<std::string>& payloads);
    // Any words as a chunk, its tag first.
    ChunkFile& RawChunk(const std::vector<uint32_t>& words);
    // Written in place of the last chunk's count, or of its offset `index`.
    ChunkFile& OverrideLastCount(uint32_t count);
    ChunkFile& OverrideLastOffset(uint32_t index, uint32_t offset);

    std::string Build() const;

  private:
    struct Chunk {
        uint32_t tag = 0;
        std::vector<uint32_t> words;  // after the tag
        std::vector<std::string> payloads;
        bool counted = false;          // a count word and one offset per payload
        std::vector<int64_t> offsets;  // -1: where the payload lands
        int64_t count = -1;            // -1: the number of payloads
    };
    ChunkFile& Elements(uint32_t tag, const std::vector<std::string>& payloads);

    std::string version_;
    std::vector<Chunk> chunks_;
};

// Bytes of one interleaved vertex of `kind`.
uint32_t VertexBytes(VertexKind kind);

}  // namespace demo_game::hx
