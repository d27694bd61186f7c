// Layout, alignment and drawing or measuring of a text run.

#include "generated/default/gfx/text_drawing.h"

#include <cstring>

#include "generated/default/core/assert.h"
#include "generated/default/core/float_convert.h"
#include "generated/default/core/image_resource.h"
#include "generated/default/core/profiler.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/text_data.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/ui/wide_text.h"

namespace title {

using namespace text_data;

namespace {

// Must match the layout of TextVertex; it is the format asked for when the run does not use the
// font's own draw description.
constexpr uint32_t kTextFormat = 13;

float TextConstant(uint32_t address) { return GuestLoad<float>(address); }

// A line may wrap after a space or a slash; no other unit offers a break.
bool IsBreakUnit(uint16_t c) { return c == 0x20 || c == 0x2F; }

uint16_t UnitAt(uint32_t address) { return GuestLoad<uint16_t>(address); }

// Begins the run's profiling section (made on first use) and ends it on every way out.
class TextProfileScope {
  public:
    // The made flag is set before registering, so the section is registered once and later runs
    // only begin it.
    explicit TextProfileScope(Guest& g) : g_(g) {
        auto section = GuestPtr<ProfileSection>(kTextProfileSection);
        if (GuestLoad<uint8_t>(kTextProfileSectionMade) == 0) {
            GuestStore<uint8_t>(kTextProfileSectionMade, 1);
            RegisterProfileSection(g, section, GuestPtr<char>(kTextProfileName));
        }
        BeginProfileSection(g, section);
    }
    ~TextProfileScope() { EndProfileSection(g_, GuestPtr<ProfileSection>(kTextProfileSection)); }
    TextProfileScope(const TextProfileScope&) = delete;
    TextProfileScope& operator=(const TextProfileScope&) = delete;

  private:
    Guest& g_;
};

// A8R8G8B8 from four floats, alpha first, through the title's packing.
uint32_t PackTextColour(FloatPtr colour) {
    // The rgb scale is -255, so k0 to k2 are negative and subtracting their packed sum adds them
    // as positive bytes. The other scale, 255, goes to colour[3], the lowest byte. With {1, 0, 0,
    // 1}, k0 is -255 and k3 is 255, which gives 0xFF000000 + 0xFF = 0xFF0000FF, opaque blue.
    // Nothing is clamped to a byte, so components outside 0..1 carry into their neighbours.
    const float rgb = TextConstant(kColourScaleRgb);
    const float alpha = TextConstant(kColourScaleAlpha);
    const uint32_t k0 = uint32_t(SaturateToInt32(float(colour[0]) * rgb));
    const uint32_t k1 = uint32_t(SaturateToInt32(float(colour[1]) * rgb));
    const uint32_t k2 = uint32_t(SaturateToInt32(float(colour[2]) * rgb));
    const uint32_t k3 = uint32_t(SaturateToInt32(float(colour[3]) * alpha));
    return k3 - (((k0 * 256u + k1) * 256u + k2) * 256u);
}

// Clears the half-open range [from, to). The test keeps an empty range from touching memory and a
// reversed one from wrapping to a huge size.
void ZeroVertices(GuestPtr<TextVertex> vertices, uint32_t from, uint32_t to) {
    if (to > from) std::memset(static_cast<void*>(&vertices[from]), 0, (to - from) * sizeof(TextVertex));
}

// The message is wide and takes the font name as %ls, hence the temporary wide copy, which is
// freed after the report. The unit is passed twice because it is printed in hexadecimal and in
// decimal.
void ReportMissingGlyph(Guest& g, BitmapFontPtr font, uint16_t c) {
    StackBuffer buffer(g, sizeof(GameWideString));
    auto name = buffer.As<GameWideString>();
    InitWideStringFromNarrow(g, name, GuestPtr<char>(font.address() + offsetof(BitmapFont, base.name)), -1);
    AssertMsgWide(g, 0, kMissingGlyphMessage, uint32_t(c), uint32_t(c), uint32_t(name->chars));
    FreeTextRecord(g, name);
}

void DrawTextVertices(Guest& g, BitmapFontPtr font, uint8_t use_font_description, uint32_t vertex_count) {
    GraphicsDevicePtr d = TheGraphicsDevice();
    // Both flags are tested first so that a state already on is not set again.
    if ((uint32_t(d->renderFlags) & kRenderFlagAlphaBlend) == 0)
        GfxSetRenderFlag(g, kRenderFlagAlphaBlend, 1);
    if ((uint32_t(d->renderFlags) & kRenderFlagBlendAlpha) == 0)
        GfxSetRenderFlag(g, kRenderFlagBlendAlpha, 1);
    d->currentDrawDesc =
        use_font_description ? FontDrawDescription() : GfxFindDrawDescription(g, kTextFormat).address();
    if (uint32_t(d->stageTextures[0]) != font->texture.address()) GfxSetTexture(g, font->texture, 0);
    // One component other than exactly 1 is enough to have all four colour constants set back to 1
    // before the draw.
    bool white = true;
    for (uint32_t i = 0; i < 4; ++i) white = white && float(d->modulateColor[i]) == 1.0f;
    if (!white) {
        StackBuffer buffer(g, 16);
        auto colour = buffer.As<be<float>>();
        for (uint32_t i = 0; i < 4; ++i) colour[i] = 1.0f;
        GfxSetColorConstants(g, colour);
    }
    // A glyph is six vertices, so 10 glyphs are 60 vertices and 20 triangles.
    GfxDrawTexturedTriangleListUP(g, TextVertexBuffer().address(), vertex_count / 3);
}

void MeasureTextVertices(uint32_t vertex_count, FloatPtr out_min_x, FloatPtr out_max_x, FloatPtr out_min_y,
                         FloatPtr out_max_y) {
    auto vertices = TextVertexBuffer();
    // The bounds start from the first vertex, so there must be at least one; DrawTextRun returns
    // before this call when there is none.
    float min_x = vertices[0].x, max_x = min_x, min_y = vertices[0].y, max_y = min_y;
    for (uint32_t i = 1; i < vertex_count; ++i) {
        const float x = vertices[i].x;
        const float y = vertices[i].y;
        if (x < min_x) min_x = x;
        if (x > max_x) max_x = x;
        if (y < min_y) min_y = y;
        if (y > max_y) max_y = y;
    }
    if (out_min_x) *out_min_x = min_x;
    if (out_max_x) *out_max_x = max_x;
    if (out_min_y) *out_min_y = min_y;
    if (out_max_y) *out_max_y = max_y;
}

}  // namespace

GuestPtr<TextVertex> TextVertexBuffer() { return GuestPtr<TextVertex>(kTextVertexBuffer); }

// Works in one pass over the text, writing six vertices per glyph into the static array and going
// back to drop glyphs when a line wraps or is truncated. Alignment needs the final line widths and
// total height, so it shifts the finished vertices afterwards. A run that returns early leaves the
// out values as they were.
void DrawTextRun(Guest& g, BitmapFontPtr font, GuestPtr<be<uint16_t>> text, FloatPtr position,
                 FloatPtr colour, float scale, uint32_t flags, float wrap_width, float line_spacing,
                 float truncation_width, uint8_t use_font_description, uint8_t measure_only,
                 FloatPtr out_min_x, FloatPtr out_max_x, FloatPtr out_min_y, FloatPtr out_max_y) {
    TextProfileScope profile(g);
    if (!font->texture) return;

    const uint32_t colour_word = PackTextColour(colour);
    uint32_t units = 0;
    while (UnitAt(text.address() + 2 * units) != 0) ++units;
    // The bound is strict: 1023 units make 6138 vertices and pass. The product is 64-bit so a very
    // long text cannot wrap around to a small count.
    AssertMsg(g, 6 * uint64_t(units) < kTextVertexCapacity, kTextTooLongMessage, units);

    StackBuffer info(g, 12);
    auto image_type = info.As<be<uint32_t>>();
    GetImageInfo(g, font->texture, image_type, image_type + 1, image_type + 2);
    const float texture_width = float(uint32_t(image_type[1]));
    const float texture_height = float(uint32_t(image_type[2]));

    float line_width[kTextLineCapacity] = {};
    uint32_t line_start[kTextLineCapacity] = {};
    uint32_t line_end[kTextLineCapacity] = {};
    int32_t last_line = 0;
    int32_t line = 0;

    const GuestPtr<FontGlyph> ellipsis = font->glyphTable[kEllipsisCodeUnit];
    const float s = scale;
    const float line_height = float(int16_t(font->header.lineHeight)) * s;
    const float top_offset = float(int16_t(font->header.topOffset));
    float total_height = line_height;

    // The flag is shared by all fonts, so only the first run that asks for truncation has its font
    // checked for an ellipsis glyph.
    if (truncation_width > 0.0f && GuestLoad<uint8_t>(kEllipsisAssertDone) == 0) {
        GuestStore<uint8_t>(kEllipsisAssertDone, 1);
        AssertMsgValue(g, ellipsis.address(), kNoEllipsisGlyphMessage);
    }
    // A width that is not positive switches truncation off, as both tests in the loop require it
    // above 0. It stays so when no truncation is asked for or the font has no ellipsis glyph.
    float ellipsis_width = TextConstant(kNoEllipsisWidth);
    if (ellipsis && truncation_width > 0.0f) {
        // The same distance the pen moves for a glyph below: back by xOffset, then forward by
        // advance.
        ellipsis_width = float(int16_t(ellipsis->advance) - int16_t(ellipsis->xOffset)) * s;
    }

    const float origin_x = position[0];
    const float origin_y = position[1];
    float z = position[2];
    float w = position[3];
    float pen_x = origin_x;
    float pen_y = origin_y;
    float line_offset = 0.0f;
    uint32_t vertex_count = 0;

    uint32_t p = text.address();
    uint32_t line_first = p;
    // Equal to line_first means that the line has no usable break yet, which also holds when its
    // only break is its very first unit.
    uint32_t last_break = p;
    float width_at_break = 0.0f;
    uint32_t glyphs_since_break = 0;
    bool forced_break = false;
    bool in_ellipsis = false;

    // The latest state at which an ellipsis still fitted. It starts as the empty text at the
    // origin, so there is a valid place to go back to even if none is ever saved.
    uint32_t saved_count = 0;
    float saved_pen_x = origin_x, saved_pen_y = origin_y, saved_z = z, saved_w = w;

    auto vertices = TextVertexBuffer();
    for (;;) {
        const uint16_t c = UnitAt(p);
        if (c == 0) break;
        // A newline is consumed here, while a forced break is not a unit of the text: p already
        // stands on the first unit of the next line.
        if (c == 0x0A || forced_break) {
            pen_x = origin_x;
            line_offset += line_height + line_spacing;
            // The height began with one line, so three lines of height 20 with spacing 2 come to
            // 20 + 22 + 22 = 64.
            total_height += line_height + line_spacing;
            if (forced_break) {
                forced_break = false;
            } else {
                p += 2;
            }
            // Lines are numbered 0 to 63. A 65th ends the run with nothing drawn or measured.
            if (line == kTextLineCapacity - 1) {
                AssertMsg(g, 0, kTooManyLinesMessage);
                return;
            }
            ++last_line;
            ++line;
            line_start[line] = vertex_count;
            // Breaks of earlier lines are not this line's.
            line_first = p;
            last_break = p;
            width_at_break = 0.0f;
            glyphs_since_break = 0;
            continue;
        }
        const bool is_break = IsBreakUnit(c);
        // Noted before the glyph lookup, so a space without a glyph still offers a break. The
        // width is taken before the break unit is added, which keeps a trailing space out of the
        // line's alignment.
        if (is_break) {
            last_break = p;
            glyphs_since_break = 0;
            width_at_break = line_width[line];
        }
        const GuestPtr<FontGlyph> glyph = font->glyphTable[c];
        if (!glyph) {
            if (c != 0x20 && c != 0x09 && c != 0x0D) ReportMissingGlyph(g, font, c);
            p += 2;
            continue;
        }
        // The array holds 1024 glyphs: a longer text is cut there.
        if (vertex_count + 6 > kTextVertexCapacity) break;
        // Tested before this glyph is written, so going back to the saved state removes this glyph
        // as well.
        if (ellipsis_width > 0.0f && pen_x + ellipsis_width - origin_x < truncation_width) {
            saved_count = vertex_count;
            saved_pen_x = pen_x;
            saved_pen_y = pen_y;
            saved_z = z;
            saved_w = w;
        }

        pen_y = origin_y + line_offset;
        const int16_t tx = glyph->textureX, ty = glyph->textureY;
        const int16_t gw = glyph->width, gh = glyph->height;
        const float left = pen_x - float(int16_t(glyph->xOffset)) * s;
        const float right = left + float(gw) * s;
        const float top = pen_y - top_offset * s;
        // The quad is one row shorter than the glyph, matching v_bottom. With top_offset 12,
        // height 16 and scale 2, it runs from pen_y - 24 to pen_y + 6, which is 30 = 15 * 2.
        const float bottom = pen_y + (float(gh) - top_offset - 1.0f) * s;
        const float u_left = float(tx) / texture_width;
        const float u_right = float(tx + gw) / texture_width;
        const float v_top = float(ty) / texture_height;
        const float v_bottom = float(ty + gh - 1) / texture_height;
        // Two triangles share the diagonal from left bottom to right top and wind the same way.
        const float corners[6][4] = {{left, bottom, u_left, v_bottom},   {right, top, u_right, v_top},
                                     {right, bottom, u_right, v_bottom}, {right, top, u_right, v_top},
                                     {left, bottom, u_left, v_bottom},   {left, top, u_left, v_top}};
        for (const auto& corner : corners) {
            TextVertex& v = vertices[vertex_count++];
            v.x = corner[0];
            v.y = corner[1];
            v.z = z;
            v.colour = colour_word;
            v.u = corner[2];
            v.v = corner[3];
        }
        // Counts only glyphs that wrote vertices, because a wrap turns this number into the
        // vertices to drop.
        if (!is_break) ++glyphs_since_break;

        pen_x = left + float(int16_t(glyph->advance)) * s;
        const float width = pen_x - origin_x;
        const bool has_break = last_break != line_first;
        // A glyph that does not widen the line cannot overflow it, so wrapping and truncation are
        // not tested; its vertices still belong to the line.
        if (!(width > line_width[line])) {
            line_end[line] = vertex_count;
            p += 2;
            continue;
        }
        // Goes back to the last break. For "AB CD" with every advance 10, no offsets, scale 1 and
        // wrap width 45, D reaches 50: C and D are dropped (30 - 12 = 18 vertices), the line's
        // width becomes 20, and the next line starts at C. A line without a break is not wrapped,
        // however wide it is.
        if (width > wrap_width && wrap_width != 0.0f && has_break) {
            p = last_break;
            line_first = last_break;
            const uint32_t dropped = 6 * glyphs_since_break;
            ZeroVertices(vertices, vertex_count - dropped, vertex_count);
            vertex_count -= dropped;
            line_width[line] = width_at_break;
            line_end[line] = vertex_count;
            forced_break = true;
            p += 2;  // the break unit stays on the line it ended
            continue;
        }
        // With wrapping on, a line that has a break is left to wrap instead. For "ABCD" with
        // advances and ellipsis of 10, truncation width 35 and no wrapping, D reaches 40; the
        // state saved before C (12 vertices, pen at 20) returns, and the ellipsis then ends at 30.
        if (ellipsis_width > 0.0f && width > truncation_width && (!has_break || wrap_width == 0.0f)) {
            ZeroVertices(vertices, saved_count, vertex_count);
            vertex_count = saved_count;
            pen_x = saved_pen_x;
            pen_y = saved_pen_y;
            z = saved_z;
            w = saved_w;
            line_end[line] = vertex_count;
            // An ellipsis that does not fit either ends the text instead of starting over.
            if (in_ellipsis) break;
            in_ellipsis = true;
            // The loop now reads the constant instead of the caller's text, so everything after
            // the cut, later lines included, is left out. The first unit, a space, is skipped.
            p = kEllipsisText + 2;
            continue;
        }
        line_width[line] = width;
        line_end[line] = vertex_count;
        p += 2;
    }
    (void)w;

    if (vertex_count == 0) return;
    const float k = TextConstant(kAlignFactor);
    float dy = 0.0f;
    // y grows downward, so subtracting moves the text up. The end flag wins when both are set: a
    // height of 40 moves the text by 40, against 20 for centring.
    if (flags & kTextEndAtY) {
        dy = total_height;
    } else if (flags & kTextCentreOnY) {
        dy = k * total_height;
    }
    if (dy != 0.0f) {
        for (uint32_t i = 0; i < vertex_count; ++i) vertices[i].y = float(vertices[i].y) - dy;
    }
    for (int32_t l = 0; l <= last_line; ++l) {
        float dx = 0.0f;
        // Each line is shifted by its own width. With x at 200 and a width of 50, the line starts
        // at 150 when it ends at x and at 175 when centred; the end flag wins over centring.
        if (flags & kTextEndLinesAtX) {
            dx = line_width[l];
        } else if (flags & kTextCentreLines) {
            dx = k * line_width[l];
        }
        if (dx == 0.0f) continue;
        // A blank line keeps its line_end of 0, so its range is empty. The second bound keeps out
        // vertices cut off by truncation.
        for (uint32_t i = line_start[l]; i < line_end[l] && i < vertex_count; ++i) {
            vertices[i].x = float(vertices[i].x) - dx;
        }
    }

    if (measure_only) {
        MeasureTextVertices(vertex_count, out_min_x, out_max_x, out_min_y, out_max_y);
    } else {
        DrawTextVertices(g, font, use_font_description, vertex_count);
    }
}

void DrawNarrowText(Guest& g, BitmapFontPtr font, GuestPtr<char> text, FloatPtr position, FloatPtr colour,
                    float scale, uint32_t flags, float wrap_width, float line_spacing, float truncation_width,
                    uint8_t use_font_description, uint8_t measure_only, FloatPtr out_min_x,
                    FloatPtr out_max_x, FloatPtr out_min_y, FloatPtr out_max_y) {
    StackBuffer buffer(g, sizeof(GameWideString));
    auto wide = buffer.As<GameWideString>();
    InitWideStringFromNarrow(g, wide, text, -1);
    DrawTextRun(g, font, GuestPtr<be<uint16_t>>(uint32_t(wide->chars)), position, colour, scale, flags,
                wrap_width, line_spacing, truncation_width, use_font_description, measure_only, out_min_x,
                out_max_x, out_min_y, out_max_y);
    // DrawTextRun returns here on its early exits too, so the temporary copy is released whatever
    // became of the run.
    FreeTextRecord(g, wide);
}
TITLE_FUNCTION_SYNTHETIC(DrawNarrowText);

void InitWideStringFromNarrow(Guest& g, GuestPtr<GameWideString> wide, GuestPtr<char> text, int32_t length) {
    // Callers pass raw stack memory, so the record has to be a valid empty string before anything
    // is assigned to it.
    ConstructTextRecord(g, wide);
    AssignWideStringFromNarrow(g, wide, text, length);
}

}  // namespace title
