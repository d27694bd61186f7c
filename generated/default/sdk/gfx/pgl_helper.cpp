/*
 * Makes textures, among them ones filled from image files in guest memory, and hands out shader
 * constant table objects. ReadImageFileInfo tries one header reader per file type.
 * CreateTextureFromFileInMemory uses its answer for whatever the caller left open, creates the
 * texture, and then has DecodeImageFileInto read the same bytes again for the pixels. Guest output
 * pointers may be null, and failures come back as error codes. GetShaderConstantTable works under
 * the recorder's lock and logs its call whether or not it succeeds.
 */
#include "generated/default/sdk/gfx/pgl_helper.h"

#include <algorithm>
#include <cstring>

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/gfx/pgl_image_decode.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "generated/default/sdk/gfx/pgl_texture_image.h"
#include "runtime/logging/logging.h"

namespace title::pgl::helper {

namespace {

// The four magic bytes and the 124-byte header; the first level's data follows directly.
constexpr uint32_t kDdsHeaderBytes = 128;
// Bit of the pixel format flags at offset 80: the four-character code at offset 84 names the
// format, and the bit count is not consulted.
constexpr uint32_t kFourCcFlag = 0x4;

// Loads the characters the way the file's field is loaded, so the two compare directly: "DXT1"
// gives 0x31545844.
uint32_t FourCc(const char* code) { return LoadLE<uint32_t>(reinterpret_cast<const uint8_t*>(code)); }

// A PNG starts with 8 signature bytes, a 4-byte chunk length and the name IHDR; width and height
// follow at 16 and 20, which is why 24 bytes are enough.
bool ReadPng(const uint8_t* p, uint32_t size, ImageFileInfo& info) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 24 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
    info.width = LoadBE<uint32_t>(p + 16);
    info.height = LoadBE<uint32_t>(p + 20);
    // Holds for every PNG colour type, since the decoder converts them all to four bytes a pixel.
    info.format = kFormatA8R8G8B8;
    return true;
}

// Walks the marker segments after the two start bytes until a frame header gives the size. `info`
// is written only on success.
bool ReadJpeg(const uint8_t* p, uint32_t size, ImageFileInfo& info) {
    if (size < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    uint32_t at = 2;
    while (at + 4 <= size) {
        if (p[at] != 0xFF) return false;
        const uint8_t marker = p[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // The length counts its own two bytes but not the two of the marker. A segment at 2 with
        // length 16 therefore ends at 20, where the next marker is expected.
        const uint32_t length = LoadBE<uint16_t>(p + at + 2);
        // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding conditions), whose contents are not a size.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Length field, one precision byte, height and width make 7 bytes. The width's last
            // byte is at `at + 8`, beyond what the loop condition has checked.
            if (length < 7 || at + 9 > size) return false;
            info.height = LoadBE<uint16_t>(p + at + 5);
            info.width = LoadBE<uint16_t>(p + at + 7);
            info.format = kFormatA8R8G8B8;
            return true;
        }
        if (length < 2) return false;
        at += 2 + length;
    }
    return false;
}

bool ReadDds(const uint8_t* p, uint32_t size, ImageFileInfo& info) {
    if (size < kDdsHeaderBytes || std::memcmp(p, "DDS ", 4) != 0) return false;
    info.height = LoadLE<uint32_t>(p + 12);
    info.width = LoadLE<uint32_t>(p + 16);
    // A file without mipmaps may give 0 here, but its first level still counts as one.
    info.levels = std::max(LoadLE<uint32_t>(p + 28), 1u);
    const uint32_t flags = LoadLE<uint32_t>(p + 80);
    const uint32_t four_cc = LoadLE<uint32_t>(p + 84);
    const uint32_t bits = LoadLE<uint32_t>(p + 88);
    if (flags & kFourCcFlag) {
        if (four_cc == FourCc("DXT1"))
            info.format = kFormatDxt1;
        else if (four_cc == FourCc("DXT2") || four_cc == FourCc("DXT3"))
            info.format = kFormatDxt3;
        else if (four_cc == FourCc("DXT4") || four_cc == FourCc("DXT5"))
            info.format = kFormatDxt5;
        else
            return false;
    } else if (bits == 32 || bits == 24) {
        // A 24-bit file makes a 32-bit texture.
        info.format = kFormatA8R8G8B8;
    } else if (bits == 16) {
        info.format = kFormatR5G6B5;
    } else if (bits == 8) {
        info.format = kFormatL8;
    } else {
        return false;
    }
    // The header's size is believed only when the file holds the first level:
    // a short or damaged file must not ask for a texture its data cannot fill.
    const uint64_t w = info.width, h = info.height;
    // Block formats count whole 4x4 blocks: a 5x5 DXT1 level is 2 x 2 blocks of 8 bytes, 32 in
    // all. The others go by the file's own bit count, so a 24-bit file needs 3 bytes a pixel here
    // although its texture takes 4.
    const uint64_t level_bytes = IsBlockCompressed(info.format)
                                     ? ((w + 3) / 4) * ((h + 3) / 4) * (info.format == kFormatDxt1 ? 8 : 16)
                                     : w * h * (bits / 8);
    // `size` is at least the header's length by the first check, so the subtraction cannot wrap.
    return level_bytes <= size - kDdsHeaderBytes;
}

bool FromFile(uint32_t value) { return value == 0 || value == 0xFFFFFFFF; }

}  // namespace

bool ReadImageFileInfo(uint32_t data, uint32_t size, ImageFileInfo& info) {
    if (!data || !size) return false;
    const uint8_t* p = GuestToHost(data);
    info = {};
    // Each reader tests its signature before it writes, so a file of another type leaves `info`
    // clear for the next one. A DDS rejected later may leave it partly filled: callers must go by
    // the result.
    const bool read = ReadPng(p, size, info) || ReadJpeg(p, size, info) || ReadDds(p, size, info);
    return read && info.width && info.height;
}

uint32_t CreateTexture(Guest& g, uint32_t, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                       uint32_t format, uint32_t pool, uint32_t texture_out) {
    const uint32_t texture = pgl::CreateTexture(g, width, height, 1, levels, usage, format, pool, 0);
    if (texture_out) Store32(texture_out, texture);
    return texture ? kOk : kErrorInvalidCall;
}

uint32_t CreateTextureFromFileInMemory(Guest& g, uint32_t, uint32_t data, uint32_t size, uint32_t width,
                                       uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                       uint32_t pool, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                       uint32_t texture_out) {
    // Cleared first so that the early return below leaves 0 behind.
    if (texture_out) Store32(texture_out, 0);
    ImageFileInfo info;
    if (!ReadImageFileInfo(data, size, info)) {
        TERN_LOG_WARN("gpu", "CreateTextureFromFileInMemory: {} bytes are not an image file it reads", size);
        return kErrorFail;
    }
    // Each value is settled on its own: for a 512x128 file, width 256 with height 0 makes a
    // 256x128 texture. That no longer matches the file, so the decoding below refuses it and the
    // call still succeeds.
    const uint32_t texture =
        pgl::CreateTexture(g, FromFile(width) ? info.width : width, FromFile(height) ? info.height : height,
                           1, FromFile(levels) ? info.levels : levels, usage,
                           format == kFormatUnknown ? info.format : format, pool, 0);
    if (texture && !DecodeImageFileInto(data, size, texture)) {
        // The texture stays (the title may draw into it), but shows nothing of the file.
        TERN_LOG_WARN("gpu", "CreateTextureFromFileInMemory: the pixels of {} bytes could not be read", size);
    }
    if (texture) MarkTexturePixelsChanged(texture);
    if (texture_out) Store32(texture_out, texture);
    return texture ? kOk : kErrorOutOfMemory;
}

uint32_t GetShaderConstantTable(Guest& g, uint32_t data, uint32_t size, uint32_t table_out) {
    if (table_out) Store32(table_out, 0);
    Recorder& r = TheRecorder();
    auto lock = r.Lock();
    Command c;
    c.op = Op::kGetConstantTable;
    c.thread = CurrentGuestThread(g);
    c.args = {data, size};
    c.result = kErrorInvalidCall;
    if (!data || !size) {
        // A call with bad arguments is still logged; Recorder::Flagged finds it by this bit.
        c.flags |= kFlagBadArgument;
    } else if (const uint32_t table = crt::Malloc(sizeof(ConstantTableBlock)); !table) {
        c.result = kErrorOutOfMemory;
    } else {
        // Stamps the magic number and id into the start of the block, which is how FindObject
        // recognises it later.
        r.AddObject(ObjectKind::kConstantTable, table, 0);
        Store32(table + offsetof(ConstantTableBlock, size), size);
        if (table_out) Store32(table_out, table);
        c.result = kOk;
    }
    // Taken out first because Append is given the command by move.
    const uint32_t result = c.result;
    r.Append(std::move(c));
    return result;
}

}  // namespace title::pgl::helper
