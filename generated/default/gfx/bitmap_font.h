#pragma once
// Bitmap fonts: a font file of the title's data gives, per UTF-16 code unit, a
// glyph rectangle in the font's texture and its placement. The texture is a
// separate image resource the registration hands over.

#include <cstddef>
#include <cstdint>

#include "generated/default/gfx/render_target.h"
#include "generated/default/title_function.h"
#include "generated/default/users/resource_registry.h"

namespace title {

inline constexpr uint32_t kFontGlyphTableSize = 65536;
inline constexpr uint32_t kFontHeaderSize = 24;
inline constexpr uint32_t kFontGlyphSize = 16;
inline constexpr uint16_t kEllipsisCodeUnit = 0x2026;

// The file's header with its 16-bit fields in guest order, version defaults applied.
struct BitmapFontHeader {
    uint8_t leading[8];
    be<uint16_t> version;
    be<int16_t> glyphCount;
    be<uint16_t> unused[3];
    be<int16_t> lineHeight;
    be<int16_t> topOffset;  // rows from a glyph's top to the pen line
    be<int16_t> field22;
};
static_assert(sizeof(BitmapFontHeader) == kFontHeaderSize);

struct FontGlyph {
    be<uint16_t> codeUnit;
    be<uint16_t> unused;
    be<int16_t> textureX;
    be<int16_t> textureY;
    be<int16_t> width;
    be<int16_t> height;
    be<int16_t> xOffset;
    be<int16_t> advance;
};
static_assert(sizeof(FontGlyph) == kFontGlyphSize);

struct BitmapFont {
    ResourceObject base;
    BitmapFontHeader header;
    GuestPtr<FontGlyph> glyphs;  // owned copy of the file's records
    GuestPtr<FontGlyph> glyphTable[kFontGlyphTableSize];
    GuestPtr<TextureResource> texture;
    uint8_t reserved[72];
};
static_assert(offsetof(BitmapFont, header) == 272);
static_assert(offsetof(BitmapFont, glyphs) == 296);
static_assert(offsetof(BitmapFont, texture) == 262444);
static_assert(sizeof(BitmapFont) == 262520);

using BitmapFontPtr = GuestPtr<BitmapFont>;

// Virtual slots of the font class: 0 release the glyphs, 1 delete, 2 load.
inline constexpr uint32_t kFontReleaseGlyphsSlot = 0;

BitmapFontPtr ConstructBitmapFont(Guest& g, BitmapFontPtr font);
// 1 when the file was taken, 0 when it was rejected (reported).
uint32_t LoadBitmapFont(Guest& g, BitmapFontPtr font, GuestPtr<char> name, uint32_t data, uint32_t size);
void SetFontTexture(Guest& g, BitmapFontPtr font, GuestPtr<TextureResource> texture);
void ReleaseFontGlyphs(Guest& g, BitmapFontPtr font);
void DeleteBitmapFont(Guest& g, BitmapFontPtr font, uint32_t flags);

// The text draw description all fonts share (null until found).
uint32_t FontDrawDescription();

}  // namespace title
