/*
 * Turns the bytes of an XEX2 file into an image in guest memory. LoadImageFile reads the file into
 * a buffer and logs the outcome; LoadImage takes the parsed fields from ParseHeader, checks where
 * the image would go and how its data is laid out, and only then commits memory and copies.
 * Offsets taken from the file are range-checked before they are followed, with sums widened to 64
 * bits so that large values cannot wrap past a check. A refusal travels up as a failing status
 * plus a reason in `why`.
 */
#include "runtime/xex/xex_loader.h"

#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "runtime/kernel/kernel_log.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/memory/be.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"

namespace tern::xex {

namespace {

// Does no bounds check: the caller must already have shown that offset + 4 lies within the file.
uint32_t U32(std::span<const uint8_t> file, uint64_t offset) {
    return LoadBE<uint32_t>(file.data() + offset);
}
uint16_t U16(std::span<const uint8_t> file, uint64_t offset) {
    return LoadBE<uint16_t>(file.data() + offset);
}

// Sets the reason and hands the status back, so a failed check can be a single return statement.
// `why` is left untouched on success.
Status Refuse(std::string& why, Status status, std::string text) {
    why = std::move(text);
    return status;
}

// Where an optional header's data lies: inline headers have none in the file.
struct HeaderData {
    bool is_inline = false;
    uint32_t value = 0;  // inline value or offset
    uint32_t size = 0;   // bytes at the offset
};

// Works out the form of a header's data from the low byte of its key and checks that the data lies
// between the fixed header and header_end. For example, key 0x00040006 has size code 6, so 24
// bytes must fit at the offset in value. On false, `out` may be partly filled and must not be
// used.
bool LocateHeader(std::span<const uint8_t> file, uint32_t header_end, uint32_t key, uint32_t value,
                  HeaderData& out) {
    uint32_t size_code = key & 0xFF;
    out.value = value;
    if (size_code <= 1) {
        out.is_inline = true;
        return true;
    }
    if (value < kHeaderFixedSize || value >= header_end) return false;
    if (size_code == 0xFF) {
        // The size word itself must fit before it can be read.
        if (uint64_t(value) + 4 > header_end) return false;
        out.size = U32(file, value);
    } else {
        out.size = size_code * 4;
    }
    return uint64_t(value) + out.size <= header_end;
}

}  // namespace

// Checks run in dependency order: each one establishes the bounds that later reads rely on. On
// failure `header` may hold the fields read so far.
Status ParseHeader(std::span<const uint8_t> file, XexHeader& header, std::string& why) {
    header = {};
    if (file.size() < kHeaderFixedSize) {
        return Refuse(why, kStatusInvalidImageFormat,
                      fmt::format("the file is too short for an XEX2 header ({} bytes)", file.size()));
    }
    if (U32(file, 0) != kMagic) {
        return Refuse(why, kStatusInvalidImageFormat, "the file does not start with the XEX2 magic");
    }
    header.module_flags = U32(file, 0x04);
    if (header.module_flags & kModuleFlagsPatch) {
        return Refuse(
            why, kStatusNotSupported,
            fmt::format("it is a patch (module flags {:08X}), not an image of its own", header.module_flags));
    }
    header.data_offset = U32(file, 0x08);
    header.security_offset = U32(file, 0x10);
    uint32_t header_count = U32(file, 0x14);

    if (header.data_offset > file.size()) {
        return Refuse(
            why, kStatusInvalidImageFormat,
            fmt::format("the file is truncated: its image data starts at 0x{:X} but the file has {} bytes",
                        header.data_offset, file.size()));
    }
    // The headers end where the image data starts. Since that is no further than the end of the
    // file, anything checked against header_end is also safe to read from the buffer.
    uint32_t header_end = header.data_offset;
    // Needs 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits and pass. Once this
    // holds, the 32-bit offsets in the loop below cannot wrap either.
    if (kHeaderFixedSize + uint64_t(header_count) * 8 > header_end) {
        return Refuse(why, kStatusInvalidImageFormat,
                      fmt::format("its {} optional headers run past the end of the header (0x{:X})",
                                  header_count, header_end));
    }
    // kSecurityMinimumSize reaches just past the load address word (0x110 + 4), so both security
    // fields read further down are covered.
    if (header.security_offset < kHeaderFixedSize ||
        uint64_t(header.security_offset) + kSecurityMinimumSize > header_end) {
        return Refuse(
            why, kStatusInvalidImageFormat,
            fmt::format("its security info at 0x{:X} lies outside the header", header.security_offset));
    }

    bool have_entry = false, have_base = false, have_format = false;
    uint32_t base_header = 0;
    for (uint32_t i = 0; i < header_count; ++i) {
        uint32_t key = U32(file, kHeaderFixedSize + i * 8);
        uint32_t value = U32(file, kHeaderFixedSize + i * 8 + 4);
        // Headers are matched on the upper 24 bits alone, so a known header with an unexpected
        // size code is still recognised and can be refused below. If a header occurs twice, the
        // later entry wins.
        uint32_t id = key >> 8;
        if (id != kKeyEntryPoint >> 8 && id != kKeyImageBase >> 8 && id != kKeyFileFormatInfo >> 8 &&
            id != kKeyExecutionInfo >> 8) {
            continue;  // headers the loader does not need
        }
        HeaderData data;
        if (!LocateHeader(file, header_end, key, value, data)) {
            return Refuse(why, kStatusInvalidImageFormat,
                          fmt::format("optional header {:08X} points outside the header", key));
        }
        // Entry point and image base carry their value in the table entry, while the other two
        // need data at an offset. Key 0x000101FF, for instance, matches the entry point but is not
        // inline, and taking its value would mistake a file offset for an address.
        bool wants_inline = id == kKeyEntryPoint >> 8 || id == kKeyImageBase >> 8;
        if (wants_inline != data.is_inline) {
            return Refuse(why, kStatusInvalidImageFormat,
                          fmt::format("optional header {:08X} has the wrong size", key));
        }
        if (id == kKeyEntryPoint >> 8) {
            header.entry_point = data.value;
            have_entry = true;
        } else if (id == kKeyImageBase >> 8) {
            base_header = data.value;
            have_base = true;
        } else if (id == kKeyFileFormatInfo >> 8) {
            // The two type fields end at byte 8, so this check covers both reads. LoadImage also
            // relies on it when it subtracts the same constant from the size.
            if (data.size < kFormatInfoHeaderSize) {
                return Refuse(why, kStatusInvalidImageFormat, "its file format info is too short");
            }
            header.format_info_offset = data.value;
            header.format_info_size = data.size;
            header.encryption_type = U16(file, data.value + 4);
            header.compression_type = U16(file, data.value + 6);
            have_format = true;
        } else if (id == kKeyExecutionInfo >> 8) {
            if (data.size < kExecutionInfoTitleIdOffset + 4) {
                return Refuse(why, kStatusInvalidImageFormat, "its execution info is too short");
            }
            header.title_id = U32(file, data.value + kExecutionInfoTitleIdOffset);
        }
    }

    // Tested after the loop because the headers may come in any order. Without this header the
    // type fields would still be 0, which reads as unencrypted and uncompressed.
    if (!have_format) return Refuse(why, kStatusInvalidImageFormat, "it has no file format info");
    if (header.encryption_type != kEncryptionNone) {
        return Refuse(
            why, kStatusNotSupported,
            fmt::format("the image is encrypted (encryption type {}); only unencrypted images can be loaded",
                        header.encryption_type));
    }
    if (header.compression_type != kCompressionNone && header.compression_type != kCompressionBasic) {
        return Refuse(
            why, kStatusNotSupported,
            fmt::format("the image is compressed (compression type {}); only uncompressed images can be "
                        "loaded",
                        header.compression_type));
    }
    if (!have_entry) return Refuse(why, kStatusInvalidImageFormat, "it has no entry point");

    header.image_size = U32(file, header.security_offset + kSecurityImageSizeOffset);
    header.image_base = U32(file, header.security_offset + kSecurityLoadAddressOffset);
    // The image base header is optional; the load address in the security info is the one used,
    // and the header only has to agree with it.
    if (have_base && base_header != header.image_base) {
        return Refuse(why, kStatusInvalidImageFormat,
                      fmt::format("its image base 0x{:08X} differs from its load address 0x{:08X}",
                                  base_header, header.image_base));
    }
    // Comes before the entry point test, which no address could pass for an empty image and which
    // would then give a misleading reason.
    if (header.image_size == 0) return Refuse(why, kStatusInvalidImageFormat, "its image size is 0");
    if (header.entry_point < header.image_base ||
        uint64_t(header.entry_point) >= uint64_t(header.image_base) + header.image_size) {
        return Refuse(why, kStatusInvalidImageFormat,
                      fmt::format("its entry point 0x{:08X} lies outside its image", header.entry_point));
    }
    return kStatusSuccess;
}

// Writes `image` only on success, so the caller's value survives a refusal.
Status LoadImage(std::span<const uint8_t> file, memory::Memory& memory, const LoadLimits& limits,
                 LoadedImage& image, std::string& why) {
    XexHeader header;
    if (Status s = ParseHeader(file, header, why); StatusFailed(s)) return s;

    uint64_t begin = header.image_base;
    uint64_t end = begin + header.image_size;
    // An end of exactly 4 GiB is allowed, as end is exclusive: base 0xFFFF0000 with size 0x10000
    // still fits.
    if (begin < memory::kNullGuard || end > 0x1'0000'0000ull || begin % memory::kPageSize != 0) {
        return Refuse(why, kStatusConflictingAddresses,
                      fmt::format("its image 0x{:08X}+0x{:X} does not fit the guest address space",
                                  header.image_base, header.image_size));
    }
    // Both ranges are half-open, so an image that ends exactly at reserved_base does not overlap.
    // A reserved size of 0 turns the check off.
    if (limits.reserved_size && begin < uint64_t(limits.reserved_base) + limits.reserved_size &&
        limits.reserved_base < end) {
        return Refuse(why, kStatusConflictingAddresses,
                      fmt::format("its image 0x{:08X}+0x{:X} overlaps the lookup table at 0x{:08X}",
                                  header.image_base, header.image_size, limits.reserved_base));
    }
    if (begin < limits.window_base || end > limits.window_end) {
        return Refuse(
            why, kStatusConflictingAddresses,
            fmt::format("its image 0x{:08X}+0x{:X} lies outside the title's image range 0x{:08X}-0x{:08X}",
                        header.image_base, header.image_size, limits.window_base, limits.window_end));
    }

    // The image data as (file offset, size, zeros after) runs, checked before any byte is mapped.
    struct Run {
        uint64_t offset, size, zeros;
    };
    std::vector<Run> runs;
    // Cannot underflow, because ParseHeader refuses a data offset beyond the end of the file.
    uint64_t available = file.size() - header.data_offset;
    if (header.compression_type == kCompressionNone) {
        runs.push_back({header.data_offset, header.image_size, 0});
    } else {
        // What follows the 8-byte format info header is the block table: a format info size of 24
        // leaves 16 bytes, or two entries.
        uint32_t table = header.format_info_size - kFormatInfoHeaderSize;
        if (table % kBasicBlockSize != 0) {
            return Refuse(why, kStatusInvalidImageFormat, "its block table has a partial entry");
        }
        uint64_t offset = header.data_offset;
        for (uint32_t i = 0; i < table / kBasicBlockSize; ++i) {
            uint64_t at = header.format_info_offset + kFormatInfoHeaderSize + uint64_t(i) * kBasicBlockSize;
            runs.push_back({offset, U32(file, at), U32(file, at + 4)});
            // Only data bytes take up room in the file. With entries (0x100 data, 0x300 zeros) and
            // (0x200, 0), the second block is read 0x100 bytes into the image data but lands at
            // image base + 0x400.
            offset += runs.back().size;
        }
    }
    uint64_t data_total = 0, image_total = 0;
    for (const Run& r : runs) {
        data_total += r.size;
        image_total += r.size + r.zeros;
    }
    // The runs may fill less than the image; the remainder stays zero.
    if (image_total > header.image_size) {
        return Refuse(why, kStatusInvalidImageFormat,
                      fmt::format("its data fills 0x{:X} bytes, more than its image size 0x{:X}", image_total,
                                  header.image_size));
    }
    // The runs lie back to back from data_offset, so this one total proves that each of them is
    // inside the file.
    if (data_total > available) {
        return Refuse(
            why, kStatusInvalidImageFormat,
            fmt::format("the file is truncated: its image needs {} data bytes but only {} follow the header",
                        data_total, available));
    }

    if (!memory.Commit(header.image_base, header.image_size)) {
        return Refuse(why, kStatusConflictingAddresses,
                      fmt::format("guest memory at 0x{:08X} cannot be committed", header.image_base));
    }
    // Clearing the whole image first covers the zero runs and any tail after the last run, so the
    // loop below merely steps over them.
    std::memset(memory.Translate(header.image_base), 0, header.image_size);
    uint64_t at = header.image_base;
    for (const Run& r : runs) {
        // A run with data starts below the image end, so the address fits in 32 bits. An empty run
        // may sit exactly at 4 GiB, where the cast would give 0, and is skipped.
        if (r.size) std::memcpy(memory.Translate(uint32_t(at)), file.data() + r.offset, r.size);
        at += r.size + r.zeros;
    }
    image = {header.image_base, header.image_size, header.entry_point, header.title_id};
    return kStatusSuccess;
}

Status LoadImageFile(const std::filesystem::path& path, std::string_view display_name, memory::Memory& memory,
                     const LoadLimits& limits, LoadedImage& image) {
    std::string why;
    Status status = kStatusSuccess;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    // A folder opens as a stream that reads nothing: the real reason is said instead.
    if (const std::string unreadable = WhyNotReadable(path); !unreadable.empty()) {
        status = Refuse(why, kStatusNoSuchFile, unreadable);
    } else if (!in) {
        status = Refuse(why, kStatusNoSuchFile, "the file cannot be opened");
    } else {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) status = Refuse(why, kStatusNoSuchFile, "the file cannot be read");
    }
    // Skipped when reading failed, so that the reason already in `why` is the one logged. An empty
    // file does get here and is refused as too short for a header.
    if (!StatusFailed(status)) status = LoadImage(bytes, memory, limits, image, why);
    if (StatusFailed(status)) {
        KERNEL_LOG(err, "XEX loader: cannot load {}: {} ({:08X})", display_name, why, status);
    } else {
        KERNEL_LOG(info, "XEX loader: loaded {} at 0x{:08X} (0x{:X} bytes), entry 0x{:08X}", display_name,
                   image.base, image.size, image.entry_point);
    }
    return status;
}

}  // namespace tern::xex
