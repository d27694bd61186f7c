/*
 * Turns the first level of a guest texture into an 8-bit R, G, B, A image and keeps it by guest
 * address. A request finds the live object through the recorder, then compares its id and version
 * with those of the kept reading; on a mismatch guest memory is read again, block by block for DXT
 * formats and row by row otherwise. Code that writes pixels must raise the version through the
 * recorder, or the old image keeps being returned. Where both locks are needed, the recorder's is
 * taken first and the readings' second; keep that order to avoid a deadlock.
 */
#include "generated/default/sdk/gfx/pgl_texture_image.h"

#include <map>
#include <mutex>

#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "generated/default/title_function.h"

namespace title::pgl {

namespace {

// A failed reading is kept as well, with `made` true and a null image, so an unsupported texture
// is not tried again until its version or id changes.
struct Reading {
    bool made = false;
    // Compared along with the version because a new texture may sit at the address of a released
    // one.
    uint32_t id = 0;
    uint32_t version = 0;
    std::shared_ptr<const tern::ui::UiImage> image;
};

// Readings of textures let go of are swept once the table grows past this.
constexpr size_t kSweepAbove = 256;

std::mutex g_readings_mutex;
std::map<uint32_t, Reading> g_readings;

// Copies the top bits into the freed low bits so the full range is reached: 31 gives 248 | 7 =
// 255, where a plain shift would stop at 248.
uint8_t Expand5(uint32_t v) { return uint8_t((v << 3) | (v >> 2)); }
uint8_t Expand6(uint32_t v) { return uint8_t((v << 2) | (v >> 4)); }

// Converts one pixel at `p` (guest byte order) to R, G, B, A at `out`; false
// for a format without a reading.
bool ConvertRow(uint32_t format, const uint8_t* p, uint32_t width, uint8_t* out) {
    // Each case walks a whole row of `width` pixels, so the format is chosen once per row.
    switch (format) {
        case kFormatA8R8G8B8:
            for (uint32_t x = 0; x < width; ++x, p += 4, out += 4) {
                // The guest word is big-endian, so its bytes lie in memory as A, R, G, B.
                out[0] = p[1], out[1] = p[2], out[2] = p[3], out[3] = p[0];
            }
            return true;
        case kFormatR5G6B5:
            for (uint32_t x = 0; x < width; ++x, p += 2, out += 4) {
                // High byte first: bytes F8 00 give 0xF800, whose top five bits are 31, so red
                // becomes 255 and green and blue 0.
                const uint32_t v = uint32_t(p[0]) << 8 | p[1];
                out[0] = Expand5(v >> 11), out[1] = Expand6((v >> 5) & 0x3F), out[2] = Expand5(v & 0x1F);
                out[3] = 0xFF;
            }
            return true;
        case kFormatA1R5G5B5:
            for (uint32_t x = 0; x < width; ++x, p += 2, out += 4) {
                const uint32_t v = uint32_t(p[0]) << 8 | p[1];
                out[0] = Expand5((v >> 10) & 0x1F), out[1] = Expand5((v >> 5) & 0x1F);
                // Alpha is the single top bit, so a pixel is either opaque or fully transparent.
                out[2] = Expand5(v & 0x1F), out[3] = (v & 0x8000) ? 0xFF : 0;
            }
            return true;
        case kFormatL8:
            for (uint32_t x = 0; x < width; ++x, ++p, out += 4) out[0] = out[1] = out[2] = *p, out[3] = 0xFF;
            return true;
        default:
            return false;
    }
}

// One 4 x 4 colour block (little-endian, as the files hold it) into `out`
// (16 pixels of R, G, B, A); `three_colours` allows the transparent fourth.
void DecodeColourBlock(const uint8_t* b, bool three_colours, uint8_t* out) {
    const uint32_t c0 = uint32_t(b[0]) | uint32_t(b[1]) << 8, c1 = uint32_t(b[2]) | uint32_t(b[3]) << 8;
    uint8_t colours[4][4];
    auto unpack = [](uint32_t c, uint8_t* o) {
        o[0] = Expand5(c >> 11), o[1] = Expand6((c >> 5) & 0x3F), o[2] = Expand5(c & 0x1F), o[3] = 0xFF;
    };
    unpack(c0, colours[0]);
    unpack(c1, colours[1]);
    for (int k = 0; k < 3; ++k) {
        // The order of the packed 16-bit endpoints selects the palette, so they must be compared
        // before expansion. With c0 > c1, channel values 255 and 0 yield 170 and 85 between them;
        // otherwise a DXT1 block gets their average, 127, and a transparent black fourth entry.
        if (c0 > c1 || !three_colours) {
            colours[2][k] = uint8_t((2 * colours[0][k] + colours[1][k]) / 3);
            colours[3][k] = uint8_t((colours[0][k] + 2 * colours[1][k]) / 3);
        } else {
            colours[2][k] = uint8_t((colours[0][k] + colours[1][k]) / 2);
            colours[3][k] = 0;
        }
    }
    colours[2][3] = 0xFF;
    colours[3][3] = (c0 > c1 || !three_colours) ? 0xFF : 0;
    const uint32_t indices =
        uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    for (int i = 0; i < 16; ++i) {
        // Two bits per pixel, lowest bits first, running left to right and then down the block.
        const uint8_t* c = colours[(indices >> (2 * i)) & 3];
        for (int k = 0; k < 4; ++k) out[4 * i + k] = c[k];
    }
}

// The alpha of a DXT3 (explicit) or DXT5 (interpolated) block over `out`.
void DecodeAlphaBlock(const uint8_t* b, bool interpolated, uint8_t* out) {
    uint64_t bits = 0;
    // Loads the eight bytes little-endian, from the last down, so b[0] ends in the lowest bits.
    for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
    if (!interpolated) {
        // Multiplying by 17 repeats the four bits: 0 stays 0, 8 becomes 136 and 15 becomes 255.
        for (int i = 0; i < 16; ++i) out[4 * i + 3] = uint8_t(((bits >> (4 * i)) & 0xF) * 17);
        return;
    }
    const uint32_t a0 = b[0], a1 = b[1];
    uint32_t alphas[8] = {a0, a1};
    // The endpoint order again selects the palette: 255 and 0 give six steps between them, the
    // first 218; 0 and 255 give four, the first 51, plus fixed entries 0 and 255.
    if (a0 > a1) {
        for (uint32_t k = 1; k < 7; ++k) alphas[k + 1] = ((7 - k) * a0 + k * a1) / 7;
    } else {
        for (uint32_t k = 1; k < 5; ++k) alphas[k + 1] = ((5 - k) * a0 + k * a1) / 5;
        alphas[6] = 0, alphas[7] = 255;
    }
    // The low 16 bits are the two endpoints; sixteen 3-bit indices fill the other 48.
    for (int i = 0; i < 16; ++i) out[4 * i + 3] = uint8_t(alphas[(bits >> (16 + 3 * i)) & 7]);
}

std::shared_ptr<const tern::ui::UiImage> ReadBlocks(const TextureBlock& t) {
    const uint32_t format = t.format, width = t.width, height = t.height;
    const uint32_t block_bytes = format == kFormatDxt1 ? 8 : 16;
    // Rounded up, since a partly covered block is still stored whole: a width of 5 takes 2
    // columns.
    const uint32_t columns = (width + 3) / 4, rows = (height + 3) / 4;
    // The product is taken in 64 bits so a large size cannot wrap and pass the check.
    if (uint64_t(columns) * rows * block_bytes > uint32_t(t.data_size)) return nullptr;
    auto image = std::make_shared<tern::ui::UiImage>();
    image->width = width;
    image->height = height;
    image->rgba.resize(size_t(width) * height * 4);
    const uint8_t* p = GuestToHost(uint32_t(t.data));
    uint8_t block[64];
    for (uint32_t by = 0; by < rows; ++by) {
        for (uint32_t bx = 0; bx < columns; ++bx, p += block_bytes) {
            if (format == kFormatDxt1) {
                DecodeColourBlock(p, true, block);
            } else {
                // Alpha fills the first eight bytes and colour the last eight. Colour must be
                // decoded first, because it writes alpha 255 over the whole block, which the alpha
                // pass then replaces.
                DecodeColourBlock(p + 8, false, block);
                DecodeAlphaBlock(p, format == kFormatDxt5, block);
            }
            // Pixels of an edge block that fall outside the image are decoded but not copied.
            for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y) {
                for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x) {
                    const size_t at = (size_t(by * 4 + y) * width + bx * 4 + x) * 4;
                    for (int k = 0; k < 4; ++k) image->rgba[at + k] = block[(y * 4 + x) * 4 + k];
                }
            }
        }
    }
    return image;
}

std::shared_ptr<const tern::ui::UiImage> Read(const TextureBlock& t) {
    const uint32_t format = t.format, width = t.width, height = t.height, data = t.data;
    if (!data || !width || !height) return nullptr;
    if (format == kFormatDxt1 || format == kFormatDxt3 || format == kFormatDxt5) return ReadBlocks(t);
    const uint32_t bytes = BytesPerPixel(format);
    if (IsBlockCompressed(format) || bytes == 0) return nullptr;
    // The first level lies at the start of the data, rows without padding.
    if (uint64_t(width) * height * bytes > uint32_t(t.data_size)) return nullptr;
    auto image = std::make_shared<tern::ui::UiImage>();
    image->width = width;
    image->height = height;
    image->rgba.resize(size_t(width) * height * 4);
    const uint8_t* p = GuestToHost(data);
    for (uint32_t y = 0; y < height; ++y) {
        // A format can have a pixel size and still no conversion, as D24S8 does; the image is then
        // dropped and null returned.
        if (!ConvertRow(format, p + size_t(y) * width * bytes, width,
                        image->rgba.data() + size_t(y) * width * 4))
            return nullptr;
    }
    return image;
}

}  // namespace

std::shared_ptr<const tern::ui::UiImage> TextureImage(uint32_t texture) {
    Recorder& r = TheRecorder();
    // Held through the conversion, so the version cannot be raised between the comparison and the
    // read.
    auto lock = r.Lock();
    const LiveObject* o = r.FindObject(texture, ObjectKind::kTexture);
    std::lock_guard readings_lock(g_readings_mutex);
    if (!o) {
        g_readings.erase(texture);
        return nullptr;
    }
    Reading& reading = g_readings[texture];
    if (reading.made && reading.id == o->id && reading.version == o->version) return reading.image;
    reading = {true, o->id, o->version, Read(*GuestPtr<TextureBlock>(texture))};
    std::shared_ptr<const tern::ui::UiImage> image = reading.image;
    if (g_readings.size() > kSweepAbove) {
        // FindObject is called under the lock taken above; locking again here would deadlock. The
        // texture just read is live, so its own entry survives the sweep.
        std::erase_if(g_readings,
                      [&](const auto& entry) { return !r.FindObject(entry.first, ObjectKind::kTexture); });
    }
    return image;
}

void MarkTexturePixelsChanged(uint32_t texture) {
    Recorder& r = TheRecorder();
    auto lock = r.Lock();
    // Only the version moves; the kept image is replaced at the next TextureImage call, and
    // callers holding the old one keep it.
    if (LiveObject* o = r.FindObject(texture, ObjectKind::kTexture)) ++o->version;
}

void ForgetTextureImages() {
    // Images already handed out stay valid, since callers share ownership of them.
    std::lock_guard lock(g_readings_mutex);
    g_readings.clear();
}

}  // namespace title::pgl
