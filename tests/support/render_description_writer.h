#pragma once
// Writes render-description blocks as a model file holds them: big-endian
// words, a record count, the records' offsets from the block start, then the
// records, each a name index, a bone index and typed items ended by a zero
// word. Items can be malformed on purpose (unknown types, counts that do not
// match the data) to exercise the builder.

#include <cstdint>
#include <optional>
#include <vector>

namespace tern::memory {
class Memory;
}

namespace test {

class RenderRecordWriter {
  public:
    explicit RenderRecordWriter(int32_t name_index = -1, int32_t bone_index = -1);

    // An item: the header (type in the top byte, count in the low 24 bits) and
    // the data bytes after it, as given.
    RenderRecordWriter& Item(int32_t type, uint32_t count, const std::vector<uint8_t>& data);
    // An item of `count` elements whose data is `floats`, big-endian.
    RenderRecordWriter& FloatItem(int32_t type, uint32_t count, const std::vector<float>& floats);
    RenderRecordWriter& Positions(const std::vector<float>& xyz);  // count = size / 3
    RenderRecordWriter& Indices(const std::vector<uint16_t>& indices);
    RenderRecordWriter& Batches(const std::vector<uint32_t>& words);
    // A header with no data (type 3, 7 and 8 items take their size from the vertex count).
    RenderRecordWriter& Header(uint32_t word);
    RenderRecordWriter& Bytes(const std::vector<uint8_t>& data);
    // Without the zero word at the end.
    RenderRecordWriter& Unterminated();

    std::vector<uint8_t> Build() const;

  private:
    std::vector<uint8_t> bytes_;
    bool terminated_ = true;
};

class RenderBlockWriter {
  public:
    RenderBlockWriter& Add(const RenderRecordWriter& record);
    // Writes `offset` in place of record i's own offset.
    RenderBlockWriter& OverrideOffset(uint32_t index, uint32_t offset);
    // Writes `count` in place of the number of records.
    RenderBlockWriter& OverrideCount(uint32_t count);

    std::vector<uint8_t> Build() const;

  private:
    std::vector<std::vector<uint8_t>> records_;
    std::vector<std::optional<uint32_t>> offsets_;
    std::optional<uint32_t> count_;
};

// Big-endian bytes of values.
std::vector<uint8_t> BigEndianFloats(const std::vector<float>& values);
std::vector<uint8_t> BigEndianWords(const std::vector<uint32_t>& values);
std::vector<uint8_t> BigEndianHalves(const std::vector<uint16_t>& values);

// Commits pages at `region` and copies `bytes` so that they end where the
// committed pages end: a read one byte past them faults. Returns the address
// of the first byte.
uint32_t PlaceAgainstUncommitted(tern::memory::Memory& memory, const std::vector<uint8_t>& bytes,
                                 uint32_t region = 0x50000000);

}  // namespace test
