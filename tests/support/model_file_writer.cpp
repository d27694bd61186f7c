/*
 * Assembles model files in memory as big-endian bytes. The free functions make single payloads
 * (skeletons, clips, materials), and the writer's methods queue them as chunks in call order.
 * Nothing is laid out until Build, which writes the chunk list with empty offset slots, appends
 * the payloads and fills each slot once its payload's position is known. The override calls act on
 * the chunk added last, so they must follow it directly.
 */
#include "tests/support/model_file_writer.h"

#include <cstring>

namespace test {

namespace {

// Most significant byte first: 0x12345678 is appended as 12 34 56 78.
void PutModelWord(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
// Overwrites four bytes that already exist, so `at + 4` must not pass the end of `out`. Build uses
// it to fill the slots it reserved.
void SetModelWord(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (24 - 8 * i));
}
uint32_t ModelFloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}
// Three letters fill the top three bytes and the low byte stays 0: "STR" becomes 0x53545200. The
// array type makes any other literal length a compile error.
constexpr uint32_t ModelTag(const char (&t)[4]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8;
}
// The size of one key with its 4-byte time included, so 'Q' has 16 bytes of value after the time.
// A type without a case gets 4, a time and no value.
uint32_t KeyBytesOf(char type) {
    switch (type) {
        case 'S':
        case 'T':
            return 16;
        case 'Q':
            return 20;
        case 'M':
            return 68;
        case 'A':
            return 8;
        default:
            return 4;
    }
}

}  // namespace

std::vector<uint8_t> SkeletonPayload(const std::vector<WrittenBone>& bones) {
    std::vector<uint8_t> out;
    PutModelWord(out, uint32_t(bones.size()));
    // Offsets count from the payload start, past the count word and the offset table. With two
    // bones the records begin at 12 and 84, since each takes 72 bytes: two index words and 16
    // floats.
    const uint32_t first = 4 + 4 * uint32_t(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) PutModelWord(out, first + 72 * uint32_t(i));
    for (const WrittenBone& bone : bones) {
        PutModelWord(out, uint32_t(bone.name));
        PutModelWord(out, uint32_t(bone.parent));
        for (float f : bone.rest) PutModelWord(out, ModelFloatBits(f));
    }
    return out;
}

WrittenTrack KeyTrack(char type, const std::vector<int32_t>& times) {
    WrittenTrack track{type, uint32_t(times.size()), {}};
    for (int32_t time : times) {
        PutModelWord(track.bytes, uint32_t(time));
        // The time has already taken 4 bytes of the key, so only the rest is added. Two 'S' keys
        // give 32 bytes in total.
        track.bytes.resize(track.bytes.size() + KeyBytesOf(type) - 4, 0);
    }
    return track;
}

std::vector<uint8_t> ClipPayload(int32_t name, const std::vector<WrittenChannel>& channels) {
    std::vector<uint8_t> out;
    PutModelWord(out, uint32_t(name));
    PutModelWord(out, uint32_t(channels.size()));
    for (const WrittenChannel& channel : channels) {
        PutModelWord(out, uint32_t(channel.name));
        out.push_back(uint8_t(channel.firstFlag));
        out.push_back(uint8_t(channel.secondFlag));
        out.push_back(0);
        out.push_back(0);
        PutModelWord(out, uint32_t(channel.tracks.size()));
        for (const WrittenTrack& track : channel.tracks) {
            out.push_back(uint8_t(track.type));
            out.insert(out.end(), 3, 0);
            // The stated key count comes from the track and is not derived from its bytes, so a
            // test can make the two disagree.
            PutModelWord(out, track.keys);
            out.insert(out.end(), track.bytes.begin(), track.bytes.end());
        }
    }
    return out;
}

std::vector<uint8_t> MaterialRecordBytes(int32_t name, int32_t texture) {
    std::vector<uint8_t> out;
    PutModelWord(out, uint32_t(name));
    // Eleven floats between the two index words bring the record to 4 + 44 + 4 = 52 bytes.
    for (int i = 0; i < 11; ++i) PutModelWord(out, ModelFloatBits(1.0f));
    PutModelWord(out, uint32_t(texture));
    return out;
}

ModelFileWriter::ModelFileWriter(std::string version) : version_(std::move(version)) {}

ModelFileWriter& ModelFileWriter::Strings(const std::vector<std::string>& strings) {
    std::vector<uint8_t> table;
    PutModelWord(table, uint32_t(strings.size()));
    for (const std::string& s : strings) {
        // The length leaves out the terminator that follows the text: "ab" is written as 00 00 00
        // 02 61 62 00.
        PutModelWord(table, uint32_t(s.size()));
        table.insert(table.end(), s.begin(), s.end());
        table.push_back(0);
    }
    Chunk chunk{ModelTag("STR"), {}, {table}, false, {}, {}};
    chunks_.push_back(chunk);
    return *this;
}

ModelFileWriter& ModelFileWriter::Meta(uint32_t word) {
    chunks_.push_back(Chunk{ModelTag("MET"), {word}, {}, false, {}, {}});
    return *this;
}

ModelFileWriter& ModelFileWriter::Textures(uint32_t n) {
    std::vector<uint32_t> words{n};
    // Each entry gets a different word, so a test can tell them apart: n = 2 writes 2, 0xAAAA0000,
    // 0xAAAA0001.
    for (uint32_t i = 0; i < n; ++i) words.push_back(0xAAAA0000u + i);
    chunks_.push_back(Chunk{ModelTag("TEX"), words, {}, false, {}, {}});
    return *this;
}

// Creates one empty override per payload, which lets OverrideLastOffset index the list and lets
// Build read an entry for every payload.
ModelFileWriter& ModelFileWriter::Elements(uint32_t tag, const std::vector<std::vector<uint8_t>>& payloads) {
    chunks_.push_back(
        Chunk{tag, {}, payloads, true, {}, std::vector<std::optional<uint32_t>>(payloads.size())});
    return *this;
}
ModelFileWriter& ModelFileWriter::MeshGroups(const std::vector<std::vector<uint8_t>>& blocks) {
    return Elements(ModelTag("MDL"), blocks);
}
ModelFileWriter& ModelFileWriter::Skeletons(const std::vector<std::vector<uint8_t>>& payloads) {
    return Elements(ModelTag("SKL"), payloads);
}
ModelFileWriter& ModelFileWriter::Materials(const std::vector<std::vector<uint8_t>>& records) {
    return Elements(ModelTag("MAT"), records);
}
ModelFileWriter& ModelFileWriter::Clips(const std::vector<std::vector<uint8_t>>& payloads) {
    return Elements(ModelTag("ANI"), payloads);
}

// An empty list makes a chunk with tag 0, the same word that ends the chunk list in Build.
ModelFileWriter& ModelFileWriter::RawChunk(const std::vector<uint32_t>& words) {
    Chunk chunk{words.empty() ? 0u : words[0], {}, {}, false, {}, {}};
    if (!words.empty()) chunk.words.assign(words.begin() + 1, words.end());
    chunks_.push_back(chunk);
    return *this;
}

// Needs at least one chunk. Build reads the count only for chunks made through Elements; on other
// chunks this changes nothing.
ModelFileWriter& ModelFileWriter::OverrideLastCount(uint32_t count) {
    chunks_.back().count = count;
    return *this;
}
// `at` throws when the last chunk has no such payload, which includes every chunk not made through
// Elements, as their offset lists are empty.
ModelFileWriter& ModelFileWriter::OverrideLastOffset(uint32_t index, uint32_t offset) {
    chunks_.back().offsets.at(index) = offset;
    return *this;
}

std::vector<uint8_t> ModelFileWriter::Build() const {
    std::vector<uint8_t> out{'H', 'X', 0, 0};
    std::string version = version_;
    // The version field is always four bytes: "100" gains a zero byte and a longer text is cut.
    version.resize(4, '\0');
    out.insert(out.end(), version.begin(), version.end());
    // The chunk list first, with room for the offsets; the payloads after its zero word.
    struct Pending {
        size_t at;
        // Points into chunks_, which stays unchanged while Build runs.
        const std::vector<uint8_t>* payload;
        std::optional<uint32_t> override;
    };
    std::vector<Pending> pending;
    for (const Chunk& chunk : chunks_) {
        PutModelWord(out, chunk.tag);
        // A string table chunk has no count word, just one offset after the tag. A raw chunk with
        // the same tag has no payload, so it misses this case and its words go out as given.
        if (chunk.tag == ModelTag("STR") && chunk.words.empty() && chunk.payloads.size() == 1) {
            pending.push_back({out.size(), &chunk.payloads[0], std::nullopt});
            PutModelWord(out, 0);
            continue;
        }
        for (uint32_t w : chunk.words) PutModelWord(out, w);
        if (chunk.offsetsAreWords) {
            PutModelWord(out, chunk.count.value_or(uint32_t(chunk.payloads.size())));
            for (size_t i = 0; i < chunk.payloads.size(); ++i) {
                pending.push_back({out.size(), &chunk.payloads[i], chunk.offsets[i]});
                PutModelWord(out, 0);
            }
        }
    }
    PutModelWord(out, 0);
    for (const Pending& p : pending) {
        while (out.size() % 4) out.push_back(0);
        // Offsets count from the file start. A file with just a string table has its slot at 12
        // and the closing zero word at 16, so the slot receives 20. An override changes the slot
        // alone; the payload is still written at its usual place.
        SetModelWord(out, p.at, p.override.value_or(uint32_t(out.size())));
        out.insert(out.end(), p.payload->begin(), p.payload->end());
    }
    return out;
}

}  // namespace test
