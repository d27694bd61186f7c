/*
 * Serialises a model in two stages, every number big-endian. Each group, skeleton, material and
 * clip first becomes a byte string of its own, and the names met on the way are swapped for
 * indexes into one shared string table. `ChunkFile` then lists the chunks, leaves a gap for each
 * payload's offset and fills it in when the payload is placed. The table must therefore be handed
 * over after the last element is serialised, although its chunk stands first in the file.
 */
#include "tools/demo_game/model_writer.h"

#include <cstring>
#include <map>
#include <stdexcept>

namespace demo_game::hx {

namespace {

// The shifts fix the byte order whatever the host's is: 0x01020304 is appended as 01 02 03 04.
void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}
void PutS32(std::string& out, int32_t v) { PutU32(out, uint32_t(v)); }
// Copies the bit pattern rather than converting the value, so 1.0f is written as 3F 80 00 00.
void PutF32(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}
void PutU16(std::string& out, uint16_t v) {
    out.push_back(char(v >> 8));
    out.push_back(char(v & 0xFF));
}
// Pads relative to the start of `out`, so it aligns file positions only when `out` holds the file
// from its first byte.
void Align4(std::string& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}
// Three letters and the literal's closing zero make the array of four; the low byte stays 0, so
// "STR" gives 0x53545200.
constexpr uint32_t Tag(const char (&letters)[4]) {
    return uint32_t(uint8_t(letters[0])) << 24 | uint32_t(uint8_t(letters[1])) << 16 |
           uint32_t(uint8_t(letters[2])) << 8;
}

// The model's strings, each kept once; an empty text has no entry (-1).
class Strings {
  public:
    // The next free position is offered as the index; `emplace` ignores it when the text is
    // already there. Adding "a", "b", "a" returns 0, 1, 0.
    int32_t Index(const std::string& text) {
        if (text.empty()) return -1;
        auto [it, added] = index_.emplace(text, int32_t(texts_.size()));
        if (added) texts_.push_back(text);
        return it->second;
    }
    const std::vector<std::string>& Texts() const { return texts_; }

  private:
    // Maps each text to its position in `texts_`; both grow together, and entries are never
    // removed, so an index handed out stays valid.
    std::map<std::string, int32_t> index_;
    std::vector<std::string> texts_;
};

// The type takes the top byte and the count the low 24 bits, so a larger count would spill into
// the type. Type 9 with 6 elements gives 0x09000006.
uint32_t Item(uint32_t type, uint32_t count) {
    if (count > 0xFFFFFF) throw std::runtime_error("model writer: an item of more than 2^24 elements");
    return type << 24 | count;
}

// The bytes written per kind must agree with `VertexBytes`: a skinned vertex is 12 + 12 + 8 + 4 +
// 16 = 52.
void PutVertex(std::string& out, VertexKind kind, const Vertex& v) {
    for (float p : v.position) PutF32(out, p);
    if (kind != VertexKind::kPositionUv)
        for (float n : v.normal) PutF32(out, n);
    for (float t : v.uv) PutF32(out, t);
    if (kind == VertexKind::kSkinned) {
        for (uint8_t b : v.bones) out.push_back(char(b));
        for (float w : v.weights) PutF32(out, w);
    }
}

// Name and bone come first, then a run of items, each led by its `Item` word. A part without
// vertices gets neither indices nor batches, even if it has some.
std::string PartRecord(const MeshPart& part, Strings& strings) {
    std::string out;
    PutS32(out, strings.Index(part.name));
    PutS32(out, part.bone);
    if (!part.vertices.empty()) {
        PutU32(out, Item(uint32_t(part.kind), uint32_t(part.vertices.size())));
        for (const Vertex& v : part.vertices) PutVertex(out, part.kind, v);
        // An odd count gets one unused index so that the next item stays word-aligned.
        std::vector<uint16_t> indices = part.indices;
        // Three indices become four, and the item's count says 4; the batches keep their own
        // counts, so the filler belongs to none of them.
        if (indices.size() % 2 != 0) indices.push_back(0);
        PutU32(out, Item(9, uint32_t(indices.size())));
        for (uint16_t i : indices) PutU16(out, i);
        PutU32(out, Item(10, uint32_t(part.batches.size())));
        for (const Batch& b : part.batches) {
            // Both values share one word, so the limits keep them apart and a negative material
            // from setting the high bits. Material 2 with 300 indices gives 0x0002012C.
            if (b.index_count > 0x7FFF || b.material < 0 || b.material > 0x7F)
                throw std::runtime_error("model writer: a batch out of range in part " + part.name);
            PutU32(out, uint32_t(b.material) << 16 | b.index_count);
        }
    }
    // The 32 entries take two bytes each, 64 in all, which keeps the record on a word boundary; -1
    // is written as FFFF.
    if (part.has_bone_table) {
        PutU32(out, Item(11, 32));
        for (int16_t b : part.bone_table) PutU16(out, uint16_t(b));
    }
    // A zero word ends the items; it can't be mistaken for one, since the item types written here
    // are all above zero.
    PutU32(out, 0);
    return out;
}

std::string GroupBlock(const MeshGroup& group, Strings& strings) {
    std::vector<std::string> records;
    for (const MeshPart& p : group.parts) records.push_back(PartRecord(p, strings));
    std::string out;
    PutU32(out, uint32_t(records.size()));
    // Offsets count from the block's own start, past the count and the offset table. Two records
    // of 40 and 60 bytes start at 12 and 52.
    uint32_t at = 4 + 4 * uint32_t(records.size());
    for (const std::string& r : records) {
        PutU32(out, at);
        at += uint32_t(r.size());
    }
    for (const std::string& r : records) out += r;
    return out;
}

std::string SkeletonPayload(const Skeleton& skeleton, Strings& strings) {
    std::vector<BoneRecord> bones;
    for (const Bone& b : skeleton.bones) {
        BoneRecord r{strings.Index(b.name), b.parent, {}};
        // Copies all 64 bytes of the matrix, which relies on both sides being 16 floats.
        std::memcpy(r.rest.data(), b.rest, sizeof b.rest);
        bones.push_back(r);
    }
    return SkeletonRecord(bones);
}

// Floats per key, without its time word. 0 marks an unknown type: `ClipPayload` refuses it, while
// `KeyTrack` goes on with keys of the time alone.
uint32_t KeyFloats(char type) {
    switch (type) {
        case 'S':
        case 'T':
            return 3;
        case 'Q':
            return 4;
        case 'M':
            return 16;
        case 'A':
            return 1;
        default:
            return 0;
    }
}

std::string ClipPayload(const Clip& clip, Strings& strings) {
    std::vector<ChannelRecord> channels;
    for (const Channel& c : clip.channels) {
        ChannelRecord channel{strings.Index(c.target), 0, 0, {}};
        for (const Track& t : c.tracks) {
            const uint32_t floats = KeyFloats(t.type);
            if (floats == 0)
                throw std::runtime_error(std::string("model writer: unknown track type ") + t.type);
            TrackRecord track{t.type, uint32_t(t.keys.size()), {}};
            for (const Key& k : t.keys) {
                // The record stores a type and a key count but no key size, so one key of another
                // length would shift everything after it.
                if (k.values.size() != floats)
                    throw std::runtime_error("model writer: a key of the wrong size in clip " + clip.name);
                PutS32(track.keys, k.time);
                for (float f : k.values) PutF32(track.keys, f);
            }
            channel.tracks.push_back(std::move(track));
        }
        channels.push_back(std::move(channel));
    }
    return ClipRecord(strings.Index(clip.name), channels);
}

}  // namespace

std::string SkeletonRecord(const std::vector<BoneRecord>& bones) {
    std::string out;
    const uint32_t n = uint32_t(bones.size());
    PutU32(out, n);
    // The first bone follows the count and the n offsets; each takes 4 + 4 + 64 = 72 bytes. With
    // two bones the offsets are 12 and 84.
    for (uint32_t i = 0; i < n; ++i) PutU32(out, 4 + 4 * n + 72 * i);
    for (const BoneRecord& b : bones) {
        PutS32(out, b.name);
        PutS32(out, b.parent);
        for (float f : b.rest) PutF32(out, f);
    }
    return out;
}

TrackRecord KeyTrack(char type, const std::vector<int32_t>& times) {
    TrackRecord track{type, uint32_t(times.size()), {}};
    for (int32_t time : times) {
        PutS32(track.keys, time);
        // Zero bytes read as 0.0f, so an 'S' or 'T' key gets 12 of them after its time.
        track.keys.append(4 * KeyFloats(type), '\0');
    }
    return track;
}

// Channels and tracks follow one another without offsets, so each is found only by walking those
// before it. The key count is written as given and not compared with the bytes in `keys`.
std::string ClipRecord(int32_t name, const std::vector<ChannelRecord>& channels) {
    std::string out;
    PutS32(out, name);
    PutU32(out, uint32_t(channels.size()));
    for (const ChannelRecord& c : channels) {
        PutS32(out, c.name);
        out.push_back(c.first_flag);
        out.push_back(c.second_flag);
        // Fills the word that the two flag bytes begin.
        out.append(2, '\0');
        PutU32(out, uint32_t(c.tracks.size()));
        for (const TrackRecord& t : c.tracks) {
            PutU32(out, uint32_t(uint8_t(t.type)) << 24);
            PutU32(out, t.key_count);
            out += t.keys;
        }
    }
    return out;
}

std::string MaterialRecord(int32_t name, const Material& m, int32_t texture, int version) {
    std::string out;
    PutS32(out, name);
    // Colour A is stored with its element 0 last.
    PutF32(out, m.colour_a[1]);
    PutF32(out, m.colour_a[2]);
    PutF32(out, m.colour_a[3]);
    PutF32(out, m.colour_a[0]);
    PutF32(out, m.setting0);
    for (float f : m.colour_b) PutF32(out, f);
    for (float f : m.colour_c) PutF32(out, f);
    PutS32(out, texture);
    if (version >= 110) {
        PutU32(out, 0);  // no named parameters
        PutS32(out, -1);
    }
    return out;
}

ChunkFile::ChunkFile(std::string version) : version_(std::move(version)) {}

ChunkFile& ChunkFile::Strings(const std::vector<std::string>& strings) {
    std::string table;
    PutU32(table, uint32_t(strings.size()));
    for (const std::string& t : strings) {
        // The length leaves out the closing zero: "ab" becomes 00 00 00 02 61 62 00. Entries are
        // not padded, so later lengths may fall off a word boundary.
        PutU32(table, uint32_t(t.size()));
        table += t;
        table.push_back(0);
    }
    Chunk chunk;
    chunk.tag = Tag("STR");
    chunk.payloads = {table};
    // One payload in a chunk that isn't counted: `Build` writes the tag and a single offset, with
    // no count between.
    chunk.offsets = {-1};
    chunks_.push_back(std::move(chunk));
    return *this;
}

ChunkFile& ChunkFile::Meta(uint32_t word) { return RawChunk({Tag("MET"), word}); }

ChunkFile& ChunkFile::Textures(uint32_t n) {
    std::vector<uint32_t> words{Tag("TEX"), n};
    for (uint32_t i = 0; i < n; ++i) words.push_back(0xAAAA0000u + i);
    return RawChunk(words);
}

ChunkFile& ChunkFile::Elements(uint32_t tag, const std::vector<std::string>& payloads) {
    Chunk chunk;
    chunk.tag = tag;
    chunk.payloads = payloads;
    chunk.counted = true;
    // -1 lets `Build` fill in the real position; there must be one entry per payload, as `Build`
    // reads both lists by the same index.
    chunk.offsets.assign(payloads.size(), -1);
    chunks_.push_back(std::move(chunk));
    return *this;
}
ChunkFile& ChunkFile::MeshGroups(const std::vector<std::string>& blocks) {
    return Elements(Tag("MDL"), blocks);
}
ChunkFile& ChunkFile::Skeletons(const std::vector<std::string>& payloads) {
    return Elements(Tag("SKL"), payloads);
}
ChunkFile& ChunkFile::Materials(const std::vector<std::string>& records) {
    return Elements(Tag("MAT"), records);
}
ChunkFile& ChunkFile::Clips(const std::vector<std::string>& payloads) {
    return Elements(Tag("ANI"), payloads);
}

ChunkFile& ChunkFile::RawChunk(const std::vector<uint32_t>& words) {
    Chunk chunk;
    // An empty list leaves tag 0, written as a zero word just like the one that ends the chunk
    // list.
    if (!words.empty()) {
        chunk.tag = words[0];
        chunk.words.assign(words.begin() + 1, words.end());
    }
    chunks_.push_back(std::move(chunk));
    return *this;
}

ChunkFile& ChunkFile::OverrideLastCount(uint32_t count) {
    // Needs a chunk added before. The value shows only in a counted chunk, as `Build` ignores it
    // in others.
    chunks_.back().count = count;
    return *this;
}

ChunkFile& ChunkFile::OverrideLastOffset(uint32_t index, uint32_t offset) {
    // `at` throws for an index without a payload, so for any index after a raw chunk.
    chunks_.back().offsets.at(index) = offset;
    return *this;
}

std::string ChunkFile::Build() const {
    std::string out = "HX";
    out.append(2, '\0');
    std::string version = version_;
    version.resize(4, '\0');
    out += version;
    // The chunk list with room for the offsets, then the payloads after its zero word.
    struct Pending {
        // A position rather than a pointer, because `out` may move as it grows; the payload
        // pointers hold because `chunks_` doesn't change during the build.
        size_t at;
        const std::string* payload;
        int64_t offset;
    };
    std::vector<Pending> pending;
    for (const Chunk& c : chunks_) {
        PutU32(out, c.tag);
        for (uint32_t w : c.words) PutU32(out, w);
        if (c.counted) PutU32(out, c.count >= 0 ? uint32_t(c.count) : uint32_t(c.payloads.size()));
        for (size_t i = 0; i < c.payloads.size(); ++i) {
            pending.push_back({out.size(), &c.payloads[i], c.offsets[i]});
            PutU32(out, 0);
        }
    }
    PutU32(out, 0);
    for (const Pending& p : pending) {
        Align4(out);
        // Offsets count from the start of the file. An overridden one changes just the word in the
        // list; the payload still lands at the next aligned position. With 45 bytes written, that
        // is 48.
        const uint32_t at = p.offset >= 0 ? uint32_t(p.offset) : uint32_t(out.size());
        for (int i = 0; i < 4; ++i) out[p.at + size_t(i)] = char(at >> (24 - 8 * i));
        out += *p.payload;
    }
    return out;
}

uint32_t VertexBytes(VertexKind kind) {
    switch (kind) {
        case VertexKind::kPositionUv:
            return 20;
        case VertexKind::kPositionNormalUv:
            return 32;
        case VertexKind::kSkinned:
            return 52;
    }
    return 0;
}

std::string WriteModel(const Model& model) {
    const std::string version = std::to_string(model.version);
    // Three characters leave at least one zero in the four-byte version field.
    if (version.size() > 3) throw std::runtime_error("model writer: a version of more than three digits");
    Strings strings;
    std::vector<std::string> groups, skeletons, materials, clips;
    for (const MeshGroup& g : model.groups) groups.push_back(GroupBlock(g, strings));
    for (const Skeleton& k : model.skeletons) skeletons.push_back(SkeletonPayload(k, strings));
    for (const Material& m : model.materials) {
        // Indexed in its own statement because the order in which call arguments are evaluated
        // isn't fixed; the table's order, and so the file's bytes, could otherwise vary between
        // compilers.
        const int32_t name = strings.Index(m.name);
        materials.push_back(MaterialRecord(name, m, strings.Index(m.texture), model.version));
    }
    for (const Clip& c : model.clips) clips.push_back(ClipPayload(c, strings));

    // The string chunk first; a kind without elements has no chunk.
    ChunkFile file(version);
    file.Strings(strings.Texts());
    if (!groups.empty()) file.MeshGroups(groups);
    if (!skeletons.empty()) file.Skeletons(skeletons);
    if (!materials.empty()) file.Materials(materials);
    if (!clips.empty()) file.Clips(clips);
    std::string out = file.Build();
    // `Build` pads before each payload but not after the last, so the end is rounded up here.
    Align4(out);
    return out;
}

}  // namespace demo_game::hx
