/*
 * Decodes PNG and JPEG data into rows of alpha, red, green, blue bytes in guest memory, or points
 * at the pixels inside a DDS file, and has the graphics layer make a texture of the result.
 * LoadImageResource picks the decoder by name, names a refused file with the reason the decoder
 * left in a thread-local text, and afterwards lets go of the pixels unless the image's flags keep
 * them. The image records which allocator its pixels came from, so they must be freed through
 * FreePixels. Library errors leave by long jump, and decoding state therefore lives in structs
 * owned by the calling function.
 */
#include "generated/default/core/image_resource.h"

#include <fmt/format.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/resource_data.h"
#include "generated/default/core/title_heap.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/title_data.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/logging/logging.h"
#include "runtime/memory/guest_text.h"

namespace title {
namespace {

using namespace resource_data;

constexpr uint64_t kLargestPixelBuffer = 0xFFFFFFFFu;

// The heap flag picks the allocator that the block goes back to, so it must still be the one
// AllocPixels stored. Clearing all three fields makes a second call do nothing; width, height and
// pitch are kept.
void FreePixels(Guest& g, GuestPtr<RenderTarget> image) {
    if (image->pixel_data) {
        if (image->pixels_in_heap) {
            FreeToTitleHeap(g, image->pixel_data);
        } else {
            FreeTracked(g, image->pixel_data);
        }
    }
    image->pixel_data = 0u;
    image->pixel_data_size = 0u;
    image->pixels_in_heap = 0u;
}

// The pixel buffer of a decoded image, or 0; its size must fit a 32-bit word.
uint32_t AllocPixels(Guest& g, GuestPtr<RenderTarget> image, uint64_t width, uint64_t height, uint32_t heap,
                     bool from_top) {
    const uint64_t pitch = ImageRowPitch(width);
    // The test comes before the fields are written, so a refusal here leaves the image as it was.
    if (pitch * height > kLargestPixelBuffer) {
        AssertMsgValue(g, 0, kImageTooLargeMessage, uint32_t(width), uint32_t(height));
        return 0;
    }
    image->width = uint32_t(width);
    image->height = uint32_t(height);
    image->row_pitch = uint32_t(pitch);
    const uint32_t bytes = uint32_t(pitch * height);
    image->pixels_in_heap = heap != 0 ? 1u : 0u;
    image->pixel_data_size = bytes;
    const uint32_t buffer =
        heap ? AllocFromTitleHeap(g, GuestPtr<TitleHeap>(heap), bytes, from_top) : AllocTracked(g, bytes);
    image->pixel_data = buffer;
    if (!buffer) {
        // Without a buffer the size and the heap flag go back to zero, as FreePixels would leave
        // them.
        image->pixel_data_size = 0u;
        image->pixels_in_heap = 0u;
    }
    return buffer;
}

// ---- PNG ----

struct PngMemoryReader {
    // The data is borrowed from the caller. `offset` stays at or below `size`, so their difference
    // cannot wrap.
    const uint8_t* data;
    uint32_t size;
    uint32_t offset;
};

// The read callback: never past the end of the data.
void ReadPngFromMemory(png_structp png, png_bytep destination, png_size_t length) {
    auto* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    // Comparing with what is left avoids a sum that could overflow. png_error does not return, so
    // the copy below runs only when the bytes are there.
    if (length > reader->size - reader->offset) png_error(png, "PNG data ends early");
    std::memcpy(destination, reader->data + reader->offset, length);
    reader->offset += uint32_t(length);
}

// The jump lands at the setjmp in ReadPngImage and is valid only while that function runs, so
// library calls that may raise an error belong inside it.
[[noreturn]] void PngErrorExit(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Lives in LoadPngImage's frame, so the handles are still there to destroy after an error jump.
// The library keeps a pointer to `reader`, so the struct must stay in place during the read.
struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngMemoryReader reader{};
};

// The library call that may fail; any error comes back here through the jump.
bool ReadPngImage(PngDecode* d) {
    if (setjmp(png_jmpbuf(d->png))) return false;
    png_set_read_fn(d->png, &d->reader, ReadPngFromMemory);
    // No transform is asked for: palette, greyscale and 16-bit pictures arrive in their own
    // layout, and the caller checks channels and depth itself.
    png_read_png(d->png, d->info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

// Whether every chunk up to the end chunk lies inside the data. The library
// allocates (and clears) a text chunk's declared length before it reads the
// chunk, and takes a length over its limit only as a warning: a damaged length
// would become a buffer of up to 2 GiB.
bool PngChunksFitData(const uint8_t* p, uint32_t size) {
    uint64_t at = 8;  // past the signature
    while (at + 8 <= size) {
        const uint64_t length = LoadBE<uint32_t>(p + at);
        // A chunk is 12 bytes besides its data: length, type and checksum, 4 each. In a file of
        // 100 bytes the first chunk starts at 8 with 92 left, so a length of 80 passes and 81 is
        // refused. The sums are 64-bit, so a length near the 32-bit limit does not wrap.
        if (length + 12 > size - at) return false;  // data and checksum must fit
        if (std::memcmp(p + at + 4, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return true;  // a file cut between chunks is left to the library to refuse
}

// Width and height from the header chunk, when the data has one.
bool PeekPngSize(const uint8_t* p, uint32_t size, uint64_t* width, uint64_t* height) {
    // The 24 bytes are the signature (8), the chunk's length and type (4 each), then width at 16
    // and height at 20.
    if (size < 24 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
    *width = LoadBE<uint32_t>(p + 16);
    *height = LoadBE<uint32_t>(p + 20);
    return true;
}

// ---- JPEG ----

struct JpegError {
    // `pub` must stay the first member: the library knows only its address, and JpegErrorExit
    // casts that back to the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// The same layout rule holds here: FillJpegSource casts the library's source pointer back to reach
// the guest for its report.
struct JpegSource {
    jpeg_source_mgr pub;
    Guest* g;
};

// The library expects this handler not to return. StartJpeg and ReadJpegRows each set the jump
// point anew, since one set by a function that has returned may not be jumped to.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void JpegQuiet(j_common_ptr) {}

void InitJpegSource(j_decompress_ptr) {}
void TermJpegSource(j_decompress_ptr) {}

// The whole file is in the buffer from the start: asking for more means it ended early.
boolean FillJpegSource(j_decompress_ptr cinfo) {
    AssertMsgValue(*reinterpret_cast<JpegSource*>(cinfo->src)->g, 0, kJpegDataEndedMessage);
    // FALSE makes the library suspend instead of failing: the header call gives no JPEG_HEADER_OK,
    // the start call gives false and the row call gives 0 rows. StartJpeg and ReadJpegRows take
    // each of these as failure.
    return FALSE;
}

void SkipJpegSource(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    // Skipping past the end leaves nothing, and the next read asks for more.
    const size_t skip = size_t(count) < src->bytes_in_buffer ? size_t(count) : src->bytes_in_buffer;
    src->next_input_byte += skip;
    src->bytes_in_buffer -= skip;
}

// `row` is a scratch line as the library writes it, `pixels` the finished picture. `rows_done`
// counts the rows already converted and is also the index of the next one.
struct JpegDecode {
    jpeg_decompress_struct cinfo;
    JpegError error;
    JpegSource source;
    uint8_t* pixels;
    uint32_t pitch;
    uint8_t* row;
    uint32_t rows_done;
};

bool StartJpeg(JpegDecode* d) {
    if (setjmp(d->error.jump)) return false;
    if (jpeg_read_header(&d->cinfo, TRUE) != JPEG_HEADER_OK) return false;
    // These settings must be made between reading the header, which fills in defaults, and
    // starting the decompression, which acts on them. With quantizing off, samples are colour
    // values and not palette indices.
    d->cinfo.out_color_space = JCS_RGB;
    d->cinfo.dct_method = JDCT_ISLOW;
    d->cinfo.do_fancy_upsampling = FALSE;
    d->cinfo.quantize_colors = FALSE;
    d->cinfo.two_pass_quantize = FALSE;
    return jpeg_start_decompress(&d->cinfo) != 0;
}

bool ReadJpegRows(JpegDecode* d) {
    if (setjmp(d->error.jump)) return false;
    const uint32_t width = d->cinfo.output_width;
    const int components = d->cinfo.output_components;
    while (d->rows_done < d->cinfo.output_height) {
        JSAMPROW row = d->row;
        // One row is asked for at a time, so any answer but 1 means the data ran out.
        if (jpeg_read_scanlines(&d->cinfo, &row, 1) != 1) return false;
        uint8_t* out = d->pixels + size_t(d->rows_done) * d->pitch;
        if (components == 1) {
            for (uint32_t x = 0; x < width; ++x) {
                // The first byte of each pixel is alpha, fully opaque as a JPEG carries none. A
                // grey value is repeated in red, green and blue.
                out[4 * x] = 0xFF;
                out[4 * x + 1] = out[4 * x + 2] = out[4 * x + 3] = d->row[x];
            }
        } else if (components == 3) {
            for (uint32_t x = 0; x < width; ++x) {
                out[4 * x] = 0xFF;
                std::memcpy(out + 4 * x + 1, d->row + 3 * x, 3);
            }
        }
        ++d->rows_done;
    }
    return true;
}

// The bytes a DDS header says its pixels take after it (every level), or 0
// when its layout is not one the texture layer reads.
uint64_t DdsPixelBytes(const uint8_t* h) {
    const uint32_t height = LoadLE<uint32_t>(h + 12), width = LoadLE<uint32_t>(h + 16);
    // A level count of 0 is read as 1. 32 levels are enough to bring any 32-bit size down to 1,
    // and the cap keeps the shifts and the loop bounded.
    const uint32_t levels = std::clamp<uint32_t>(LoadLE<uint32_t>(h + 28), 1, 32);
    const uint32_t format_flags = LoadLE<uint32_t>(h + 80), bits = LoadLE<uint32_t>(h + 88);
    const char* fourcc = reinterpret_cast<const char*>(h + 84);
    uint32_t block = 0;
    if (format_flags & 4) {
        // `block` is the byte count of one compressed 4x4 block. It stays 0 for uncompressed
        // pixels, which picks the other formula below.
        if (std::memcmp(fourcc, "DXT1", 4) == 0) block = 8;
        if (std::memcmp(fourcc, "DXT3", 4) == 0 || std::memcmp(fourcc, "DXT5", 4) == 0) block = 16;
        if (block == 0) return 0;
    } else if (bits == 0 || bits % 8 != 0) {
        return 0;
    }
    uint64_t total = 0;
    for (uint32_t level = 0; level < levels; ++level) {
        const uint64_t w = std::max<uint64_t>(1, uint64_t(width) >> level);
        const uint64_t v = std::max<uint64_t>(1, uint64_t(height) >> level);
        // Each factor fits in 33 bits; a header's sizes may be anything, so the sum saturates.
        uint64_t bytes = 0;
        // Sizes round up to whole blocks. An 8x8 DXT1 picture with 4 levels takes 4, 1, 1 and 1
        // blocks of 8 bytes, 56 in all.
        const bool over = block ? __builtin_mul_overflow((w + 3) / 4 * ((v + 3) / 4), uint64_t(block), &bytes)
                                : __builtin_mul_overflow(w * v, uint64_t(bits / 8), &bytes);
        if (over || __builtin_add_overflow(total, bytes, &total)) return UINT64_MAX;
    }
    return total;
}

// Matches the text anywhere in the name, not only at its end, and minds upper and lower case. A
// null name matches nothing.
bool ContainsText(GuestPtr<char> name, uint32_t text) {
    return name && std::strstr(name.get(), tern::memory::ReadGuestString(text, 64).c_str()) != nullptr;
}

}  // namespace

// Why the last decode on this thread refused a picture, when more can be said
// than that it is damaged or cut short.
static thread_local std::string t_image_refusal;

bool LoadPngImage(Guest& g, GuestPtr<RenderTarget> image, uint32_t data, uint32_t size, uint32_t heap) {
    const uint8_t* bytes = GuestToHost(data);
    uint64_t width = 0, height = 0;
    // The size is looked at before the library runs, so an oversized picture is refused before its
    // rows are allocated.
    if (PeekPngSize(bytes, size, &width, &height) && ImageRowPitch(width) * height > kLargestPixelBuffer) {
        AssertMsgValue(g, 0, kImageTooLargeMessage, uint32_t(width), uint32_t(height));
        t_image_refusal =
            fmt::format("its header gives {}x{} pixels, more than a picture may hold", width, height);
        return false;
    }
    if (!PngChunksFitData(bytes, size)) {
        AssertMsgValue(g, 0, kImageCorruptMessage, image.address() + offsetof(RenderTarget, name));
        t_image_refusal = "a chunk runs past the file's end (cut short?)";
        return false;
    }
    PngDecode d;
    d.reader = {bytes, size, 0};
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorExit, PngWarning);
    if (!d.png) return false;
    d.info = png_create_info_struct(d.png);
    // ReadPngImage is called only with both handles made; a missing info struct takes the same
    // failure path as bad data.
    bool ok = d.info != nullptr && ReadPngImage(&d);
    if (!ok) AssertMsgValue(g, 0, kImageCorruptMessage, image.address() + offsetof(RenderTarget, name));
    if (ok) {
        width = png_get_image_width(d.png, d.info);
        height = png_get_image_height(d.png, d.info);
        image->width = uint32_t(width);
        image->height = uint32_t(height);
        image->row_pitch = uint32_t(ImageRowPitch(width));
        const int channels = png_get_channels(d.png, d.info);
        const int depth = png_get_bit_depth(d.png, d.info);
        const bool rgb = channels == 3 && depth == 8;
        const bool rgba = channels == 4 && depth == 8;
        // A layout other than 8-bit RGB or RGBA is marked unsupported but still returns true, with
        // no pixels allocated.
        if (!rgb && !rgba) {
            AssertMsg(g, channels != 1, kPngLayoutMessage, int32_t(channels));
            image->image_type = kImageUnsupported;
        } else if (uint32_t buffer = AllocPixels(g, image, width, height, heap, true)) {
            // The rows belong to the library and go with the read struct, so they are copied out
            // before it is destroyed.
            png_bytepp rows = png_get_rows(d.png, d.info);
            uint8_t* pixels = GuestToHost(buffer);
            const uint32_t pitch = image->row_pitch;
            for (uint32_t y = 0; y < height; ++y) {
                const uint8_t* src = rows[y];
                uint8_t* out = pixels + size_t(y) * pitch;
                for (uint32_t x = 0; x < width; ++x) {
                    if (rgb) {
                        out[4 * x] = 0xFF;
                        std::memcpy(out + 4 * x + 1, src + 3 * x, 3);
                    } else {
                        // Alpha moves from last to first: 10, 20, 30, 128 in the file becomes 128,
                        // 10, 20, 30.
                        out[4 * x] = src[4 * x + 3];
                        std::memcpy(out + 4 * x + 1, src + 4 * x, 3);
                    }
                }
            }
            image->image_type = kImageArgb32;
        } else {
            ok = false;
        }
    }
    png_set_read_fn(d.png, nullptr, nullptr);
    // Success and failure both pass here. The info handle is handed over only if it was made.
    png_destroy_read_struct(&d.png, d.info ? &d.info : nullptr, nullptr);
    return ok;
}

bool LoadJpegImage(Guest& g, GuestPtr<RenderTarget> image, uint32_t data, uint32_t size, uint32_t heap) {
    // Zeroing the struct starts `rows_done` at 0.
    JpegDecode d{};
    d.cinfo.err = jpeg_std_error(&d.error.pub);
    d.error.pub.error_exit = JpegErrorExit;
    d.error.pub.output_message = JpegQuiet;
    jpeg_create_decompress(&d.cinfo);
    d.source.g = &g;
    d.source.pub.next_input_byte = GuestToHost(data);
    d.source.pub.bytes_in_buffer = size;
    d.source.pub.init_source = InitJpegSource;
    d.source.pub.term_source = TermJpegSource;
    d.source.pub.fill_input_buffer = FillJpegSource;
    d.source.pub.skip_input_data = SkipJpegSource;
    d.source.pub.resync_to_restart = jpeg_resync_to_restart;
    // Set after jpeg_create_decompress, which clears everything in the struct except the error
    // manager and the client pointer.
    d.cinfo.src = &d.source.pub;

    bool ok = StartJpeg(&d);
    // The library makes no RGB of CMYK: the header says what the picture is.
    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    if (!ok && cmyk) t_image_refusal = "a CMYK JPEG, where only greyscale and RGB JPEGs are read";
    uint32_t row = 0;
    if (ok) {
        const int components = d.cinfo.output_components;
        AssertMsg(g, components == 1 || components == 3, kJpegComponentsMessage, int32_t(components));
        // Read as one or three, four components (CMYK) would fill the picture with noise.
        if (components != 1 && components != 3) {
            t_image_refusal = cmyk ? "a CMYK JPEG, where only greyscale and RGB JPEGs are read"
                                   : "a JPEG of other colour components than greyscale or RGB";
            ok = false;
        }
    }
    if (ok) {
        const int components = d.cinfo.output_components;
        const uint32_t buffer =
            AllocPixels(g, image, d.cinfo.output_width, d.cinfo.output_height, heap, false);
        image->image_type = kImageArgb32;
        // One row of samples: 640 pixels of 3 components need 1920 bytes. It is not allocated when
        // the pixel buffer failed, and either failure ends in the clean-up below.
        row = buffer ? AllocTracked(g, uint32_t(components) * d.cinfo.output_width) : 0;
        ok = row != 0;
        if (ok) {
            d.pixels = GuestToHost(buffer);
            d.pitch = image->row_pitch;
            d.row = GuestToHost(row);
            ok = ReadJpegRows(&d);
        }
    }
    if (!ok) {
        AssertMsgValue(g, 0, kImageCorruptMessage, image.address() + offsetof(RenderTarget, name));
        // Rows may already have been written when the data ends, so a partly filled picture is
        // dropped. With no buffer allocated this only clears the fields.
        FreePixels(g, image);
    }
    if (row) FreeTracked(g, row);
    jpeg_destroy_decompress(&d.cinfo);
    return ok;
}

// Makes a copy of the header that the guest can read as big-endian words. `copy` must have room
// for kDdsHeaderSize bytes. The listed offsets are swapped; the other bytes stay as in the file.
// LoadImageResource later reads the level count at offset 28 from this copy.
void ReadDdsHeader(Guest& g, uint32_t copy, uint32_t data) {
    static constexpr uint32_t kConverted[] = {0,  4,  8,  12, 16,  20,  24,  28,  76, 80,
                                              84, 88, 92, 96, 100, 104, 108, 112, 116};
    uint8_t* out = GuestToHost(copy);
    std::memcpy(out, GuestToHost(data), kDdsHeaderSize);
    for (uint32_t offset : kConverted) StoreBE<uint32_t>(out + offset, LoadLE<uint32_t>(out + offset));
    // The magic is compared in the file's data, because offset 0 of the copy has been swapped by
    // now.
    AssertMsg(g, std::memcmp(GuestToHost(data), "DDS ", 4) == 0, kDdsMagicMessage);
}

bool LoadDdsImage(Guest& g, GuestPtr<RenderTarget> image, uint32_t data, uint32_t size) {
    // A file shorter than its header has nothing to read the header from.
    if (size < kDdsHeaderSize) {
        AssertMsgValue(g, 0, kDdsTooShortMessage);
        return false;
    }
    const uint32_t header = AllocTracked(g, kDdsHeaderSize);
    if (header) ReadDdsHeader(g, header, data);
    image->dds_header = header;
    const uint8_t* h = GuestToHost(data);
    image->height = LoadLE<uint32_t>(h + 12);
    image->width = LoadLE<uint32_t>(h + 16);
    image->row_pitch = 0u;
    image->image_type = kImageDds;
    image->pixel_data_size = size - kDdsHeaderSize;
    // Points into the caller's file data, with no copy made. The image does not own these bytes,
    // so they must never reach FreePixels; LoadImageResource clears the field first.
    image->pixel_data = data + kDdsHeaderSize;
    return true;
}

// Returns 1 when a texture was made and 0 otherwise. A name with none of the three suffixes skips
// decoding and goes straight to texture creation.
uint32_t LoadImageResource(Guest& g, GuestPtr<RenderTarget> image, GuestPtr<char> name, uint32_t data,
                           uint32_t size, uint32_t heap) {
    AssertMsg(g, image->texture == 0u, kTextureNotReleasedMessage);
    FreePixels(g, image);
    bool decoded = true;
    // A reason left by an earlier picture on this thread must not be given for this one.
    t_image_refusal.clear();
    if (ContainsText(name, kPngSuffix)) {
        // Under a PNG name the first four bytes decide: without the signature the data is tried as
        // a JPEG. The size test comes before those bytes are read.
        const bool png =
            data != 0 && size >= 4 && LoadBE<uint32_t>(GuestToHost(data)) == Load32(kPngSignature);
        decoded = png ? LoadPngImage(g, image, data, size, heap) : LoadJpegImage(g, image, data, size, heap);
    } else if (ContainsText(name, kJpegSuffix)) {
        decoded = LoadJpegImage(g, image, data, size, heap);
    } else if (ContainsText(name, kDdsSuffix)) {
        decoded = LoadDdsImage(g, image, data, size);
        // A header that asks for more pixels than the file holds: the texture
        // is not made of it, and the line says why.
        const uint64_t needed = decoded ? DdsPixelBytes(GuestToHost(data)) : 0;
        // After a failed decode `needed` is 0, so the test cannot hold, even when `size` is below
        // the header size and the subtraction wraps.
        if (needed > uint64_t(size) - kDdsHeaderSize)
            tern::NameDamagedFile(
                "title", name ? name.get() : "",
                needed == UINT64_MAX
                    ? fmt::format("its header gives {}x{} pixels, more than any file holds; it is not shown",
                                  uint32_t(image->width), uint32_t(image->height))
                    : fmt::format(
                          "its header gives {}x{} pixels, which need {} bytes: past the file's end ({} "
                          "bytes); it is not shown",
                          uint32_t(image->width), uint32_t(image->height), needed + kDdsHeaderSize, size));
    }
    // Data the decoder refused is not handed on to the texture either.
    if (!decoded) {
        tern::NameDamagedFile(
            "title", name ? name.get() : "",
            fmt::format("the picture is refused ({} bytes, {}); it is not shown", size,
                        t_image_refusal.empty() ? "damaged or cut short" : t_image_refusal));
        return 0;
    }
    // Read from the swapped header copy; an image without one passes 0.
    const uint32_t mips = image->dds_header ? Load32(image->dds_header + 28) : 0;
    image->texture = GfxCreateTextureFromImage(g, image, data, size, mips);
    if (image->texture == 0u)
        tern::NameDamagedFile(
            "title", name ? name.get() : "",
            fmt::format("no texture could be made of the picture ({} bytes, {}x{}); it is not "
                        "shown",
                        size, uint32_t(image->width), uint32_t(image->height)));
    // The pixels are the caller's file data, so they are forgotten here before FreePixels could
    // hand them to an allocator.
    if (image->image_type == kImageDds) {
        image->pixel_data = 0u;
        image->pixel_data_size = 0u;
    }
    // Flag bit 2 keeps the decoded pixels in guest memory after the texture is made.
    if ((uint32_t(image->flags) & 2) == 0) FreePixels(g, image);
    return image->texture != 0u ? 1 : 0;
}
TITLE_FUNCTION_SYNTHETIC(LoadImageResource);

// The answers outlast the pixels, because FreePixels leaves type, width and height alone.
void GetImageInfo(Guest&, GuestPtr<RenderTarget> image, GuestPtr<be<uint32_t>> type,
                  GuestPtr<be<uint32_t>> width, GuestPtr<be<uint32_t>> height) {
    *type = uint32_t(image->image_type);
    *width = uint32_t(image->width);
    *height = uint32_t(image->height);
}
TITLE_FUNCTION_SYNTHETIC(GetImageInfo);

// The texture field is zeroed after the release, which is what LoadImageResource checks for before
// it loads again. The DDS header copy stays until DestroyRenderTarget.
void UnloadImage(Guest& g, GuestPtr<RenderTarget> image) {
    AssertMsg(g, GfxIsTextureIdle(g, image), kTextureStillBoundMessage);
    GfxReleaseTexture(g, image->texture);
    FreePixels(g, image);
    image->texture = 0u;
}
TITLE_FUNCTION_SYNTHETIC(UnloadImage);

// Works like a destructor: the object takes this class's vtable while its parts are released and
// the base one at the end. The object's own memory is not freed here. Each field is zeroed once
// its resource is gone.
void DestroyRenderTarget(Guest& g, GuestPtr<RenderTarget> image) {
    image->vtable = kRenderTargetVtable;
    GfxReleaseTexture(g, image->texture);
    image->texture = 0u;
    // A render target's colour and depth surfaces go with it (an image
    // resource has none); the release is the same platform call.
    GfxReleaseTexture(g, image->colourSurface);
    GfxReleaseTexture(g, image->depthSurface);
    image->colourSurface = 0u;
    image->depthSurface = 0u;
    FreePixels(g, image);
    if (image->dds_header) FreeTracked(g, image->dds_header);
    image->dds_header = 0u;
    image->vtable = kResourceObjectVtable;
}
TITLE_FUNCTION(0x8215b268, DestroyRenderTarget);

namespace {
// The vtable's slots are 4 bytes apart: unload at 0, delete at 4, load at 8. Guest code that calls
// through the table depends on this order.
const TitleDatum kRenderTargetClass[] = {
    DatumU32("RenderTarget vtable: unload", kRenderTargetVtable, GuestAddressOf<&UnloadImage>(),
             DataOrigin::Chosen),
    DatumU32("RenderTarget vtable: delete", kRenderTargetVtable + 4, gfx_data::kDeleteRenderTargetObject,
             DataOrigin::Given),
    DatumU32("RenderTarget vtable: load", kRenderTargetVtable + 8, GuestAddressOf<&LoadImageResource>(),
             DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kRenderTargetClass);
}  // namespace

}  // namespace title
