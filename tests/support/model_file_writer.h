#pragma once
// Writes whole model files: the "HX" header with its version text, the chunks
// in the order they are added, the chunk list's zero word, then every payload
// (string table, render-description blocks, skeletons, materials, clips) that
// the chunks point at. Counts and offsets can be overridden to make lying files.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test {

struct WrittenBone {
    int32_t name;
    int32_t parent;
    std::array<float, 16> rest;
};

// A skeleton payload: bone count, offsets from the payload start, bone records.
std::vector<uint8_t> SkeletonPayload(const std::vector<WrittenBone>& bones);

struct WrittenTrack {
    char type;
    uint32_t keys;               // key count written in the header
    std::vector<uint8_t> bytes;  // the keys as written
};
struct WrittenChannel {
    int32_t name;
    char firstFlag = ' ';
    char secondFlag = ' ';
    std::vector<WrittenTrack> tracks;
};
// A track of `times.size()` keys of the type's size with those times; the
// values after each time are zero.
WrittenTrack KeyTrack(char type, const std::vector<int32_t>& times);
// A clip payload: name index, channel count, channels.
std::vector<uint8_t> ClipPayload(int32_t name, const std::vector<WrittenChannel>& channels);
// A 52-byte material record of a file before the parameter-list version.
std::vector<uint8_t> MaterialRecordBytes(int32_t name, int32_t texture = -1);

class ModelFileWriter {
  public:
    explicit ModelFileWriter(std::string version = "100");

    // A "STR" chunk and its table.
    ModelFileWriter& Strings(const std::vector<std::string>& strings);
    ModelFileWriter& Meta(uint32_t word = 0);
    ModelFileWriter& Textures(uint32_t n);
    // "MDL", "SKL", "MAT", "ANI" chunks: one offset per payload.
    ModelFileWriter& MeshGroups(const std::vector<std::vector<uint8_t>>& blocks);
    ModelFileWriter& Skeletons(const std::vector<std::vector<uint8_t>>& payloads);
    ModelFileWriter& Materials(const std::vector<std::vector<uint8_t>>& records);
    ModelFileWriter& Clips(const std::vector<std::vector<uint8_t>>& payloads);
    // Any words as a chunk (its tag first).
    ModelFileWriter& RawChunk(const std::vector<uint32_t>& words);

    // Writes `count` in place of the last chunk's element count.
    ModelFileWriter& OverrideLastCount(uint32_t count);
    // Writes `offset` in place of the last chunk's offset i.
    ModelFileWriter& OverrideLastOffset(uint32_t index, uint32_t offset);

    std::vector<uint8_t> Build() const;

  private:
    struct Chunk {
        uint32_t tag;
        std::vector<uint32_t> words;  // after the tag; offsets resolved at Build
        std::vector<std::vector<uint8_t>> payloads;
        bool offsetsAreWords = true;  // payload offsets follow a count word
        std::optional<uint32_t> count;
        std::vector<std::optional<uint32_t>> offsets;
    };
    ModelFileWriter& Elements(uint32_t tag, const std::vector<std::vector<uint8_t>>& payloads);

    std::string version_;
    std::vector<Chunk> chunks_;
};

}  // namespace test
