#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Writes content packages in the layout the importer reads: a header with the magic and
// title identifier, hash blocks interleaved with the data blocks, a file table of 64-byte
// entries at data block 0, and the files' data in consecutive blocks.
namespace stfs_test {

inline constexpr uint16_t kRoot = 0xFFFF;

struct Entry {
    std::string name;  // raw name bytes
    bool folder = false;
    bool consecutive = true;
    uint16_t parent = kRoot;
    std::string data;                       // file contents
    std::optional<uint32_t> start_block;    // default: the next free data block
    std::optional<uint32_t> recorded_size;  // default: data.size()
    std::optional<uint8_t> name_length;     // default: name.size()
};

inline Entry File(std::string name, std::string data, uint16_t parent = kRoot) {
    Entry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.parent = parent;
    return e;
}

inline Entry Folder(std::string name, uint16_t parent = kRoot) {
    Entry e;
    e.name = std::move(name);
    e.folder = true;
    e.parent = parent;
    return e;
}

struct Package {
    std::string magic = "LIVE";
    uint32_t title_id = 0x4D5A31C7;
    // Data block 0 at 0xC000 with one hash block per 170 data blocks of 4 KiB, instead
    // of at 0xD000 with 8 KiB of hashes. Needs a first entry at the root.
    bool short_layout = false;
    uint32_t table_blocks = 16;
    std::vector<Entry> entries;
    std::optional<uint64_t> truncate_to;  // cut the finished image to this length
};

uint64_t DataBlockPosition(uint32_t block, bool short_layout);

std::string Build(const Package& package);
void Write(const std::string& path, const Package& package);

}  // namespace stfs_test
