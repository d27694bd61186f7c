/*
 * Serialises render-description records and the block that holds them, as big-endian bytes. A
 * record writer appends items to one byte string; the block writer stores the built bytes of each
 * record and computes the offset table when it is built itself. Counts, offsets and terminators
 * are written as the caller asks, with no check against the data, so malformed blocks can be made.
 * PlaceAgainstUncommitted then puts the bytes where a read past their end hits uncommitted memory.
 */
#include "tests/support/render_description_writer.h"

#include <bit>
#include <cstring>

#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"

namespace test {

namespace {
void PutWord(std::vector<uint8_t>& out, uint32_t w) {
    out.push_back(uint8_t(w >> 24));
    out.push_back(uint8_t(w >> 16));
    out.push_back(uint8_t(w >> 8));
    out.push_back(uint8_t(w));
}
}  // namespace

std::vector<uint8_t> BigEndianWords(const std::vector<uint32_t>& values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values) PutWord(out, v);
    return out;
}

std::vector<uint8_t> BigEndianFloats(const std::vector<float>& values) {
    std::vector<uint8_t> out;
    for (float v : values) PutWord(out, std::bit_cast<uint32_t>(v));
    return out;
}

std::vector<uint8_t> BigEndianHalves(const std::vector<uint16_t>& values) {
    std::vector<uint8_t> out;
    for (uint16_t v : values) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    return out;
}

RenderRecordWriter::RenderRecordWriter(int32_t name_index, int32_t bone_index) {
    PutWord(bytes_, uint32_t(name_index));
    PutWord(bytes_, uint32_t(bone_index));
}

// The mask keeps a large count out of the type byte. Type 9 with count 3 gives the header
// 0x09000003.
RenderRecordWriter& RenderRecordWriter::Item(int32_t type, uint32_t count, const std::vector<uint8_t>& data) {
    Header((uint32_t(type) << 24) | (count & 0xFFFFFF));
    return Bytes(data);
}

RenderRecordWriter& RenderRecordWriter::FloatItem(int32_t type, uint32_t count,
                                                  const std::vector<float>& floats) {
    return Item(type, count, BigEndianFloats(floats));
}

RenderRecordWriter& RenderRecordWriter::Positions(const std::vector<float>& xyz) {
    // The division drops a remainder: seven floats give a count of 2, yet all 28 bytes are
    // written.
    return FloatItem(1, uint32_t(xyz.size() / 3), xyz);
}

RenderRecordWriter& RenderRecordWriter::Indices(const std::vector<uint16_t>& indices) {
    // The next header follows the indices directly, word-aligned or not.
    return Item(9, uint32_t(indices.size()), BigEndianHalves(indices));
}

RenderRecordWriter& RenderRecordWriter::Batches(const std::vector<uint32_t>& words) {
    // The count is the number of words, not of batches.
    return Item(10, uint32_t(words.size()), BigEndianWords(words));
}

RenderRecordWriter& RenderRecordWriter::Header(uint32_t word) {
    PutWord(bytes_, word);
    return *this;
}

RenderRecordWriter& RenderRecordWriter::Bytes(const std::vector<uint8_t>& data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
}

RenderRecordWriter& RenderRecordWriter::Unterminated() {
    terminated_ = false;
    return *this;
}

std::vector<uint8_t> RenderRecordWriter::Build() const {
    // Works on a copy, so the zero word does not enter the record and more items can be added
    // after a build.
    std::vector<uint8_t> out = bytes_;
    if (terminated_) PutWord(out, 0);
    return out;
}

// Takes the record's bytes as they are now; later changes to that writer do not reach the block.
// The two lists grow together so that index i means the same record in both.
RenderBlockWriter& RenderBlockWriter::Add(const RenderRecordWriter& record) {
    records_.push_back(record.Build());
    offsets_.emplace_back();
    return *this;
}

RenderBlockWriter& RenderBlockWriter::OverrideOffset(uint32_t index, uint32_t offset) {
    // Ignores an index with no record yet, so the record must be added first.
    if (index < offsets_.size()) offsets_[index] = offset;
    return *this;
}

RenderBlockWriter& RenderBlockWriter::OverrideCount(uint32_t count) {
    count_ = count;
    return *this;
}

std::vector<uint8_t> RenderBlockWriter::Build() const {
    std::vector<uint8_t> out;
    PutWord(out, count_.value_or(uint32_t(records_.size())));
    // The offset table is sized by the real number of records, even when the count word is
    // overridden.
    uint32_t at = uint32_t(4 + 4 * records_.size());
    for (size_t i = 0; i < records_.size(); ++i) {
        PutWord(out, offsets_[i].value_or(at));
        // Must round as the copy loop below does, or later offsets would miss their records. Two
        // records of 14 and 12 bytes start at 12 and 28. An overridden offset does not move the
        // records after it.
        at += uint32_t((records_[i].size() + 3) & ~size_t(3));
    }
    for (const auto& record : records_) {
        out.insert(out.end(), record.begin(), record.end());
        out.resize((out.size() + 3) & ~size_t(3), 0);
    }
    return out;
}

uint32_t PlaceAgainstUncommitted(tern::memory::Memory& memory, const std::vector<uint8_t>& bytes,
                                 uint32_t region) {
    using tern::memory::kPageSize;
    // Rounds up to whole pages. With 4096-byte pages, 100 bytes commit one page and start 3996
    // bytes into it. Empty input still commits one page, and the returned address is then the end
    // of that page.
    const uint32_t size = uint32_t((bytes.size() + kPageSize - 1) / kPageSize * kPageSize);
    memory.Commit(region, size ? size : kPageSize);
    const uint32_t at = region + (size ? size : kPageSize) - uint32_t(bytes.size());
    if (!bytes.empty()) std::memcpy(memory.Translate(at), bytes.data(), bytes.size());
    return at;
}

}  // namespace test
