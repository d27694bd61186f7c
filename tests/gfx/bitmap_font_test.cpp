/*
 * Checks how a bitmap font is constructed, loaded from bytes, deleted and tied to a texture and a
 * draw description. The first group of tests hands font files to the loader straight from guest
 * memory, so sizes and counts can be made wrong on purpose. The second group goes through the
 * resource registry with real files in a temporary directory, where adding a font must also bring
 * in the .dds of the same base name. The last test looks at the generated demo fonts themselves,
 * without a guest or a device.
 */
#include "generated/default/gfx/bitmap_font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/title_heap.h"
#include "generated/default/gfx/draw_description_library.h"
#include "generated/default/gfx/text_data.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/users/resource_registry.h"
#include "tests/gfx/gfx_device_fixture.h"
#include "tools/demo_game/bitmap_font_file.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace title;
using demo_game::BitmapFontFile;
using demo_game::BitmapGlyph;

// The font is constructed before a test body runs, and so before a test can publish a draw
// description library. TheFirstFontAfterTheLibraryFindsTheTextDescription depends on that order.
class BitmapFontTest : public test::GfxDeviceFixture {
  protected:
    BitmapFontTest() {
        font_ = BitmapFontPtr(AllocTracked(guest(), sizeof(BitmapFont)));
        ConstructBitmapFont(guest(), font_);
    }
    // Returns the loader's own result, 1 for a file that was taken and 0 for one that was
    // rejected. The bytes are passed in memory, so the path given here is never written to disk.
    uint32_t LoadBytes(const std::string& bytes) {
        // The extra byte lies outside the size passed to the loader, which sees the exact length
        // of the string.
        const uint32_t data = Alloc(uint32_t(bytes.size()) + 1);
        std::memcpy(GuestToHost(data), bytes.data(), bytes.size());
        return LoadBitmapFont(guest(), font_, GuestPtr<char>(GuestText("fonts/test.fnt")), data,
                              uint32_t(bytes.size()));
    }
    BitmapFontPtr font_;
};

// The code unit comes first, then the texture position and the cell size, then the x offset (5)
// and the advance (6).
const BitmapGlyph kFontGlyphA{'A', 1, 2, 3, 4, 5, 6};

TEST_F(BitmapFontTest, ConstructionSetsTheClassAndClearsTheFont) {
    EXPECT_EQ(uint32_t(font_->base.vtable), text_data::kBitmapFontVtable);
    EXPECT_FALSE(font_->glyphs);
    EXPECT_FALSE(font_->texture);
    EXPECT_EQ(font_->base.name[0], '\0');
}

TEST_F(BitmapFontTest, FilesAreTakenOrRejectedByVersionAndSize) {
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t result;
    };
    // With one 16-byte record the good files are 36, 38 and 40 bytes long. Changing byte 8 turns a
    // 36-byte version 1 file into a version 3 file, which would need 40. Counts are signed 16-bit
    // values, so 0x8000 is -32768 and 0xFFFF is -1. A count of 2 in version 3 needs 24 + 32 = 56
    // bytes but finds 40. Files of 20, 22 or 23 bytes are too short to be taken, while 24 bytes
    // without glyphs pass, even with version 5.
    const Case cases[] = {
        {"version 1 of 20 + 16n bytes", BitmapFontFile(1, 10, 0, {kFontGlyphA}), 1},
        {"version 2 of 22 + 16n bytes", BitmapFontFile(2, 10, 4, {kFontGlyphA}), 1},
        {"version 3 of 24 + 16n bytes", BitmapFontFile(3, 10, 4, {kFontGlyphA}), 1},
        {"version 3 of a version-1 size", BitmapFontFile(1, 10, 0, {kFontGlyphA}).replace(8, 1, 1, '\3'), 0},
        {"version 1 without glyphs (20 bytes)", BitmapFontFile(1, 10, 0, {}), 0},
        {"version 2 without glyphs (22 bytes)", BitmapFontFile(2, 10, 0, {}), 0},
        {"23 bytes", std::string(23, '\0'), 0},
        {"count 32768 (negative)", BitmapFontFile(3, 10, 0, {kFontGlyphA}, 0x8000), 0},
        {"count 65535 (negative)", BitmapFontFile(3, 10, 0, {kFontGlyphA}, 0xFFFF), 0},
        {"count larger than the records", BitmapFontFile(3, 10, 0, {kFontGlyphA}, 2), 0},
        {"version 5 of 24 bytes without glyphs", BitmapFontFile(5, 10, 0, {}), 1},
    };
    for (const auto& c : cases) {
        // A fresh font for each case keeps glyphs loaded by one case from affecting the next.
        font_ = BitmapFontPtr(AllocTracked(guest(), sizeof(BitmapFont)));
        ConstructBitmapFont(guest(), font_);
        // Construction may have reported something itself. After clearing, the count belongs to
        // the load, which must report once on rejection and not at all on success.
        ClearReports();
        EXPECT_EQ(LoadBytes(c.bytes), c.result) << c.what;
        EXPECT_EQ(ReportCount(), c.result ? 0u : 1u) << c.what;
    }
}

TEST_F(BitmapFontTest, VersionOneHasTopOffsetThreeAndGlyphsInGuestOrder) {
    // The values are chosen to show mistakes in byte order and sign: 300 is 0x012C and would read
    // as 0x2C01 = 11265 with its bytes swapped, and -5 comes back right only from a signed field.
    // The top offset passed in is 0, yet a version 1 font must end up with 3.
    ASSERT_EQ(LoadBytes(BitmapFontFile(1, 17, 0, {{'A', 300, 2, 3, 4, -5, 6}})), 1u);
    EXPECT_EQ(int16_t(font_->header.topOffset), 3);
    EXPECT_EQ(int16_t(font_->header.field22), 43);
    EXPECT_EQ(int16_t(font_->header.lineHeight), 17);
    auto glyph = font_->glyphTable['A'];
    ASSERT_TRUE(glyph);
    EXPECT_EQ(int16_t(glyph->textureX), 300);
    EXPECT_EQ(int16_t(glyph->xOffset), -5);
    EXPECT_EQ(int16_t(glyph->advance), 6);
    // A code unit without a record has a null table entry, so users of the table must check before
    // reading a glyph.
    EXPECT_FALSE(font_->glyphTable['B']);
}

TEST_F(BitmapFontTest, OfTwoRecordsForOneCodeUnitTheLaterWins) {
    // Both records are for 'A' and the file is still accepted. The table entry ends up at the
    // second one, whose texture x is 9.
    ASSERT_EQ(LoadBytes(BitmapFontFile(3, 10, 4, {{'A', 1, 1, 1, 1, 0, 1}, {'A', 9, 9, 9, 9, 0, 9}})), 1u);
    EXPECT_EQ(int16_t(font_->glyphTable['A']->textureX), 9);
    EXPECT_EQ(int16_t(font_->header.topOffset), 4);
}

TEST_F(BitmapFontTest, DeletionFreesTheRecordsAndRestoresTheBaseClass) {
    ASSERT_EQ(LoadBytes(BitmapFontFile(3, 10, 4, {kFontGlyphA})), 1u);
    // The checks below read the font after its deletion, so they depend on the call with 0 leaving
    // the object's own memory in place.
    DeleteBitmapFont(guest(), font_, 0);
    EXPECT_FALSE(font_->glyphs);
    EXPECT_EQ(uint32_t(font_->base.vtable), kResourceObjectVtable);
}

TEST_F(BitmapFontTest, TheFirstFontAfterTheLibraryFindsTheTextDescription) {
    auto library = New<DrawDescriptionLibrary>();
    ConstructDrawDescriptionLibrary(guest(), library);
    auto d = New<DrawDescription>();
    ConstructDrawDescription(guest(), d, GuestPtr<char>(), 0, GuestPtr<char>(), 0, 13);
    // The library is filled by hand: slot 0 of both arrays belongs to the same entry and the count
    // is raised to match, so no definition file has to be read.
    library->descriptions[0] = d.address();
    library->names[0] = GuestText("text");
    library->count = 1;
    EXPECT_EQ(FontDrawDescription(), 0u) << "the font made before the library found nothing";
    // The lookup happens during construction. The fixture's font came too early and left 0, and
    // this second font finds the entry named "text" and stores it for later readers.
    ConstructBitmapFont(guest(), BitmapFontPtr(AllocTracked(guest(), sizeof(BitmapFont))));
    EXPECT_EQ(FontDrawDescription(), d.address());
}

// A font added through the resource registry: created at the constructor's
// entry, loaded from its file, and handed its companion image.
class RegisteredFontTest : public test::GfxDeviceFixture {
  protected:
    RegisteredFontTest() {
        xapi::SetDataRoot("game", dir_.path());
        CreateTitleHeap(guest(), 8 << 20);
        InitResourceRegistry(guest(), 4 << 20);
        InitGraphicsDeviceState(guest(), 1280, 720, 1);
    }
    // The body runs before dir_ is destroyed, so open files are closed and the data root is
    // dropped while the directory still exists.
    ~RegisteredFontTest() override {
        crt::CloseAllFiles();
        xapi::ClearDataRoots();
    }
    test::TempDir dir_;
};

TEST_F(RegisteredFontTest, AFontAddedThroughTheRegistryGetsItsTexture) {
    dir_.Write("fonts/main.fnt", BitmapFontFile(3, 12, 9, {kFontGlyphA}));
    // Needs ImageMagick's convert on the machine running the test. It writes an uncompressed 16x8
    // white image next to the font, and the assertion on the exit status stops the test if the
    // tool is absent.
    const std::string command =
        "cd '" + dir_.path() + "/fonts' && convert -size 16x8 xc:white -define dds:compression=none main.dds";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(AddResourceKind2(guest(), GuestPtr<char>(GuestText("fonts/main.fnt")), 0, 0, 0));
    BitmapFontPtr font(FindResourceKind2(guest(), GuestPtr<char>(GuestText("fonts/main.fnt"))));
    ASSERT_TRUE(font);
    EXPECT_EQ(uint32_t(font->base.vtable), text_data::kBitmapFontVtable);
    ASSERT_TRUE(font->glyphTable['A']);
    // The test never adds main.dds itself, so finding it shows that adding the font loaded the
    // image beside it. The font must then point at that same resource, not at a second copy.
    const uint32_t image = FindResourceKind1(guest(), GuestPtr<char>(GuestText("fonts/main.dds")));
    ASSERT_NE(image, 0u);
    EXPECT_EQ(font->texture.address(), image);
}

// The game's own fonts as the demo folder holds them: each read back
// through the registry gives every glyph record and the line metrics the
// writer put in, and the texture beside it.
TEST_F(RegisteredFontTest, TheDemoFontsReadBackAsWritten) {
    for (const demo_game::NamedRasterFont& named : demo_game::DemoBitmapFonts()) {
        // Names the font in failure messages, since the same checks run for each one.
        SCOPED_TRACE(named.path);
        const demo_game::RasterFont& written = named.font;
        dir_.Write(named.path + ".fnt", written.font_file);
        dir_.Write(named.path + ".dds", written.texture);
        const std::string path = named.path + ".fnt";
        ASSERT_TRUE(AddResourceKind2(guest(), GuestPtr<char>(GuestText(path.c_str())), 0, 0, 0));
        BitmapFontPtr font(FindResourceKind2(guest(), GuestPtr<char>(GuestText(path.c_str()))));
        ASSERT_TRUE(font);
        EXPECT_EQ(int16_t(font->header.lineHeight), written.line_height);
        EXPECT_EQ(int16_t(font->header.topOffset), written.top_offset);
        EXPECT_GT(written.top_offset, 0);
        EXPECT_LE(written.top_offset, written.line_height);
        // '~' is 126 and ' ' is 32, so 95 glyphs are expected.
        ASSERT_EQ(written.glyphs.size(), size_t('~' - ' ' + 1)) << "every printable character";
        for (const BitmapGlyph& g : written.glyphs) {
            // The glyph is found by its code unit and not by its position in the file. The
            // assertion stops before a null entry would be read.
            auto read = font->glyphTable[g.code];
            ASSERT_TRUE(read) << char(g.code);
            EXPECT_EQ(int16_t(read->textureX), g.texture_x) << char(g.code);
            EXPECT_EQ(int16_t(read->textureY), g.texture_y) << char(g.code);
            EXPECT_EQ(int16_t(read->width), g.width) << char(g.code);
            EXPECT_EQ(int16_t(read->height), g.height) << char(g.code);
            EXPECT_EQ(int16_t(read->xOffset), g.x_offset) << char(g.code);
            EXPECT_EQ(int16_t(read->advance), g.advance) << char(g.code);
            EXPECT_GT(int16_t(read->advance), 0) << char(g.code);
        }
        // 0x7F comes right after '~', so it shows that the table holds nothing past the last
        // written glyph.
        EXPECT_FALSE(font->glyphTable[0x7F]);
        const std::string texture = named.path + ".dds";
        const uint32_t image = FindResourceKind1(guest(), GuestPtr<char>(GuestText(texture.c_str())));
        ASSERT_NE(image, 0u);
        EXPECT_EQ(font->texture.address(), image);
    }
}

// Ink only where a glyph has some: a letter's cell holds covered texels, the
// space's none.
TEST(DemoBitmapFontTest, LettersHaveInkAndTheSpaceHasNone) {
    // The font is copied out of the list, so it stays valid after the list is gone.
    const demo_game::RasterFont font = demo_game::DemoBitmapFonts().front().font;
    // Reads the low 16 bits of the width from the DDS header, low byte first: bytes 00 01 give
    // 256. The casts to uint8_t keep a byte above 127 from turning negative where char is signed.
    const uint32_t width = uint32_t(uint8_t(font.texture[16])) | uint32_t(uint8_t(font.texture[17])) << 8;
    // Counts the covered texels in a glyph's cell. A code without a record gives -1, so a missing
    // space cannot pass for an empty one.
    auto ink = [&](uint16_t code) {
        for (const BitmapGlyph& g : font.glyphs) {
            if (g.code != code) continue;
            int covered = 0;
            for (int y = g.texture_y; y < g.texture_y + g.height; ++y) {
                // Texels start after the 128 bytes of magic number and header and take 4 bytes
                // each, the last of which is the coverage tested here. In a texture 256 wide,
                // texel x 2, y 1 has that byte at 128 + 4 * 258 + 3 = 1163.
                for (int x = g.texture_x; x < g.texture_x + g.width; ++x)
                    covered += uint8_t(font.texture[128 + 4 * (size_t(y) * width + x) + 3]) > 128;
            }
            return covered;
        }
        return -1;
    };
    EXPECT_GT(ink('A'), 10);
    EXPECT_GT(ink('g'), 10);
    EXPECT_EQ(ink(' '), 0);
}

}  // namespace
