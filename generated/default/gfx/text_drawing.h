#pragma once
// Text the title draws itself: a zero-terminated UTF-16 text laid out with a
// bitmap font (scale, colour, wrapping, truncation with an ellipsis, line and
// vertical alignment) into one static vertex array and drawn with one
// user-memory triangle-list draw, or only measured. Render thread, graphics
// lock held; one call at a time.

#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/gfx/bitmap_font.h"
#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

// Vertex format 13.
struct TextVertex {
    be<float> x;
    be<float> y;
    be<float> z;
    be<uint32_t> colour;
    be<float> u;
    be<float> v;
};
static_assert(sizeof(TextVertex) == 24);

inline constexpr uint32_t kTextVertexCapacity = 6144;
inline constexpr int32_t kTextLineCapacity = 64;

// Alignment flags.
inline constexpr uint32_t kTextCentreLines = 0x02;
inline constexpr uint32_t kTextEndLinesAtX = 0x04;
inline constexpr uint32_t kTextCentreOnY = 0x10;
inline constexpr uint32_t kTextEndAtY = 0x20;

GuestPtr<TextVertex> TextVertexBuffer();

// position: x, y of the first line's pen, z of every vertex, w. colour: four
// floats, alpha first. The out pointers may be null and are written only in
// measure mode.
void DrawTextRun(Guest& g, BitmapFontPtr font, GuestPtr<be<uint16_t>> text, FloatPtr position,
                 FloatPtr colour, float scale, uint32_t flags, float wrap_width, float line_spacing,
                 float truncation_width, uint8_t use_font_description, uint8_t measure_only,
                 FloatPtr out_min_x, FloatPtr out_max_x, FloatPtr out_min_y, FloatPtr out_max_y);
// The same for a narrow (UTF-8) text, through a temporary wide copy.
void DrawNarrowText(Guest& g, BitmapFontPtr font, GuestPtr<char> text, FloatPtr position, FloatPtr colour,
                    float scale, uint32_t flags, float wrap_width, float line_spacing, float truncation_width,
                    uint8_t use_font_description, uint8_t measure_only, FloatPtr out_min_x,
                    FloatPtr out_max_x, FloatPtr out_min_y, FloatPtr out_max_y);
// Makes `wide` the empty string, then assigns the narrow text (length -1: up
// to its terminator).
void InitWideStringFromNarrow(Guest& g, GuestPtr<GameWideString> wide, GuestPtr<char> text, int32_t length);

}  // namespace title
