#pragma once
// Writes small XEX2 stand-in images: an image at 0x82000000 with chosen bytes
// (and, on request, the title's constants at their addresses), an entry point,
// and options that make the file one the loader must refuse.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace demo_game {

struct XexImageSpec {
    uint32_t base = 0x82000000;
    uint32_t image_size = 0x10000;
    uint32_t entry_point = 0x82000000;
    uint32_t title_id = 0x4B4C0001;
    uint32_t module_flags = 0x00000001;  // title module
    // Bytes placed at guest addresses inside the image.
    struct Bytes {
        uint32_t address;
        std::vector<uint8_t> data;
    };
    std::vector<Bytes> bytes;
    // Writes every registered title constant that lies inside the image.
    bool title_data = false;
    uint16_t encryption_type = 0;   // 1: encrypted
    uint16_t compression_type = 1;  // 0: stored whole, 1: raw blocks without zero runs, 2: compressed
    bool image_base_header = true;
    std::optional<size_t> truncate_to;  // cut the file to this many bytes

    // A big-endian word at an address.
    XexImageSpec& Word(uint32_t address, uint32_t value);
};

// Where the writer puts things, for tests that garble a file on purpose.
struct XexLayout {
    uint32_t header_count_offset = 0x14;
    uint32_t security_offset = 0;
    uint32_t format_info_offset = 0;
    uint32_t data_offset = 0;
};

std::vector<uint8_t> BuildXex(const XexImageSpec& spec, XexLayout* layout = nullptr);
void WriteXexFile(const std::filesystem::path& path, const std::vector<uint8_t>& file);
void WriteXexFile(const std::filesystem::path& path, const XexImageSpec& spec);

}  // namespace demo_game
