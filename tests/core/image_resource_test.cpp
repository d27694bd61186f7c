/*
 * Loads PNG, JPEG and DDS bytes into image objects and checks the size, the kept pixels, the
 * platform texture and what happens when a picture is refused. Most tests go through one helper
 * that builds an object, loads it, copies out what the tests compare and destroys it again; tests
 * that look at the object itself do these steps by hand. ImageMagick and djpeg, run as commands,
 * make the pictures and the reference pixels. Failures are judged by the load's result, the
 * reports, the log and the number of live textures.
 */
#include "generated/default/core/image_resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "generated/default/core/alloc.h"
#include "generated/default/core/resource.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "runtime/logging/logging_spdlog.h"
#include "tests/core/resource_fixture.h"
#include "tests/support/log_capture.h"
#include "tools/demo_game/dds_image.h"
#include "tools/demo_game/png_image.h"

namespace {

using namespace title;

// Platform textures alive in this test's guest world.
int32_t LiveTextures() { return int32_t(pgl::TheRecorder().LiveObjects(pgl::ObjectKind::kTexture)); }

// A copy of the image's fields, taken before the image is destroyed. The texture and the pointers
// are only good for comparing with zero, because what they referred to is gone by then.
struct Loaded {
    uint32_t result = 0;
    uint32_t type = 0, width = 0, height = 0, pitch = 0;
    uint32_t texture = 0;
    std::string pixels;  // the kept pixel buffer, pitch × height bytes
    uint32_t pixel_pointer = 0;
    uint32_t dds_header = 0;
};

class ImageLoading : public test::ResourceFixture {
  protected:
    // A fresh image object as resource creation builds it.
    GuestPtr<RenderTarget> NewImage(const std::string& name, uint32_t flags) {
        GuestPtr<RenderTarget> image(AllocTracked(guest(), sizeof(RenderTarget)));
        // With the object zeroed, a field that the loader leaves alone reads as 0, which many
        // checks rely on. It also terminates the name, since strncpy copies at most 255
        // characters.
        std::memset(image.get(), 0, sizeof(RenderTarget));
        image->vtable = kRenderTargetVtable;
        std::strncpy(image->name, name.c_str(), 255);
        image->flags = flags;
        return image;
    }

    // Loads from memory under the given name, whose suffix and contents decide the format
    // together. The image is destroyed before returning, so a caller can compare texture counts
    // before and after.
    Loaded LoadBytes(const std::string& name, const std::string& bytes, uint32_t flags = kKeepPixelData) {
        GuestPtr<RenderTarget> image = NewImage(name, flags);
        uint32_t data = GuestBytes(bytes);
        Loaded l;
        // The name lies 12 bytes into the object, so the loader is handed the image's own copy of
        // it. The current heap is offered for the pixels.
        l.result = LoadImageResource(guest(), image, GuestPtr<char>(image.address() + 12), data,
                                     uint32_t(bytes.size()), CurrentHeap());
        l.type = image->image_type;
        l.width = image->width;
        l.height = image->height;
        l.pitch = image->row_pitch;
        l.texture = image->texture;
        l.pixel_pointer = image->pixel_data;
        l.dds_header = image->dds_header;
        // The pixels must be copied before the image is destroyed below. Other types are left out
        // because they have no ARGB rows to read.
        if (image->pixel_data && l.type == kImageArgb32) {
            l.pixels.assign(reinterpret_cast<const char*>(GuestToHost(image->pixel_data)),
                            size_t(l.pitch) * l.height);
            EXPECT_EQ(uint32_t(image->pixel_data_size), l.pitch * l.height);
        }
        DestroyRenderTarget(guest(), image);
        return l;
    }
    Loaded LoadFile(const std::string& file, uint32_t flags = kKeepPixelData) {
        return LoadBytes(file, Read(file), flags);
    }

    // The image as 8-bit R, G, B, A rows, as ImageMagick reads it.
    std::string ReferenceRgba(const std::string& file) {
        // Writes bare 8-bit samples without a header, so the file can be compared byte by byte
        // with AsRgba.
        Run("convert " + file + " -depth 8 rgba:" + file + ".rgba");
        return Read(file + ".rgba");
    }

    // The pixels of a kept buffer as R, G, B, A rows without the pitch padding.
    static std::string AsRgba(const Loaded& l) {
        std::string out;
        for (uint32_t y = 0; y < l.height; ++y) {
            for (uint32_t x = 0; x < l.width; ++x) {
                // Rows start a pitch apart, which can be more than width * 4, so the padding at
                // the end of a row is never visited.
                const char* p = l.pixels.data() + size_t(y) * l.pitch + 4 * x;
                // A kept pixel is stored as A, R, G, B. The bytes FF 0A 14 1E come out as 0A 14 1E
                // FF.
                out += {p[1], p[2], p[3], p[0]};
            }
        }
        return out;
    }
};

TEST_F(ImageLoading, PngRgbAndRgbaBecomeArgbRowsAtTheirPitch) {
    struct Case {
        const char* make;
        const char* file;
        // The pitch is four bytes a pixel but not less than 256: 60 pixels need 240 and get 256,
        // 64 need just 256, and 65 get 260 without further rounding.
        uint32_t width, pitch;
    };
    const Case cases[] = {
        {"convert -size 60x3 xc:'rgb(10,20,30)' PNG24:", "rgb60.png", 60, 256},
        {"convert -size 64x2 gradient:red-blue PNG24:", "rgb64.png", 64, 256},
        {"convert -size 65x2 xc:'rgba(10,20,30,0.1568627)' PNG32:", "rgba65.png", 65, 260},
        {"convert -size 7x5 gradient:'rgba(200,0,0,0.2)'-'rgba(0,90,255,0.9)' PNG32:", "rgba7.png", 7, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Run(std::string(c.make) + c.file);
        Loaded l = LoadFile(c.file);
        EXPECT_EQ(l.result, 1u);
        EXPECT_EQ(l.type, kImageArgb32);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(l.pitch, c.pitch);
        EXPECT_NE(l.texture, 0u);
        EXPECT_EQ(AsRgba(l), ReferenceRgba(c.file));
    }
    Loaded rgb = LoadFile("rgb60.png");
    // A PNG without alpha becomes opaque: FF, followed by 10, 20 and 30 in hexadecimal.
    EXPECT_EQ(rgb.pixels.substr(0, 4), std::string("\xFF\x0A\x14\x1E", 4));
    Loaded rgba = LoadFile("rgba65.png");
    // The alpha of 0.1568627 times 255 is 40, or 0x28, and is stored first.
    EXPECT_EQ(rgba.pixels.substr(0, 4), std::string("\x28\x0A\x14\x1E", 4));
}

TEST_F(ImageLoading, UnsupportedPngLayoutsGiveTypeZeroAndStillATexture) {
    struct Case {
        const char* make;
        const char* file;
        size_t reports;  // a one-channel layout is reported
    };
    const Case cases[] = {
        {"convert -size 9x4 gradient: -colorspace Gray -define png:color-type=0 -depth 8 ", "grey.png", 1},
        {"convert -size 9x4 gradient:red-blue PNG8:", "palette.png", 1},
        {"convert -size 9x4 gradient:red-blue PNG48:", "rgb16.png", 0},
        {"convert -size 9x4 gradient:'rgba(1,2,3,0.5)'-white PNG64:", "rgba16.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Run(std::string(c.make) + c.file);
        // Making the picture and earlier cases must not count, only what this load reports.
        ClearReports();
        Loaded l = LoadFile(c.file);
        // A layout the loader cannot turn into ARGB still counts as a successful load: the size is
        // known, but the type says unsupported and there is no pixel buffer.
        EXPECT_EQ(l.result, 1u);
        EXPECT_EQ(l.type, kImageUnsupported);
        EXPECT_EQ(l.width, 9u);
        EXPECT_EQ(l.pixel_pointer, 0u);
        EXPECT_EQ(ReportCount(), c.reports);
    }
}

// djpeg's output (PPM or PGM) as R, G, B, A rows.
std::string PnmAsRgba(const std::string& pnm, uint32_t* width, uint32_t* height) {
    std::istringstream in(pnm);
    std::string magic;
    int max = 0;
    in >> magic >> *width >> *height >> max;
    // Takes the single whitespace character after the maximum value. Reading with >> here would
    // also skip pixel bytes that happen to look like whitespace.
    in.get();
    // "P5" is the binary grey format with one byte a pixel, which is then copied to all three
    // colours.
    const bool grey = magic == "P5";
    std::string out;
    for (uint32_t i = 0; i < *width * *height; ++i) {
        char v[3];
        in.read(v, grey ? 1 : 3);
        if (grey) v[1] = v[2] = v[0];
        out += {v[0], v[1], v[2], char(0xFF)};
    }
    return out;
}

TEST_F(ImageLoading, JpegDecodesAsDjpegWithTheIntegerDctAndNoSmoothing) {
    const char* makes[] = {
        "convert -size 37x19 plasma:fractal -seed 7 -sampling-factor 2x2 -quality 85 colour420.jpg",
        "convert -size 70x33 gradient:red-blue -sampling-factor 1x1 -quality 95 colour444.jpg",
        "convert -size 21x9 xc:'gray(77)' -colorspace Gray -quality 90 grey.jpg",
    };
    for (const char* make : makes) Run(make);
    for (const char* file : {"colour420.jpg", "colour444.jpg", "grey.jpg"}) {
        SCOPED_TRACE(file);
        // The comparison below is exact, so djpeg has to use the integer DCT and plain chroma
        // upsampling; its other methods may round to slightly different values.
        Run(std::string("djpeg -dct int -nosmooth ") + file + " > " + file + ".pnm");
        uint32_t width = 0, height = 0;
        const std::string reference = PnmAsRgba(Read(std::string(file) + ".pnm"), &width, &height);
        Loaded l = LoadFile(file);
        EXPECT_EQ(l.result, 1u);
        EXPECT_EQ(l.type, kImageArgb32);
        EXPECT_EQ(l.width, width);
        EXPECT_EQ(l.height, height);
        EXPECT_EQ(l.pitch, uint32_t(ImageRowPitch(width)));
        EXPECT_EQ(AsRgba(l), reference);
    }
    // A grey value of 77 is 0x4D and is repeated in red, green and blue behind an opaque alpha.
    EXPECT_EQ(LoadFile("grey.jpg").pixels.substr(0, 4), std::string("\xFF\x4D\x4D\x4D", 4));
}

TEST_F(ImageLoading, TheFirstSuffixWithoutThePngSignatureIsDecodedAsJpeg) {
    Run("convert -size 5x5 xc:blue -quality 90 b.jpg");
    // The name ends in ".png" but the bytes are a JPEG; the missing PNG signature is what sends
    // them to the other decoder.
    Loaded l = LoadBytes("art/blue.png", Read("b.jpg"));
    EXPECT_EQ(l.result, 1u);
    EXPECT_EQ(l.type, kImageArgb32);
    EXPECT_EQ(l.width, 5u);
}

TEST_F(ImageLoading, DdsKeepsItsHeaderAndNoPixelPointer) {
    Run("convert -size 20x12 xc:red -define dds:compression=none -define dds:mipmaps=2 tex.dds");
    // Both settings must give the same outcome, since a DDS image keeps no pixels even when asked
    // to.
    for (uint32_t flags : {0u, kKeepPixelData}) {
        GuestPtr<RenderTarget> image = NewImage("tex.dds", flags);
        const std::string bytes = Read("tex.dds");
        ASSERT_GT(bytes.size(), kDdsHeaderSize);
        EXPECT_EQ(LoadImageResource(guest(), image, GuestPtr<char>(image.address() + 12), GuestBytes(bytes),
                                    uint32_t(bytes.size()), CurrentHeap()),
                  1u);
        EXPECT_EQ(uint32_t(image->image_type), kImageDds);
        EXPECT_EQ(uint32_t(image->width), 20u);
        EXPECT_EQ(uint32_t(image->height), 12u);
        // Pitch, pixel pointer and pixel size stay at zero; the header copy is what describes the
        // picture.
        EXPECT_EQ(uint32_t(image->row_pitch), 0u);
        EXPECT_EQ(uint32_t(image->pixel_data), 0u);
        EXPECT_EQ(uint32_t(image->pixel_data_size), 0u);
        // The header copy holds the little-endian words as big-endian ones: the
        // magic as its four-character code, size 124, then height and width.
        ASSERT_NE(uint32_t(image->dds_header), 0u);
        EXPECT_EQ(Load32(image->dds_header), 0x20534444u);
        EXPECT_EQ(Load32(image->dds_header + 4), 124u);
        EXPECT_EQ(Load32(image->dds_header + 12), 12u);
        EXPECT_EQ(Load32(image->dds_header + 16), 20u);
        GuestPtr<pgl::TextureBlock> texture(image->texture);
        // The word at offset 28 is the mipmap count of the header. The texture gets one level more
        // than it says, so a count of 2 means 3 levels.
        EXPECT_EQ(uint32_t(texture->levels), Load32(image->dds_header + 28) + 1);
        DestroyRenderTarget(guest(), image);
    }
}

// The demo folder's own image writers: what they write reads back as their
// one colour, both here and in ImageMagick.
TEST_F(ImageLoading, TheDemoFoldersImagesReadBackAsTheirColour) {
    const uint32_t argb = 0x80112233;
    // The same colour in the order of the reference: 0x80112233 has alpha 0x80, which moves to the
    // end.
    const std::string rgba_pixel = "\x11\x22\x33\x80";
    std::string expected;
    for (int i = 0; i < 3 * 2; ++i) expected += rgba_pixel;

    const std::string png = demo_game::PngImage(3, 2, argb);
    const Loaded l = LoadBytes("picture.png", png);
    EXPECT_EQ(l.result, 1u);
    EXPECT_EQ(l.type, kImageArgb32);
    EXPECT_EQ(AsRgba(l), expected);
    Write("picture.png", png);
    EXPECT_EQ(ReferenceRgba("picture.png"), expected);

    const std::string dds = demo_game::DdsImage(3, 2, argb);
    // No pixels are kept for a DDS, so here only its type and size can be checked; the colour is
    // compared through ImageMagick below.
    const Loaded d = LoadBytes("texture.dds", dds);
    EXPECT_EQ(d.result, 1u);
    EXPECT_EQ(d.type, kImageDds);
    EXPECT_EQ(d.width, 3u);
    EXPECT_EQ(d.height, 2u);
    Write("texture.dds", dds);
    EXPECT_EQ(ReferenceRgba("texture.dds"), expected);
}

TEST_F(ImageLoading, WithoutKeepPixelDataOnlyTheDescriptionStays) {
    Run("convert -size 3x2 xc:'rgb(1,2,3)' PNG24:p.png");
    // Counted before the load. The helper creates and destroys the image, so the number must be
    // the same afterwards.
    const int32_t textures = LiveTextures();
    Loaded l = LoadFile("p.png", 0);
    EXPECT_EQ(l.result, 1u);
    EXPECT_EQ(l.type, kImageArgb32);
    EXPECT_EQ(l.width, 3u);
    EXPECT_EQ(l.height, 2u);
    // Type, width and height outlive the load, but without the flag no pointer to the pixels is
    // left in the image.
    EXPECT_EQ(l.pixel_pointer, 0u);
    EXPECT_EQ(LiveTextures(), textures) << "destroying the image releases its texture";
}

TEST_F(ImageLoading, PixelsComeFromTheHeapWhenOneIsGivenElseFromTheCountingAllocator) {
    Run("convert -size 3x2 xc:'rgb(1,2,3)' PNG24:p.png");
    Run("convert -size 3x2 xc:'rgb(1,2,3)' -quality 90 p.jpg");
    for (const char* file : {"p.png", "p.jpg"}) {
        // A heap of 0 stands for no heap and makes the loader use the counting allocator. Both
        // decoders have to follow this choice.
        for (uint32_t heap : {CurrentHeap(), 0u}) {
            SCOPED_TRACE(std::string(file) + (heap ? " heap" : " tracked"));
            GuestPtr<RenderTarget> image = NewImage(file, kKeepPixelData);
            const std::string bytes = Read(file);
            ASSERT_EQ(LoadImageResource(guest(), image, GuestPtr<char>(image.address() + 12),
                                        GuestBytes(bytes), uint32_t(bytes.size()), heap),
                      1u);
            EXPECT_EQ(uint32_t(image->pixels_in_heap), heap ? 1u : 0u);
            GuestPtr<TitleHeap> title_heap(CurrentHeap());
            const uint32_t block = image->pixel_data;
            // Looks at the address itself: a block inside the title heap's region came from that
            // heap. The image's own flag has to agree with this.
            const bool in_heap =
                block >= title_heap->region_base && block < title_heap->region_base + title_heap->total_size;
            EXPECT_EQ(in_heap, heap != 0);
            ClearReports();
            // Unloading clears both fields, so the image that is destroyed afterwards no longer
            // refers to the pixels or the texture.
            UnloadImage(guest(), image);
            EXPECT_EQ(uint32_t(image->pixel_data), 0u);
            EXPECT_EQ(uint32_t(image->texture), 0u);
            DestroyRenderTarget(guest(), image);
        }
    }
}

// A CMYK JPEG (ImageMagick's) is no damage: its refusal says what it is.
TEST_F(ImageLoading, ACmykJpegIsRefusedAsWhatItIs) {
    Run("convert -size 16x8 xc:'rgb(200,40,90)' -colorspace CMYK -quality 90 cmyk.jpg");
    // Capturing starts before the load, as the refusal is logged during it.
    test::LogCapture log;
    const Loaded l = LoadFile("cmyk.jpg");
    EXPECT_EQ(l.result, 0u);
    EXPECT_EQ(l.texture, 0u);
    std::vector<std::string> naming;
    for (const test::CapturedLine& line : log.lines())
        if (line.level >= spdlog::level::warn && line.text.find("cmyk.jpg") != std::string::npos)
            naming.push_back(line.text);
    // Exactly one line of warning level or above may name the file. It has to give the real reason
    // and must not call the file damaged.
    ASSERT_EQ(naming.size(), 1u);
    EXPECT_NE(naming[0].find("a CMYK JPEG"), std::string::npos) << naming[0];
    EXPECT_EQ(naming[0].find("damaged"), std::string::npos) << naming[0];
    std::printf("%s\n", naming[0].c_str());
}

TEST_F(ImageLoading, BrokenImagesFailTheLoadAndTheGameGoesOn) {
    Run("convert -size 40x30 plasma:fractal -seed 3 PNG24:good.png");
    Run("convert -size 40x30 plasma:fractal -seed 3 -quality 80 good.jpg");
    const std::string png = Read("good.png");
    const std::string jpg = Read("good.jpg");
    std::string bad_crc = png;
    // A PNG chunk carries a checksum of its contents, so one changed byte in the middle no longer
    // agrees with it.
    bad_crc[bad_crc.size() / 2] ^= 0x55;
    std::string bad_jpeg = jpg;
    // Writes 0xFF to every seventh byte from 200 on. The loop stops before the last two bytes,
    // where the end marker of a JPEG stands.
    for (size_t i = 200; i < bad_jpeg.size() - 2; i += 7) bad_jpeg[i] = char(0xFF);
    // A header that claims 70000 × 70000 pixels: its pixel buffer would not fit a 32-bit size.
    std::string huge = png.substr(0, 33);
    // The width is at byte 16, after 8 bytes of signature and the chunk's length and type, and the
    // height follows at 20; PNG stores both big-endian. The rows would need 280,000 bytes each,
    // 19,600,000,000 in all.
    StoreBE<uint32_t>(reinterpret_cast<uint8_t*>(huge.data()) + 16, 70000);
    StoreBE<uint32_t>(reinterpret_cast<uint8_t*>(huge.data()) + 20, 70000);
    // Found by fuzzing: a text chunk whose length reads 0x5D000025 (the file ends inside it)
    // was given a buffer of that size before its bytes were read.
    std::string long_chunk = png.substr(0, png.size() - 12);
    // The count of 19 covers the length (4), the type (4) and "date:create" (11), and it keeps the
    // zero bytes inside the length from ending the string. The single zero added next separates
    // the keyword from its text.
    long_chunk += std::string("\x5D\x00\x00\x25tEXtdate:create", 19) + std::string(1, '\0') + "2026";
    // Puts back the closing chunk, the 12 bytes cut off above, so only the false length is wrong
    // with the file.
    long_chunk += png.substr(png.size() - 12);
    // A 1 KiB file whose header claims 4096 x 4096 pixels of 32 bits (64 MiB):
    // believed, it would ask for a texture its data cannot fill.
    std::string oversized = demo_game::DdsImage(16, 16, 0xFF102030).substr(0, 1024);
    const uint32_t side = 4096;  // little-endian, as the format stores it (this host's order)
    // In a DDS file the height is at byte 12 and the width at 16. Both get the same value, while
    // the data stays that of a 16 x 16 picture.
    std::memcpy(oversized.data() + 12, &side, 4);
    std::memcpy(oversized.data() + 16, &side, 4);
    struct Case {
        // The name does two jobs: its suffix takes part in choosing the decoder, and the log is
        // searched for it.
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated.png", png.substr(0, png.size() / 2)},
        {"long-chunk.png", long_chunk},
        {"signature-only.png", png.substr(0, 8)},
        {"bad-crc.png", bad_crc},
        {"huge.png", huge},
        {"truncated.jpg", jpg.substr(0, jpg.size() / 2)},
        {"soi-only.jpg", jpg.substr(0, 2)},
        {"garbage.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(300, 'x')},
        {"short.dds", std::string("DDS ", 4) + std::string(60, '\0')},
        {"oversized.dds", oversized},
        {"empty.png", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearReports();
        // Taken anew for each case, so a texture left behind is blamed on the picture that caused
        // it.
        const int32_t textures = LiveTextures();
        // A capture of its own for each case keeps warnings about earlier pictures out of the
        // count.
        test::LogCapture log;
        Loaded l = LoadBytes(c.name, c.bytes);
        EXPECT_EQ(l.result, 0u);
        EXPECT_EQ(l.texture, 0u);
        EXPECT_EQ(l.pixel_pointer, 0u);
        // The load may report more than once, whereas the warnings in the log that name the
        // picture must be exactly one.
        EXPECT_GE(ReportCount(), 1u);
        EXPECT_EQ(LiveTextures(), textures);
        // The game's log warns once of the picture it refused, by name.
        size_t naming = 0;
        // The comparison adds 1 for a matching line and 0 for the others; lines below warning
        // level are not counted even if they name the file.
        for (const test::CapturedLine& line : log.lines())
            naming += line.level >= spdlog::level::warn && line.text.find(c.name) != std::string::npos;
        EXPECT_EQ(naming, 1u);
    }
    // Corrupt entropy-coded data is still a JPEG the library decodes (with
    // warnings); it must only not end the process.
    LoadBytes("bad.jpg", bad_jpeg);
    // An intact picture loaded after all the refused ones shows that the failures left nothing
    // behind that would stop the next load.
    EXPECT_EQ(LoadFile("good.png").result, 1u);
}

}  // namespace
