// Bitmap fonts: construction, loading of the little-endian font file, texture.

#include "generated/default/gfx/bitmap_font.h"

#include <cstring>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/gfx/draw_description_library.h"
#include "generated/default/gfx/text_data.h"
#include "generated/default/title_data.h"
#include "runtime/logging/damaged_file.h"

namespace title {

using namespace text_data;

namespace {

// Puts the low byte first whatever the host's byte order: bytes 34 12 give 0x1234, FF FF gives -1.
int16_t FontFieldLE(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

}  // namespace

uint32_t FontDrawDescription() { return Load32(kFontDrawDescription); }

// The header and glyphTable are not initialised here; they hold defined values only after a
// successful LoadBitmapFont.
BitmapFontPtr ConstructBitmapFont(Guest& g, BitmapFontPtr font) {
    font->base.vtable = kBitmapFontVtable;
    font->base.word4 = 0u;
    font->base.word8 = 0u;
    font->base.name[0] = '\0';
    font->base.flags = 0u;
    font->glyphs = 0u;
    font->texture = 0u;
    // The first font made after the library was read finds the text description.
    if (FontDrawDescription() == 0) {
        // Without a library the shared pointer stays null, and the next font constructed tries
        // again.
        if (auto library = TheDrawDescriptionLibrary()) {
            Store32(kFontDrawDescription,
                    FindDrawDescription(g, library, GuestPtr<char>(kTextDescriptionName), 13).address());
        }
    }
    return font;
}
TITLE_FUNCTION(0x8211f1e8, ConstructBitmapFont);

// All size checks come before the glyph allocation, so a refused file leaves glyphs and glyphTable
// as they were, though the header may already be overwritten.
uint32_t LoadBitmapFont(Guest& g, BitmapFontPtr font, GuestPtr<char> name, uint32_t data, uint32_t size) {
    const char* file_name = name ? name.get() : "";
    if (size < kFontHeaderSize) {
        AssertMsg(g, 0, kShortFontMessage, name.address());
        tern::NameDamagedFile("gfx", file_name,
                              tern::CutShortAt(size) + ", inside its header; the font is refused");
        return 0;
    }
    const auto* file = static_cast<const uint8_t*>(GuestToHost(data));
    BitmapFontHeader& header = font->header;
    std::memcpy(header.leading, file, sizeof(header.leading));
    auto* fields = reinterpret_cast<be<int16_t>*>(&header.version);
    // The eight 16-bit fields follow the 8 leading bytes; storing them through be<int16_t> puts
    // them in guest order.
    for (uint32_t i = 0; i < 8; ++i) fields[i] = FontFieldLE(file + 8 + 2 * i);

    uint32_t header_length = kFontHeaderSize;
    const uint16_t version = header.version;
    // Versions 1 and 2 have shorter headers, so the last fields read above are really glyph record
    // bytes and are replaced by defaults. Version 1 ends after lineHeight (8 + 6 * 2 = 20 bytes),
    // version 2 after topOffset (22 bytes).
    if (version == 1) {
        header_length = 20;
        header.topOffset = int16_t(3);
        header.field22 = int16_t(43);
    } else if (version == 2) {
        header_length = 22;
        header.field22 = int16_t(43);
    }
    // A negative count never matches the record area.
    const int64_t records = int64_t(int16_t(header.glyphCount)) * kFontGlyphSize;
    // The records must fill the rest of the file exactly: a version 2 file with 10 glyphs has 22 +
    // 10 * 16 = 182 bytes.
    if (records != int64_t(size) - int64_t(header_length)) {
        AssertMsg(g, 0, kFontSizeMessage, name.address());
        const int16_t glyphs = int16_t(header.glyphCount);
        const std::string why = records > int64_t(size) - int64_t(header_length)
                                    ? tern::PastTheEnd("its glyph count", uint32_t(glyphs), size)
                                    : "it counts " + std::to_string(glyphs) +
                                          " glyphs, which do not fill its " + std::to_string(size) + " bytes";
        tern::NameDamagedFile("gfx", file_name, why + "; the font is refused");
        return 0;
    }
    const uint32_t count = uint32_t(int16_t(header.glyphCount));
    GuestPtr<FontGlyph> glyphs;
    // A count of zero is accepted: glyphs stays null and the whole lookup table ends up null.
    if (count > 0) {
        glyphs = AllocTracked(g, count * kFontGlyphSize);
        if (!glyphs) return 0;
    }
    const uint8_t* record = file + header_length;
    for (uint32_t i = 0; i < count; ++i, record += kFontGlyphSize) {
        auto* out = reinterpret_cast<be<uint16_t>*>(&glyphs[i]);
        for (uint32_t f = 0; f < 8; ++f) out[f] = uint16_t(FontFieldLE(record + 2 * f));
    }
    font->glyphs = glyphs;
    // Clearing first leaves null for each code unit that has no record; if two records share a
    // code unit, the later one wins.
    std::memset(static_cast<void*>(font->glyphTable), 0, sizeof(font->glyphTable));
    for (uint32_t i = 0; i < count; ++i) font->glyphTable[uint16_t(glyphs[i].codeUnit)] = glyphs + int32_t(i);
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(LoadBitmapFont);

// Stores the pointer only; neither ReleaseFontGlyphs nor DeleteBitmapFont frees the texture.
void SetFontTexture(Guest&, BitmapFontPtr font, GuestPtr<TextureResource> texture) {
    font->texture = texture;
}
TITLE_FUNCTION(0x8211f680, SetFontTexture);

void ReleaseFontGlyphs(Guest& g, BitmapFontPtr font) {
    FreeTracked(g, font->glyphs.address());
    font->glyphs = 0u;
}
TITLE_FUNCTION_SYNTHETIC(ReleaseFontGlyphs);

// Bit 0 of flags decides whether the font's own block is freed too; without it the storage stays
// with the caller.
void DeleteBitmapFont(Guest& g, BitmapFontPtr font, uint32_t flags) {
    ReleaseFontGlyphs(g, font);
    // From here on the object has the vtable of its base class, so virtual calls no longer reach
    // the font's methods.
    font->base.vtable = kResourceObjectVtable;
    if (flags & 1) FreeTracked(g, font.address());
}
TITLE_FUNCTION_SYNTHETIC(DeleteBitmapFont);

namespace {
// After the registrations above: the table holds their entries.
using data_origin::C;
// Slots are four bytes apart, so slot 2, load, lies at +8.
const TitleDatum kBitmapFontClassData[] = {
    DatumU32("text: bitmap font vtable: release glyphs", kBitmapFontVtable,
             GuestAddressOf<&ReleaseFontGlyphs>(), C),
    DatumU32("text: bitmap font vtable: delete", kBitmapFontVtable + 4, GuestAddressOf<&DeleteBitmapFont>(),
             C),
    DatumU32("text: bitmap font vtable: load", kBitmapFontVtable + 8, GuestAddressOf<&LoadBitmapFont>(), C),
};
TITLE_DATA_TABLE(kBitmapFontClassData);
}  // namespace

}  // namespace title
