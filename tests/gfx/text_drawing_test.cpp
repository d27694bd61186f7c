/*
 * Checks the layout and drawing of text runs against positions worked out by hand. The fixture
 * loads a small font, and a test passes a string and options through Run to DrawTextRun; the
 * result is read back from the vertex bytes of the recorded draw, or from four output floats in
 * measure mode. Text starts at (100, 50) with a default scale of 2, and tests that compare several
 * runs clear the log between them, because the helpers look at the last draw.
 */
#include "generated/default/gfx/text_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "generated/default/core/alloc.h"
#include "generated/default/core/core_data.h"
#include "generated/default/gfx/text_data.h"
#include "tests/gfx/gfx_draw_fixture.h"
#include "tools/demo_game/bitmap_font_file.h"

namespace {

using namespace title;
using pgl::Op;
using demo_game::BitmapFontFile;
using demo_game::BitmapGlyph;

// One vertex as drawn, six 4-byte fields without padding. The 24 bytes match the stride of the
// draw, and the lack of padding lets two arrays be compared with memcmp.
struct DrawnTextVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// The font of these tests: line height 10, top offset 7, on a 16 x 16 texture.
// 'A' and 'B' as worked by hand below; ' ', '/', 'x' and the ellipsis are one
// unit wide with an advance of 2.
const std::vector<BitmapGlyph> kTextTestGlyphs = {
    {'A', 0, 0, 4, 8, 1, 5}, {'B', 4, 8, 6, 8, 0, 6}, {' ', 0, 0, 1, 8, 0, 2},
    {'/', 0, 0, 1, 8, 0, 2}, {'x', 0, 0, 1, 8, 0, 2}, {0x2026, 0, 0, 1, 8, 0, 3},
};

class TextDrawingTest : public test::GfxDrawFixture {
  protected:
    // Order matters: the font is constructed before glyphs and a texture are put into it, and the
    // log and reports are cleared last so that setup does not count in a test.
    TextDrawingTest() {
        font_ = BitmapFontPtr(AllocTracked(guest(), sizeof(BitmapFont)));
        ConstructBitmapFont(guest(), font_);
        std::strcpy(font_->base.name, "test font");
        LoadFont(kTextTestGlyphs);
        auto texture = New<TextureResource>();
        texture->width = 16u;
        texture->height = 16u;
        SetFontTexture(guest(), font_, texture);
        text_description_ = Description();
        GfxRegisterDrawDescription(guest(), 13, text_description_);
        position_ = Floats({100.0f, 50.0f, 0.5f, 1.0f});
        colour_ = Floats({1.0f, 0.5f, 0.0f, 1.0f});
        // -7 is a marker that none of the expected bounds equal, so an output still holding it was
        // not written.
        for (auto& out : outs_) out = Floats({-7.0f});
        recorder().ClearLog();
        ClearReports();
    }
    // Builds a font file in memory and loads it over font_. It is a separate void method because a
    // fatal assertion cannot be used in a constructor. A test may call it again to swap in another
    // glyph set.
    void LoadFont(const std::vector<BitmapGlyph>& glyphs) {
        const std::string bytes = BitmapFontFile(3, 10, 7, glyphs);
        const uint32_t data = Alloc(uint32_t(bytes.size()));
        std::memcpy(GuestToHost(data), bytes.data(), bytes.size());
        ASSERT_EQ(
            LoadBitmapFont(guest(), font_, GuestPtr<char>(GuestText("f")), data, uint32_t(bytes.size())), 1u);
    }
    FloatPtr Floats(std::initializer_list<float> values) {
        FloatPtr p(Alloc(uint32_t(4 * values.size())));
        int i = 0;
        for (float v : values) p[i++] = v;
        return p;
    }
    GuestPtr<be<uint16_t>> Wide(std::u16string_view text) {
        return GuestPtr<be<uint16_t>>(GuestWideText(text));
    }

    // The defaults neither wrap nor cut the text: a wrap of 0 and a truncation of -1 set no limit.
    // A false entry in outputs passes a null pointer for that bound.
    struct Options {
        float scale = 2.0f;
        uint32_t flags = 0;
        float wrap = 0.0f;
        float spacing = 0.0f;
        float truncation = -1.0f;
        uint8_t measure = 0;
        bool outputs[4] = {true, true, true, true};
    };
    void Run(std::u16string_view text, const Options& o) { RunAt(Wide(text), o); }
    void RunAt(GuestPtr<be<uint16_t>> text, const Options& o) {
        FloatPtr out[4];
        for (int i = 0; i < 4; ++i) out[i] = o.outputs[i] ? outs_[i] : FloatPtr();
        DrawTextRun(guest(), font_, text, position_, colour_, o.scale, o.flags, o.wrap, o.spacing,
                    o.truncation, 0, o.measure, out[0], out[1], out[2], out[3]);
    }
    // The vertices of the last draw, from the recorded bytes.
    std::vector<DrawnTextVertex> Drawn() {
        std::vector<DrawnTextVertex> out;
        auto draw = recorder().Last(Op::kDrawPrimitiveUP);
        if (!draw) return out;
        EXPECT_EQ(draw->stride, 24u);
        for (size_t i = 0; i + 24 <= draw->vertex_bytes.size(); i += 24) {
            uint32_t w[6];
            for (int f = 0; f < 6; ++f) {
                const uint8_t* b = &draw->vertex_bytes[i + 4 * f];
                // Guest memory is big-endian, so each word is put together from its most
                // significant byte first; the memcpy calls then reuse the bits as floats without
                // converting them.
                w[f] = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
            }
            DrawnTextVertex v;
            std::memcpy(&v.x, &w[0], 4);
            std::memcpy(&v.y, &w[1], 4);
            std::memcpy(&v.z, &w[2], 4);
            v.colour = w[3];
            std::memcpy(&v.u, &w[4], 4);
            std::memcpy(&v.v, &w[5], 4);
            out.push_back(v);
        }
        return out;
    }
    // Laid-out glyph quads (left, top of each six-vertex group), from a draw.
    std::vector<std::pair<float, float>> Quads() {
        std::vector<std::pair<float, float>> out;
        auto v = Drawn();
        // Vertex 0 of a group is the lower left corner and vertex 5 the upper left, (98, 50) and
        // (98, 36) for the A worked by hand below, so x comes from one and y from the other.
        for (size_t i = 0; i + 6 <= v.size(); i += 6) out.push_back({v[i].x, v[i + 5].y});
        return out;
    }
    size_t Draws() { return recorder().Count(Op::kDrawPrimitiveUP); }
    float Out(int i) { return outs_[i][0]; }

    BitmapFontPtr font_;
    GuestPtr<DrawDescription> text_description_;
    FloatPtr position_, colour_;
    FloatPtr outs_[4];
};

TEST_F(TextDrawingTest, TwoGlyphsAreOneListDrawOfTwelveVerticesWorkedByHand) {
    Run(u"AB", {});
    ASSERT_EQ(Draws(), 1u);
    auto v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // A: left 100 - 1*2, right + 4*2; top 50 - 7*2; bottom 50 + (8 - 7 - 1)*2;
    // u 0..4/16, v 0..7/16. The pen moves to 98 + 5*2 = 108.
    // B: left 108, right 120; u 4/16..10/16, v 8/16..15/16.
    const DrawnTextVertex expected[12] = {
        {98, 50, 0.5f, 0, 0.0f, 0.4375f},    {106, 36, 0.5f, 0, 0.25f, 0.0f},
        {106, 50, 0.5f, 0, 0.25f, 0.4375f},  {106, 36, 0.5f, 0, 0.25f, 0.0f},
        {98, 50, 0.5f, 0, 0.0f, 0.4375f},    {98, 36, 0.5f, 0, 0.0f, 0.0f},
        {108, 50, 0.5f, 0, 0.25f, 0.9375f},  {120, 36, 0.5f, 0, 0.625f, 0.5f},
        {120, 50, 0.5f, 0, 0.625f, 0.9375f}, {120, 36, 0.5f, 0, 0.625f, 0.5f},
        {108, 50, 0.5f, 0, 0.25f, 0.9375f},  {108, 36, 0.5f, 0, 0.25f, 0.5f},
    };
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(v[i].x, expected[i].x) << i;
        EXPECT_EQ(v[i].y, expected[i].y) << i;
        EXPECT_EQ(v[i].z, expected[i].z) << i;
        EXPECT_EQ(v[i].u, expected[i].u) << i;
        EXPECT_EQ(v[i].v, expected[i].v) << i;
        // Alpha 1, red 0.5 (127), green 0, blue 1.
        EXPECT_EQ(v[i].colour, 0xFF7F00FFu) << i;
    }
    auto draw = recorder().Last(Op::kDrawPrimitiveUP);
    EXPECT_EQ(uint32_t(device_->currentDrawDesc), text_description_.address());
    EXPECT_EQ(uint32_t(device_->stageTextures[0]), font_->texture.address());
    // Both bits of the mask have to be set, not just one of them.
    EXPECT_EQ(uint32_t(device_->renderFlags) & 12u, 12u);
    // Twelve vertices make four triangles, two for each glyph.
    EXPECT_EQ(uint32_t(device_->primitives), 4u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(TextDrawingTest, MeasureModeWritesOnlyTheOutputsAskedFor) {
    Options o;
    o.measure = 1;
    Run(u"AB", o);
    EXPECT_EQ(Draws(), 0u);
    // The outputs are left, right, top and bottom: from the left edge of A to the right edge of B,
    // 98 to 120, and from 36 to 50, the same extents as in the drawn case.
    EXPECT_EQ(Out(0), 98.0f);
    EXPECT_EQ(Out(1), 120.0f);
    EXPECT_EQ(Out(2), 36.0f);
    EXPECT_EQ(Out(3), 50.0f);

    for (auto& out : outs_) out[0] = -7.0f;
    // With three outputs null, the call may write only the first; the other floats must keep the
    // marker.
    o.outputs[1] = o.outputs[2] = o.outputs[3] = false;
    Run(u"AB", o);
    EXPECT_EQ(Out(0), 98.0f);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Out(i), -7.0f) << i;
}

TEST_F(TextDrawingTest, NothingHappensForAnEmptyTextSpacesWithoutAGlyphOrAFontWithoutTexture) {
    Options o;
    o.measure = 1;
    const uint32_t flags_before = device_->renderFlags;
    // Empty text is tried both measuring and drawing. Neither may write an output, so a caller
    // must not expect bounds of zero from it.
    Run(u"", o);
    o.measure = 0;
    Run(u"", o);
    EXPECT_EQ(Draws(), 0u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Out(i), -7.0f) << i;
    EXPECT_EQ(uint32_t(device_->renderFlags), flags_before);
    EXPECT_EQ(recorder().Commands().size(), 0u) << "no state change either";

    // This font has no space and no Q, so the two missing-glyph cases can be told apart: the space
    // is skipped silently, the Q (0x0051) is reported.
    LoadFont({{'A', 0, 0, 4, 8, 1, 5}});
    Run(u"   ", o);
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(ReportCount(), 0u) << "a missing space glyph is not reported";
    Run(u"Q", o);
    size_t wide_reports = 0;
    for (auto& r : reports()) {
        // Other reports may come along with the missing glyph, so only wide messages with the
        // right text are counted.
        if (r.kind != ReportKind::AssertMsgWide || r.text.find("no glyph") == std::string::npos) continue;
        ++wide_reports;
        EXPECT_NE(r.text.find("0x0051"), std::string::npos) << r.text;
        EXPECT_NE(r.text.find("test font"), std::string::npos) << r.text;
    }
    EXPECT_EQ(wide_reports, 1u) << "another missing glyph is reported with the font's name";

    font_->texture = 0u;
    Run(u"A", o);
    // The log was not cleared since the start, so this also shows that the run with the missing Q
    // drew nothing.
    EXPECT_EQ(Draws(), 0u);
}

// The first line's top is 50 - 7 = 43 and the next is one line height lower, 53. In "A A" the pen
// is at 104 after the A and 106 after the space; the second A would span 105 to 109, 9 units from
// the start, so it moves down to 99.
TEST_F(TextDrawingTest, WrapsKeepTheBreakOnTheFirstLine) {
    // Scale 1: A is 5 wide from 99, x and the breaks 2 each.
    struct Case {
        const char16_t* text;
        // Left edges and tops of the glyphs drawn, in order.
        std::vector<std::pair<float, float>> quads;
    };
    const Case cases[] = {
        // "A A": the second A passes 8; the space stays on line 1.
        {u"A A", {{99, 43}, {104, 43}, {99, 53}}},
        {u"A/A", {{99, 43}, {104, 43}, {99, 53}}},
        // No break on the line: the word stays whole past the wrap width.
        {u"AAAA", {{99, 43}, {103, 43}, {107, 43}, {111, 43}}},
    };
    for (const auto& c : cases) {
        recorder().ClearLog();
        Options o;
        o.scale = 1.0f;
        o.wrap = 8.0f;
        Run(c.text, o);
        EXPECT_EQ(Quads(), c.quads) << std::string(c.text,
                                                   c.text + std::char_traits<char16_t>::length(c.text));
    }
}

TEST_F(TextDrawingTest, ALongWordIsCutWithTheEllipsisAtTheLastPositionThatFits) {
    Options o;
    o.scale = 1.0f;
    o.wrap = 8.0f;
    o.truncation = 10.0f;
    // Pens before each A: 100, 104, 108. The 3-wide ellipsis still fitted before
    // the second A (104 + 3 - 100 < 10), not before the third (11), whose right
    // end crosses 10: the ellipsis goes where the second A was, and the rest of
    // the text is dropped.
    Run(u"AAAA", o);
    auto v = Drawn();
    // Two quads: the first A and the ellipsis.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].x, 99.0f);
    EXPECT_EQ(v[6].x, 104.0f);
    EXPECT_EQ(v[7].x, 105.0f) << "the ellipsis glyph, one unit wide";
}

// The ellipsis advances 3, more than the limit of 2, so there is no position where it could go. At
// most one glyph may be drawn; whether the first A appears is left open.
TEST_F(TextDrawingTest, AnEllipsisThatNeverFitsEndsTheText) {
    Options o;
    o.scale = 1.0f;
    o.truncation = 2.0f;
    Run(u"AAAA", o);
    EXPECT_LE(Drawn().size(), 6u);
}

TEST_F(TextDrawingTest, LineFeedsMakeLinesAndTotalHeightCountsThemAll) {
    Options o;
    o.scale = 1.0f;
    o.spacing = 1.0f;
    o.flags = kTextEndAtY;
    // The empty middle line draws no quad but still takes its height, which is why the second quad
    // sits 2*11 = 22 below the first.
    Run(u"A\n\nA", o);
    // Three lines of 10 + 1: the total height 10 + 2*11 = 32 moves every line up.
    EXPECT_EQ(Quads(), (std::vector<std::pair<float, float>>{{99, 43 - 32}, {99, 43 + 22 - 32}}));
}

// Flag 0x02 moves a line left by half its width, 99 - 5 = 94, and 0x06 by the whole width, 89.
// Flag 0x10 and 0x30 do the same for the height: 43 - 5 = 38 and 43 - 10 = 33. The two directions
// combine freely, as 0x36 shows.
TEST_F(TextDrawingTest, AlignmentFlagsEndLinesAtXAndTheTextAtY) {
    struct Case {
        uint32_t flags;
        float left, top;
    };
    // "AB" at scale 1: line width 10 (pen 110), total height 10.
    const Case cases[] = {
        {0x00, 99, 43}, {0x02, 94, 43}, {0x06, 89, 43}, {0x10, 99, 38}, {0x30, 99, 33}, {0x36, 89, 33},
    };
    for (const auto& c : cases) {
        recorder().ClearLog();
        Options o;
        o.scale = 1.0f;
        o.flags = c.flags;
        Run(u"AB", o);
        auto q = Quads();
        ASSERT_EQ(q.size(), 2u);
        EXPECT_EQ(q[0].first, c.left) << c.flags;
        EXPECT_EQ(q[0].second, c.top) << c.flags;
    }
}

TEST_F(TextDrawingTest, ASixtyFifthLineEndsTheCallWithoutADraw) {
    std::u16string text;
    // 63 pairs of glyph and line feed plus a last A make exactly 64 lines, the largest count that
    // draws.
    for (int i = 0; i < 63; ++i) text += u"A\n";
    Run(text + u"A", {});
    EXPECT_EQ(Draws(), 1u) << "64 lines draw";
    EXPECT_EQ(ReportCount(), 0u);
    Run(text + u"A\nA", {});
    // The log still holds the first draw, so a count of 1 means that the second run added none.
    EXPECT_EQ(Draws(), 1u) << "the 65th line ends the call";
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(TextDrawingTest, ALongTextStaysInsideTheVertexArray) {
    // A guard glyph's worth of vertices right after the array must stay untouched.
    const uint32_t after = TextVertexBuffer().address() + kTextVertexCapacity * sizeof(TextVertex);
    std::memset(GuestToHost(after), 0xAB, 6 * sizeof(TextVertex));
    // 2000 glyphs would need 12000 vertices. The draw is cut at the array's capacity instead of
    // writing past it, and the pattern after the array proves that nothing spilled over.
    Run(std::u16string(2000, u'x'), {});
    auto v = Drawn();
    EXPECT_EQ(v.size(), size_t(kTextVertexCapacity));
    for (uint32_t i = 0; i < 6 * sizeof(TextVertex); ++i) {
        // A fatal assertion stops at the first changed byte instead of printing one failure for
        // each.
        ASSERT_EQ(static_cast<uint8_t*>(GuestToHost(after))[i], 0xAB) << i;
    }
    EXPECT_EQ(ReportCount(), 1u) << "the length is reported";
}

TEST_F(TextDrawingTest, NarrowTextDrawsAsItsWideCopyAndTheWideRunAllocatesNothing) {
    Run(u"AB/A", {});
    const auto wide = Drawn();
    recorder().ClearLog();
    // The same scale, wrap and truncation as the default options, so the two draws must agree byte
    // for byte. The null outputs make no difference to what is drawn.
    DrawNarrowText(guest(), font_, GuestPtr<char>(GuestText("AB/A")), position_, colour_, 2.0f, 0, 0.0f, 0.0f,
                   -1.0f, 0, 0, FloatPtr(), FloatPtr(), FloatPtr(), FloatPtr());
    const auto narrow = Drawn();
    ASSERT_EQ(narrow.size(), wide.size());
    EXPECT_EQ(std::memcmp(narrow.data(), wide.data(), wide.size() * sizeof(DrawnTextVertex)), 0);

    const uint32_t count = Load32(core_data::kAllocCount);
    const uint32_t bytes = Load32(core_data::kAllocBytes);
    Options o;
    o.wrap = 10.0f;
    o.truncation = 20.0f;
    // The string has spaces, a slash, a long word and a line feed under both limits, to take the
    // run through wrapping and cutting while the allocation counters are watched. Run also builds
    // the guest string in this window, so that must leave the counters alone too.
    Run(u"AB A/B AAAA\nB", o);
    EXPECT_EQ(Load32(core_data::kAllocCount), count);
    EXPECT_EQ(Load32(core_data::kAllocBytes), bytes);
}

}  // namespace
