/*
 * Builds a PNG in memory without a compression library: the pixels become unfiltered RGBA rows,
 * `StoredZlib` wraps them in uncompressed blocks with a checksum, and `PutChunk` frames the result
 * with its length and CRC.
 */
#include "tools/demo_game/png_image.h"

#include <array>

namespace demo_game {

namespace {

void PutBe32(std::string& out, uint32_t value) {
    for (int i = 3; i >= 0; --i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

uint32_t Crc32(const std::string& bytes) {
    // Built once, on the first call: entry n is the CRC register after shifting byte n through
    // eight steps.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const std::string& bytes) {
    // Starting `a` at 1 makes the length of leading zeros count. The single byte 97 gives
    // 0x00620062.
    uint32_t a = 1, b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// The length covers the data alone, the CRC the type as well.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBe32(out, uint32_t(data.size()));
    const std::string typed = std::string(type) + data;
    out += typed;
    PutBe32(out, Crc32(typed));
}

// The zlib stream of `raw` in stored blocks (at most 65535 bytes each).
std::string StoredZlib(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t at = 0;
    // Runs at least once, so empty input still gets its final block.
    do {
        const size_t n = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        out.push_back(char(last ? 1 : 0));
        out.push_back(char(n & 0xFF));
        out.push_back(char(n >> 8));
        // The length's complement, low byte first like the length: 4128 gives 20 10 DF EF.
        out.push_back(char(~n & 0xFF));
        out.push_back(char((~n >> 8) & 0xFF));
        out += raw.substr(at, n);
        at += n;
    } while (at < raw.size());
    PutBe32(out, Adler32(raw));
    return out;
}

}  // namespace

std::string PngImage(uint32_t width, uint32_t height, uint32_t argb) {
    return PngPixels(width, height, std::vector<uint32_t>(size_t(width) * height, argb));
}

std::string PngPixels(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBe32(header, width);
    PutBe32(header, height);
    // The explicit 5 keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    PutChunk(out, "IHDR", header);
    std::string raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back('\0');  // no row filter
        for (uint32_t x = 0; x < width; ++x) {
            // `argb` must hold width * height entries; 0xFF3A4A6A is stored as 3A 4A 6A FF.
            const uint32_t p = argb[size_t(y) * width + x];
            const char pixel[4] = {char((p >> 16) & 0xFF), char((p >> 8) & 0xFF), char(p & 0xFF),
                                   char(p >> 24)};
            raw.append(pixel, 4);
        }
    }
    PutChunk(out, "IDAT", StoredZlib(raw));
    PutChunk(out, "IEND", "");
    return out;
}

}  // namespace demo_game
