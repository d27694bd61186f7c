#include "tools/demo_game/model_writer.h"

#include <cstring>
#include <map>
#include <stdexcept>

namespace demo_game::hx {

namespace {

void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
}
void PutS32(std::string& out, int32_t v) { PutU32(out, uint32_t(v)); }
void PutF32(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}
void PutU16(std::string& out, uint16_t v) {
    out.push_back(char(v >> 8));
    out.push_back(char(v & 0xFF));
}
void Align4(std::string& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}
uint32_t Tag(const char (&letters)[4]) {
    return uint32_t(uint8_t(letters[0])) << 24 | uint32_t(uint8_t(letters[1])) << 16 |
           uint32_t(uint8_t(letters[2])) << 8;
}

// The model's strings, each kept once; an empty text has no entry (-1).
class Strings {
  public:
    int32_t Index(const std::string& text) {
        if (text.empty()) return -1;
        auto [it, added] = index_.emplace(text, int32_t(texts_.size()));
        if (added) texts_.push_back(text);
        return it->second;
    }
    std::string Bytes() const {
        std::string out;
        PutU32(out, uint32_t(texts_.size()));
        for (const std::string& t : texts_) {
            PutU32(out, uint32_t(t.size()));
            out += t;
            out.push_back(0);
        }
        return out;
    }

  private:
    std::map<std::string, int32_t> index_;
    std::vector<std::string> texts_;
};

uint32_t Item(uint32_t type, uint32_t count) {
    if (count > 0xFFFFFF) throw std::runtime_error("model writer: an item of more than 2^24 elements");
    return type << 24 | count;
}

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

std::string PartRecord(const MeshPart& part, Strings& strings) {
    std::string out;
    PutS32(out, strings.Index(part.name));
    PutS32(out, part.bone);
    if (!part.vertices.empty()) {
        PutU32(out, Item(uint32_t(part.kind), uint32_t(part.vertices.size())));
        for (const Vertex& v : part.vertices) PutVertex(out, part.kind, v);
        // An odd count gets one unused index so that the next item stays word-aligned.
        std::vector<uint16_t> indices = part.indices;
        if (indices.size() % 2 != 0) indices.push_back(0);
        PutU32(out, Item(9, uint32_t(indices.size())));
        for (uint16_t i : indices) PutU16(out, i);
        PutU32(out, Item(10, uint32_t(part.batches.size())));
        for (const Batch& b : part.batches) {
            if (b.index_count > 0x7FFF || b.material < 0 || b.material > 0x7F)
                throw std::runtime_error("model writer: a batch out of range in part " + part.name);
            PutU32(out, uint32_t(b.material) << 16 | b.index_count);
        }
    }
    if (part.has_bone_table) {
        PutU32(out, Item(11, 32));
        for (int16_t b : part.bone_table) PutU16(out, uint16_t(b));
    }
    PutU32(out, 0);
    return out;
}

std::string GroupBlock(const MeshGroup& group, Strings& strings) {
    std::vector<std::string> records;
    for (const MeshPart& p : group.parts) records.push_back(PartRecord(p, strings));
    std::string out;
    PutU32(out, uint32_t(records.size()));
    uint32_t at = 4 + 4 * uint32_t(records.size());
    for (const std::string& r : records) {
        PutU32(out, at);
        at += uint32_t(r.size());
    }
    for (const std::string& r : records) out += r;
    return out;
}

std::string SkeletonPayload(const Skeleton& skeleton, Strings& strings) {
    std::string out;
    const uint32_t n = uint32_t(skeleton.bones.size());
    PutU32(out, n);
    for (uint32_t i = 0; i < n; ++i) PutU32(out, 4 + 4 * n + 72 * i);
    for (const Bone& b : skeleton.bones) {
        PutS32(out, strings.Index(b.name));
        PutS32(out, b.parent);
        for (float f : b.rest) PutF32(out, f);
    }
    return out;
}

std::string MaterialPayload(const Material& m, Strings& strings, int version) {
    std::string out;
    PutS32(out, strings.Index(m.name));
    // Colour A is stored with its element 0 last.
    PutF32(out, m.colour_a[1]);
    PutF32(out, m.colour_a[2]);
    PutF32(out, m.colour_a[3]);
    PutF32(out, m.colour_a[0]);
    PutF32(out, m.setting0);
    for (float f : m.colour_b) PutF32(out, f);
    for (float f : m.colour_c) PutF32(out, f);
    PutS32(out, strings.Index(m.texture));
    if (version >= 110) {
        PutU32(out, 0);  // no named parameters
        PutS32(out, -1);
    }
    return out;
}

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
            throw std::runtime_error(std::string("model writer: unknown track type ") + type);
    }
}

std::string ClipPayload(const Clip& clip, Strings& strings) {
    std::string out;
    PutS32(out, strings.Index(clip.name));
    PutU32(out, uint32_t(clip.channels.size()));
    for (const Channel& c : clip.channels) {
        PutS32(out, strings.Index(c.target));
        PutU32(out, 0);  // neither flag
        PutU32(out, uint32_t(c.tracks.size()));
        for (const Track& t : c.tracks) {
            const uint32_t floats = KeyFloats(t.type);
            PutU32(out, uint32_t(uint8_t(t.type)) << 24);
            PutU32(out, uint32_t(t.keys.size()));
            for (const Key& k : t.keys) {
                if (k.values.size() != floats)
                    throw std::runtime_error("model writer: a key of the wrong size in clip " + clip.name);
                PutS32(out, k.time);
                for (float f : k.values) PutF32(out, f);
            }
        }
    }
    return out;
}

}  // namespace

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
    Strings strings;
    struct Chunk {
        uint32_t tag;
        std::vector<std::string> payloads;
    };
    std::vector<Chunk> chunks;
    auto add = [&](const char(&tag)[4], auto& items, auto payload) {
        if (items.empty()) return;
        Chunk c{Tag(tag), {}};
        for (const auto& item : items) c.payloads.push_back(payload(item));
        chunks.push_back(std::move(c));
    };
    add("MDL", model.groups, [&](const MeshGroup& g) { return GroupBlock(g, strings); });
    add("SKL", model.skeletons, [&](const Skeleton& s) { return SkeletonPayload(s, strings); });
    add("MAT", model.materials, [&](const Material& m) { return MaterialPayload(m, strings, model.version); });
    add("ANI", model.clips, [&](const Clip& c) { return ClipPayload(c, strings); });

    // Header, the chunk table (the string chunk first), its terminator, then
    // the string table and every payload, word-aligned.
    uint32_t table = 8 + 8;
    for (const Chunk& c : chunks) table += 8 + 4 * uint32_t(c.payloads.size());
    table += 4;
    const std::string string_bytes = strings.Bytes();
    uint32_t at = table;
    const uint32_t strings_at = at;
    at += uint32_t(string_bytes.size());
    at = (at + 3) & ~3u;
    std::vector<std::vector<uint32_t>> offsets;
    for (const Chunk& c : chunks) {
        offsets.emplace_back();
        for (const std::string& p : c.payloads) {
            offsets.back().push_back(at);
            at += uint32_t(p.size());
            at = (at + 3) & ~3u;
        }
    }

    std::string out = "HX";
    out.push_back(0);
    out.push_back(0);
    const std::string version = std::to_string(model.version);
    if (version.size() > 3) throw std::runtime_error("model writer: a version of more than three digits");
    out += version;
    out.resize(8, 0);
    PutU32(out, Tag("STR"));
    PutU32(out, strings_at);
    for (size_t i = 0; i < chunks.size(); ++i) {
        PutU32(out, chunks[i].tag);
        PutU32(out, uint32_t(chunks[i].payloads.size()));
        for (uint32_t o : offsets[i]) PutU32(out, o);
    }
    PutU32(out, 0);
    out += string_bytes;
    Align4(out);
    for (const Chunk& c : chunks) {
        for (const std::string& p : c.payloads) {
            out += p;
            Align4(out);
        }
    }
    return out;
}

}  // namespace demo_game::hx
