/*
 * Writes the first level of an image file into a guest texture of the same size and format.
 * DecodeImageFileInto reads the header again, compares it with the texture block and picks a path
 * by the file's first bytes. DDS data is checked for length and then copied straight into the
 * texture with its bytes reordered, while PNG and JPEG are decoded into a buffer that is copied
 * over only when complete. libjpeg reports fatal errors by a jump, so its state is kept in one
 * structure owned by the caller of the function that is jumped into.
 */
#include "generated/default/sdk/gfx/pgl_image_decode.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "generated/default/sdk/gfx/pgl_helper.h"
#include "generated/default/sdk/gfx/pgl_types.h"
#include "generated/default/title_function.h"

namespace title::pgl::helper {

namespace {

constexpr uint32_t kDdsPixelsOffset = 128;

// A, R, G, B bytes into the texture, which is width x height A8R8G8B8.
bool DecodePng(const uint8_t* p, uint32_t size, uint32_t width, uint32_t height, uint8_t* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, p, size)) return false;
    // The output buffer was sized from the texture, so the decoder's own idea of the size must
    // agree before any pixel is written.
    if (image.width != width || image.height != height) {
        png_image_free(&image);
        return false;
    }
    // libpng converts every colour type to this layout and makes pixels without alpha opaque.
    image.format = PNG_FORMAT_ARGB;
    // A row stride of 0 means packed rows, top row first, which fills exactly width * height * 4
    // bytes. On success libpng releases its reading state itself.
    if (!png_image_finish_read(&image, nullptr, out, 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// `pub` must stay the first member: libjpeg knows only its address, and JpegFail casts that back
// to the whole structure.
struct JpegFailure {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg requires that its error handler does not return, so this jumps back to the setjmp in
// RunJpeg.
[[noreturn]] void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}
// Replaces the default handler, which prints to stderr.
void JpegSilent(j_common_ptr) {}

// Lives in DecodeJpeg's frame, outside the function the jump returns to, so the row buffer is
// destroyed in the normal way after a failure.
struct JpegRead {
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    std::vector<uint8_t> row;
};

// No object with a destructor lives between the jump and its target.
bool RunJpeg(JpegRead* d, const uint8_t* p, uint32_t size, uint32_t width, uint32_t height, uint8_t* out) {
    // Returns 0 when first called and 1 when JpegFail jumps here. It has to come before the
    // libjpeg calls below, which may fail.
    if (setjmp(d->failure.jump)) return false;
    jpeg_mem_src(&d->info, const_cast<uint8_t*>(p), size);
    if (jpeg_read_header(&d->info, TRUE) != JPEG_HEADER_OK) return false;
    // Must stand between reading the header, which sets a default, and starting decompression,
    // which fixes the output. Greyscale files come out as three channels too.
    d->info.out_color_space = JCS_RGB;
    if (!jpeg_start_decompress(&d->info)) return false;
    // Both the row buffer and the output are sized from width and height, so nothing is read until
    // these agree.
    if (d->info.output_width != width || d->info.output_height != height || d->info.output_components != 3)
        return false;
    while (d->info.output_scanline < height) {
        JSAMPROW row = d->row.data();
        // Taken before the read, which advances output_scanline.
        const uint32_t y = d->info.output_scanline;
        if (jpeg_read_scanlines(&d->info, &row, 1) != 1) return false;
        uint8_t* o = out + size_t(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            o[4 * x] = 0xFF;
            std::memcpy(o + 4 * x + 1, row + 3 * x, 3);
        }
    }
    jpeg_finish_decompress(&d->info);
    return true;
}

bool DecodeJpeg(const uint8_t* p, uint32_t size, uint32_t width, uint32_t height, uint8_t* out) {
    JpegRead d;
    d.row.resize(size_t(width) * 3 + 16);
    // jpeg_std_error fills in every handler, so the two replacements have to be set after it.
    d.info.err = jpeg_std_error(&d.failure.pub);
    d.failure.pub.error_exit = JpegFail;
    d.failure.pub.output_message = JpegSilent;
    jpeg_create_decompress(&d.info);
    const bool done = RunJpeg(&d, p, size, width, height, out);
    // Reached after success and after a jump alike; it frees what libjpeg allocated.
    jpeg_destroy_decompress(&d.info);
    return done;
}

// A 24-bit file's pixels (three bytes each, in the order its channel masks
// give) as opaque A, R, G, B; false for masks other than the two byte orders.
bool CopyDds24(const uint8_t* p, uint32_t size, uint32_t pixels, uint8_t* out) {
    // Divides the space rather than multiplying the pixel count, which could overflow 32 bits.
    if ((size - kDdsPixelsOffset) / 3 < pixels) return false;
    const uint32_t red = LoadLE<uint32_t>(p + 92), green = LoadLE<uint32_t>(p + 96),
                   blue = LoadLE<uint32_t>(p + 100);
    if (green != 0x00FF00u ||
        !((red == 0xFF0000u && blue == 0x0000FFu) || (red == 0x0000FFu && blue == 0xFF0000u)))
        return false;
    // Position of red within the three bytes: mask 0xFF0000 is the third byte of a little-endian
    // pixel. File bytes 10 20 30 then become FF 30 20 10.
    const uint32_t r = red == 0xFF0000u ? 2 : 0, b = 2 - r;
    const uint8_t* in = p + kDdsPixelsOffset;
    for (uint32_t i = 0; i < pixels; ++i, in += 3, out += 4)
        out[0] = 0xFF, out[1] = in[r], out[2] = in[1], out[3] = in[b];
    return true;
}

// The file's first level as the library lays it out: 32-bit pixels as A, R,
// G, B, 16-bit ones big-endian, the rest as they are.
bool CopyDds(const uint8_t* p, uint32_t size, uint32_t format, uint32_t level_bytes, uint8_t* out) {
    const uint8_t* in = p + kDdsPixelsOffset;
    const uint32_t bytes = BytesPerPixel(format);
    // 24-bit and 32-bit files share one texture format, so only the file's bit count tells them
    // apart. `level_bytes` measures the texture at 4 bytes a pixel, hence the division for the
    // pixel count.
    if (!IsBlockCompressed(format) && bytes == 4 && LoadLE<uint32_t>(p + 88) == 24)
        return CopyDds24(p, size, level_bytes / 4, out);
    if (size - kDdsPixelsOffset < level_bytes) return false;
    if (!IsBlockCompressed(format) && bytes == 4) {
        if (LoadLE<uint32_t>(p + 88) != 32) return false;
        // Reverses each little-endian pixel: B, G, R, A bytes 11 22 33 44 become 44 33 22 11.
        for (uint32_t i = 0; i + 4 <= level_bytes; i += 4)
            out[i] = in[i + 3], out[i + 1] = in[i + 2], out[i + 2] = in[i + 1], out[i + 3] = in[i];
        return true;
    }
    if (!IsBlockCompressed(format) && bytes == 2) {
        for (uint32_t i = 0; i + 2 <= level_bytes; i += 2) out[i] = in[i + 1], out[i + 1] = in[i];
        return true;
    }
    std::memcpy(out, in, level_bytes);
    return true;
}

}  // namespace

bool DecodeImageFileInto(uint32_t data, uint32_t size, uint32_t texture) {
    ImageFileInfo info;
    if (!texture || !ReadImageFileInfo(data, size, info)) return false;
    GuestPtr<TextureBlock> t(texture);
    const uint32_t width = t->width, height = t->height, format = t->format;
    if (width != info.width || height != info.height || format != info.format || !t->data) return false;
    const uint8_t* p = GuestToHost(data);
    uint8_t* out = GuestToHost(uint32_t(t->data));
    if (std::memcmp(p, "DDS ", 4) == 0) {
        const uint64_t level_bytes =
            IsBlockCompressed(format)
                ? uint64_t((width + 3) / 4) * ((height + 3) / 4) * (format == kFormatDxt1 ? 8 : 16)
                : uint64_t(width) * height * BytesPerPixel(format);
        // The level fits in a 32-bit data size from here on, so the narrowing below loses nothing.
        if (level_bytes > uint32_t(t->data_size)) return false;
        return CopyDds(p, size, format, uint32_t(level_bytes), out);
    }
    if (format != kFormatA8R8G8B8 || uint64_t(width) * height * 4 > uint32_t(t->data_size)) return false;
    // Decoded aside first: a file that fails half-way leaves the texture alone.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    // The header check has already limited the file to PNG or JPEG, and a JPEG starts with 0xFF.
    const bool decoded = p[0] == 0x89 ? DecodePng(p, size, width, height, pixels.data())
                                      : DecodeJpeg(p, size, width, height, pixels.data());
    if (decoded) std::memcpy(out, pixels.data(), pixels.size());
    return decoded;
}

}  // namespace title::pgl::helper
