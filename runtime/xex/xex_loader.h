#pragma once
// The image loader. It reads an XEX2 file whose image data is neither encrypted
// nor compressed (stored whole, or as raw blocks with their zero runs left out),
// maps the image into guest memory at its base address and reports its entry
// point. Any other file is refused with a failing status and one log line that
// says why.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "runtime/system/interfaces.h"

namespace tern::memory {
class Memory;
}

namespace tern::xex {

constexpr Status kStatusNoSuchFile = 0xC000000F;
constexpr Status kStatusInvalidImageFormat = 0xC000007B;
constexpr Status kStatusNotSupported = 0xC00000BB;
constexpr Status kStatusConflictingAddresses = 0xC0000018;

// Header layout of the format.
constexpr uint32_t kMagic = 0x58455832;  // "XEX2"
constexpr uint32_t kHeaderFixedSize = 0x18;
// Optional header keys: the upper 24 bits name the header, the low byte gives
// its size (0 or 1: the value is the data; 0xFF: the value is an offset and the
// data starts with its own byte size; otherwise an offset and a size in words).
constexpr uint32_t kKeyEntryPoint = 0x00010100;
constexpr uint32_t kKeyImageBase = 0x00010201;
constexpr uint32_t kKeyFileFormatInfo = 0x000003FF;
constexpr uint32_t kKeyExecutionInfo = 0x00040006;
constexpr uint32_t kExecutionInfoSize = 0x18;
constexpr uint32_t kFormatInfoHeaderSize = 8;  // size, encryption type, compression type
constexpr uint32_t kBasicBlockSize = 8;        // data size, zero-run size
constexpr uint32_t kSecurityImageSizeOffset = 0x004;
constexpr uint32_t kSecurityLoadAddressOffset = 0x110;
constexpr uint32_t kSecurityMinimumSize = 0x114;
constexpr uint32_t kExecutionInfoTitleIdOffset = 0x0C;
// Module flags that mark a patch to another image rather than an image of its own.
constexpr uint32_t kModuleFlagsPatch = 0x70;
constexpr uint16_t kEncryptionNone = 0;
constexpr uint16_t kCompressionNone = 0;
constexpr uint16_t kCompressionBasic = 1;

struct XexHeader {
    uint32_t module_flags = 0;
    uint32_t data_offset = 0;  // where the image data starts in the file
    uint32_t security_offset = 0;
    uint32_t image_base = 0;
    uint32_t image_size = 0;
    uint32_t entry_point = 0;
    uint32_t title_id = 0;  // 0 when the file has no execution info
    uint16_t encryption_type = 0;
    uint16_t compression_type = 0;
    uint32_t format_info_offset = 0;  // offset of the file format info in the file
    uint32_t format_info_size = 0;
};

// Where an image may go: inside [window_base, window_end) and clear of the
// reserved range (the indirect-call lookup table).
struct LoadLimits {
    uint32_t window_base = 0;
    uint64_t window_end = 0x1'0000'0000ull;
    uint32_t reserved_base = 0;
    uint32_t reserved_size = 0;
};

struct LoadedImage {
    uint32_t base = 0;
    uint32_t size = 0;
    uint32_t entry_point = 0;
    uint32_t title_id = 0;
};

// Reads and checks the header; on failure `why` says what is wrong.
Status ParseHeader(std::span<const uint8_t> file, XexHeader& header, std::string& why);

// Checks the header, then maps the image into `memory`. Nothing in guest memory
// changes when the file is refused.
Status LoadImage(std::span<const uint8_t> file, memory::Memory& memory, const LoadLimits& limits,
                 LoadedImage& image, std::string& why);

// Reads the file and loads it; a refusal is logged once ("krnl") with `display_name` and the reason.
Status LoadImageFile(const std::filesystem::path& path, std::string_view display_name, memory::Memory& memory,
                     const LoadLimits& limits, LoadedImage& image);

}  // namespace tern::xex
