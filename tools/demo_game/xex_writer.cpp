/*
 * Builds an XEX2 file in memory from a spec and writes it to disk. The flat image is filled first,
 * title constants before the spec's own bytes, because the block table, and with it the offset of
 * everything behind it, depends on the finished contents. Next the headers go out big-endian at
 * offsets worked out in advance, then the image data, and last an optional cut. Bad input and
 * failed writes are reported by exceptions.
 */
#include "tools/demo_game/xex_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "generated/default/title_data.h"
#include "runtime/memory/be.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/xex/xex_loader.h"

namespace demo_game {

namespace {

// Grows the buffer when needed, with zeros in any gap, so fields may be written in any order and
// skipped ones read as zero.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    if (out.size() < at + 4) out.resize(at + 4);
    StoreBE<uint32_t>(out.data() + at, v);
}
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    if (out.size() < at + 2) out.resize(at + 2);
    StoreBE<uint16_t>(out.data() + at, v);
}
size_t Align(size_t v, size_t a) { return (v + a - 1) / a * a; }

// The title constants as a real image would hold them: the table decides what
// goes where; its own writer puts the values into a scratch guest memory, and
// what lies inside the image is copied out into the image data.
void CopyTitleData(const XexImageSpec& spec, std::vector<uint8_t>& image) {
    // Saved before the scratch memory exists and put back only after the inner block has destroyed
    // it, so the caller's current guest memory stays selected.
    uint8_t* previous_base = tern::memory::CurrentBase();
    {
        tern::memory::Memory scratch;
        title::WriteTitleData(scratch);
        for (const title::TitleDatum* d : title::AllTitleData()) {
            if (d->address < spec.base || d->address - spec.base >= spec.image_size) continue;
            // A constant that runs over the image's end is cut: with base 0x82000000 and size
            // 0x10000, eight bytes at 0x8200FFFC give four. One that starts below the base is
            // skipped whole.
            uint32_t size = std::min(title::TitleDatumSize(*d), spec.base + spec.image_size - d->address);
            std::memcpy(image.data() + (d->address - spec.base), scratch.Translate(d->address), size);
        }
    }
    tern::memory::SetCurrentBase(previous_base);
}

// Raw blocks: the image's data with its long zero runs left out.
std::vector<std::pair<uint32_t, uint32_t>> SplitIntoBlocks(const std::vector<uint8_t>& image) {
    constexpr size_t kMinZeroRun = 64;
    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    size_t i = 0;
    while (i < image.size()) {
        size_t data_start = i;
        size_t zeros_start = image.size();
        size_t j = i;
        while (j < image.size()) {
            if (image[j] == 0) {
                size_t k = j;
                while (k < image.size() && image[k] == 0) ++k;
                // Shorter zero runs stay in the data, but a run reaching the image's end is
                // dropped at any length. Ten data bytes, 20 zeros, five data bytes and 100 zeros
                // give one block, {35, 100}; an image of only zeros gives {0, size}.
                if (k - j >= kMinZeroRun || k == image.size()) {
                    zeros_start = j;
                    break;
                }
                j = k;
            } else {
                ++j;
            }
        }
        size_t zeros_end = zeros_start;
        while (zeros_end < image.size() && image[zeros_end] == 0) ++zeros_end;
        blocks.push_back({uint32_t(zeros_start - data_start), uint32_t(zeros_end - zeros_start)});
        i = zeros_end;
    }
    return blocks;
}

}  // namespace

// Only queues the bytes; the range check waits for BuildXex. Returns the spec so that calls can be
// chained.
XexImageSpec& XexImageSpec::Word(uint32_t address, uint32_t value) {
    std::vector<uint8_t> data(4);
    StoreBE<uint32_t>(data.data(), value);
    bytes.push_back({address, std::move(data)});
    return *this;
}

std::vector<uint8_t> BuildXex(const XexImageSpec& spec, XexLayout* layout) {
    namespace xex = tern::xex;
    std::vector<uint8_t> image(spec.image_size, 0);
    if (spec.title_data) CopyTitleData(spec, image);
    // Applied in order over the title constants, so a later entry wins where they overlap.
    for (const auto& b : spec.bytes) {
        // The first test keeps the subtraction from wrapping, and the 64-bit sum keeps a long
        // entry from overflowing past the second.
        if (b.address < spec.base || uint64_t(b.address) - spec.base + b.data.size() > spec.image_size) {
            throw std::invalid_argument("xex writer: bytes outside the image");
        }
        std::memcpy(image.data() + (b.address - spec.base), b.data.data(), b.data.size());
    }

    std::vector<std::pair<uint32_t, uint32_t>> blocks;
    if (spec.compression_type == xex::kCompressionBasic) blocks = SplitIntoBlocks(image);

    std::vector<uint8_t> out;
    // Must equal the number of header() calls below, since the format info starts right after that
    // many eight-byte entries.
    uint32_t header_count = spec.image_base_header ? 4 : 3;
    size_t headers = xex::kHeaderFixedSize;
    size_t format_info = headers + header_count * 8;
    uint32_t format_info_size = uint32_t(xex::kFormatInfoHeaderSize + blocks.size() * xex::kBasicBlockSize);
    size_t execution_info = Align(format_info + format_info_size, 8);
    size_t security = Align(execution_info + xex::kExecutionInfoSize, 16);
    size_t security_size = 0x180;
    size_t data = Align(security + security_size, 0x100);

    Put32(out, 0x00, xex::kMagic);
    Put32(out, 0x04, spec.module_flags);
    Put32(out, 0x08, uint32_t(data));
    Put32(out, 0x0C, 0);
    Put32(out, 0x10, uint32_t(security));
    Put32(out, 0x14, header_count);
    size_t h = headers;
    auto header = [&](uint32_t key, uint32_t value) {
        Put32(out, h, key);
        Put32(out, h + 4, value);
        h += 8;
    };
    header(xex::kKeyEntryPoint, spec.entry_point);
    if (spec.image_base_header) header(xex::kKeyImageBase, spec.base);
    header(xex::kKeyFileFormatInfo, uint32_t(format_info));
    header(xex::kKeyExecutionInfo, uint32_t(execution_info));

    Put32(out, format_info, format_info_size);
    Put16(out, format_info + 4, spec.encryption_type);
    Put16(out, format_info + 6, spec.compression_type);
    for (size_t i = 0; i < blocks.size(); ++i) {
        Put32(out, format_info + 8 + i * 8, blocks[i].first);
        Put32(out, format_info + 12 + i * 8, blocks[i].second);
    }
    Put32(out, execution_info + xex::kExecutionInfoTitleIdOffset, spec.title_id);
    Put32(out, security, uint32_t(security_size));
    Put32(out, security + xex::kSecurityImageSizeOffset, spec.image_size);
    Put32(out, security + xex::kSecurityLoadAddressOffset, spec.base);
    // Pads up to the data offset already stored at 0x08, so the image starts exactly there.
    out.resize(data, 0);

    if (spec.compression_type == xex::kCompressionBasic) {
        size_t at = 0;
        for (auto [size, zeros] : blocks) {
            out.insert(out.end(), image.begin() + long(at), image.begin() + long(at + size));
            // Skips the zeros too, which exist in the file only as the block's second count.
            at += size + zeros;
        }
    } else {
        // Other compression types store the image as it is; they and the encryption type change
        // only their header fields.
        out.insert(out.end(), image.begin(), image.end());
    }
    if (spec.truncate_to && *spec.truncate_to < out.size()) out.resize(*spec.truncate_to);
    // These offsets describe the full layout, even when the cut above removed what they point to.
    if (layout) {
        layout->security_offset = uint32_t(security);
        layout->format_info_offset = uint32_t(format_info);
        layout->data_offset = uint32_t(data);
    }
    return out;
}

void WriteXexFile(const std::filesystem::path& path, const std::vector<uint8_t>& file) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers opening and
    // writing.
    if (!out) throw std::runtime_error("xex writer: cannot write " + path.string());
}

void WriteXexFile(const std::filesystem::path& path, const XexImageSpec& spec) {
    // The build finishes before the file is opened, so a rejected spec leaves an existing file
    // untouched.
    WriteXexFile(path, BuildXex(spec));
}

}  // namespace demo_game
