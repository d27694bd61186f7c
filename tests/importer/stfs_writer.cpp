/*
 * Builds content package images in memory and writes them to disk, so tests can feed the importer
 * both well-formed and deliberately wrong input. Build lays down the header and a zeroed file
 * table, then walks the entries once, placing each file's data through DataBlockPosition and
 * recording it in its 64-byte slot. The optional fields of an entry replace what would be
 * recorded, which is how a table can be made to disagree with its data. Write puts the result of
 * Build into a file.
 */
#include "tests/importer/stfs_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace stfs_test {
namespace {

constexpr uint64_t kBlock = 4096;

// The two bytes must already exist in the image, because indexing does not extend a string.
// Callers run Grow first.
void PutBE16(std::string& image, uint64_t at, uint16_t v) {
    image[at] = static_cast<char>(v >> 8);
    image[at + 1] = static_cast<char>(v);
}

void PutBE32(std::string& image, uint64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Low byte first, unlike the other fields: block 16 becomes 10 00 00. Bits above the 24th are
// dropped.
void PutLE24(std::string& image, uint64_t at, uint32_t v) {
    for (int i = 0; i < 3; ++i) image[at + i] = static_cast<char>(v >> (8 * i));
}

void Grow(std::string& image, uint64_t size) {
    // Space the package does not define is filled with a marker, so a reader that
    // takes a hash block for data gets visibly wrong bytes.
    if (image.size() < size) image.resize(size, static_cast<char>(0xA5));
}

}  // namespace

uint64_t DataBlockPosition(uint32_t block, bool short_layout) {
    const uint64_t base = short_layout ? 0xC000 : 0xD000;
    const uint64_t step = short_layout ? 0x1000 : 0x2000;
    uint64_t hashes = 0;
    // Block 169 has no extra hashes before it. Block 170 has 170 / 170 + 1 = 2, so in the short
    // layout it lies at 0xC000 + 0xAA000 + 0x2000 = 0xB8000.
    if (block >= 170) hashes += block / 170 + 1;     // level 0: one per 170 data blocks
    if (block > 28899) hashes += block / 28900 + 1;  // level 1: one per 170 * 170
    return base + kBlock * block + hashes * step;
}

std::string Build(const Package& package) {
    // The magic replaces exactly four bytes. Another length would shift everything behind it.
    if (package.magic.size() != 4) throw std::invalid_argument("magic must be 4 bytes");
    std::string image;
    Grow(image, 0xD000);
    std::fill(image.begin(), image.begin() + 0x1000, '\0');
    image.replace(0, 4, package.magic);
    PutBE32(image, 0x360, package.title_id);

    const uint64_t base = package.short_layout ? 0xC000 : 0xD000;
    if (package.short_layout && (package.entries.empty() || package.entries[0].parent != kRoot)) {
        throw std::invalid_argument("the short layout needs a first entry at the root");
    }
    Grow(image, base + uint64_t{package.table_blocks} * kBlock);
    std::fill(image.begin() + base, image.begin() + base + uint64_t{package.table_blocks} * kBlock, '\0');
    if (!package.short_layout) {
        // In the short layout this byte is the high half of the first entry's parent, 0xFF for a
        // root entry. That is also why the short layout insists on such an entry.
        image[0xC032] = 0;  // not a root entry: data block 0 is at 0xD000
    }

    uint32_t next_block = package.table_blocks;
    for (size_t i = 0; i < package.entries.size(); ++i) {
        const Entry& entry = package.entries[i];
        const uint64_t at = base + i * 64;
        if (at + 64 > base + uint64_t{package.table_blocks} * kBlock) {
            throw std::invalid_argument("more entries than the table holds");
        }
        // Replaces as many bytes as it inserts, so the image keeps its length and the rest of the
        // name field stays zero.
        image.replace(at, std::min<size_t>(entry.name.size(), 40), entry.name.substr(0, 40));
        // The low six bits hold the length and the top two the flags: "default.xex" with
        // consecutive set gives 11 | 0x40 = 0x4B.
        uint8_t flags = entry.name_length.value_or(static_cast<uint8_t>(entry.name.size())) & 0x3F;
        if (entry.consecutive) flags |= 0x40;
        if (entry.folder) flags |= 0x80;
        image[at + 0x28] = static_cast<char>(flags);
        uint32_t start = 0;
        if (!entry.folder) {
            start = entry.start_block.value_or(next_block);
            // Rounds up: 4097 bytes take 2 blocks, and an empty file takes none.
            const uint32_t blocks = static_cast<uint32_t>((entry.data.size() + kBlock - 1) / kBlock);
            for (uint32_t k = 0; k < blocks; ++k) {
                const uint64_t pos = DataBlockPosition(start + k, package.short_layout);
                Grow(image, pos + kBlock);
                const size_t length = std::min<size_t>(kBlock, entry.data.size() - k * kBlock);
                image.replace(pos, length, entry.data, k * kBlock, length);
            }
            // A start block chosen by the test does not move the running position, so later files
            // may share its blocks.
            if (!entry.start_block) next_block = start + blocks;
        } else if (entry.start_block) {
            start = *entry.start_block;
        }
        PutLE24(image, at + 0x2F, start);
        PutBE16(image, at + 0x32, entry.parent);
        PutBE32(image, at + 0x34, entry.recorded_size.value_or(static_cast<uint32_t>(entry.data.size())));
    }
    // Cutting comes last, so the table still describes data that is no longer there.
    if (package.truncate_to) image.resize(*package.truncate_to);
    return image;
}

void Write(const std::string& path, const Package& package) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string image = Build(package);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    // A failed open leaves the stream failed as well, so this one check covers both opening and
    // writing.
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace stfs_test
