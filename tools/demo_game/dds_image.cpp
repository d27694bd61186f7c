/*
 * Builds a DDS file in memory: the magic, the header field by field, then the pixels. The
 * one-colour form fills a vector and hands it to the general one.
 */
#include "tools/demo_game/dds_image.h"

namespace demo_game {

namespace {

// Lowest byte first whatever the host's byte order: 0x00FF0000 goes out as 00 00 FF 00.
void PutLe32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
// Caps, height, width, pitch and pixel format are given.
constexpr uint32_t kHeaderFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000;
constexpr uint32_t kRgbWithAlpha = 0x40 | 0x1;
constexpr uint32_t kTextureCaps = 0x1000;

}  // namespace

std::string DdsImage(uint32_t width, uint32_t height, uint32_t argb) {
    return DdsPixels(width, height, std::vector<uint32_t>(size_t(width) * height, argb));
}

std::string DdsPixels(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    std::string out = "DDS ";
    // The writes from here to the pixels must add up to these 124 bytes: 28 up to the mipmap
    // count, 44 reserved, 32 of pixel format, 20 from the caps on.
    PutLe32(out, kHeaderSize);
    PutLe32(out, kHeaderFlags);
    PutLe32(out, height);
    PutLe32(out, width);
    PutLe32(out, width * 4);  // pitch
    PutLe32(out, 0);          // depth
    PutLe32(out, 0);          // one level: no mipmap count
    for (int i = 0; i < 11; ++i) PutLe32(out, 0);
    PutLe32(out, kPixelFormatSize);
    PutLe32(out, kRgbWithAlpha);
    PutLe32(out, 0);  // no four-character code
    PutLe32(out, 32);
    PutLe32(out, 0x00FF0000);
    PutLe32(out, 0x0000FF00);
    PutLe32(out, 0x000000FF);
    PutLe32(out, 0xFF000000);
    PutLe32(out, kTextureCaps);
    for (int i = 0; i < 4; ++i) PutLe32(out, 0);
    // A short `argb` is padded with 0 and a long one cut, so its length never changes the file's
    // size.
    for (uint32_t i = 0; i < width * height; ++i) PutLe32(out, i < argb.size() ? argb[i] : 0);
    return out;
}

}  // namespace demo_game
