#include "src/host_overlay_layout.h"

#include <gtest/gtest.h>

using namespace overlay_layout;

TEST(OverlayLayout, QuitBoxFor1280x720IsCentredWithItsBorder) {
    const PromptLayout p = LayoutPrompt(0, 0, 1280, 720);
    EXPECT_FLOAT_EQ(p.box.width(), 576.0f);
    EXPECT_FLOAT_EQ(p.box.height(), 259.2f);
    EXPECT_FLOAT_EQ(p.box.x0, (1280 - 576) / 2.0f);
    EXPECT_FLOAT_EQ(p.box.y0, (720 - 259.2f) / 2.0f);
    EXPECT_FLOAT_EQ(p.border, 259.2f / 40 + 2);
    EXPECT_NEAR(p.inner.x0 - p.box.x0, p.border, 1e-3);
    EXPECT_NEAR(p.box.y1 - p.inner.y1, p.border, 1e-3);
    // Buttons 0.4 d wide, 0.08 d apart around the centre.
    EXPECT_FLOAT_EQ(p.left_button.width(), 0.4f * 576);
    EXPECT_NEAR(p.right_button.x0 - p.left_button.x1, 0.08f * 576, 1e-3);
    EXPECT_FLOAT_EQ(p.left_button.height(), 0.28f * 259.2f);
    EXPECT_FLOAT_EQ(p.left_button.y0 - p.box.y0, 0.58f * 259.2f);
}

TEST(OverlayLayout, ListPanelWidthFollowsTheTwentyTwoPitchRule) {
    struct Case {
        float w, h, row_height, pitch, panel_width;
    };
    const Case cases[] = {
        {1280, 720, 22, 32.4f, 712.8f},        // 4.5 % of 720 beats 22
        {4000, 720, 22, 32.4f, 712.8f},        // very wide: stays 22 pitches
        {500, 720, 22, 475.0f / 22, 475.0f},   // narrow: 95 % of the width
        {1280, 100, 22, 22.0f, 484.0f},        // short but rows never below the row height
        {300, 2000, 22, 285.0f / 22, 285.0f},  // tall: 4.5 % rows, narrowed by the width rule
    };
    for (const Case& c : cases) {
        const ListLayout l = LayoutList(0, 0, c.w, c.h, c.row_height, 10);
        EXPECT_NEAR(l.pitch, c.pitch, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(l.panel_width, c.panel_width, 1e-3) << c.w << "x" << c.h;
        EXPECT_LE(l.panel_width, 0.95f * c.w + 1e-3f);
    }
}

TEST(OverlayLayout, ListPanelBandsAndRowsStayInsideTheInnerRectangle) {
    const ListLayout l = LayoutList(10, 20, 1280, 720, 22, 14);
    const float f = l.pitch;
    EXPECT_NEAR(l.panel_height, 2 * l.border + 1.15f * f + 14 * f + 1.55f * f, 1e-3);
    EXPECT_NEAR(l.panel.x0 + l.panel.x1, 2 * 10 + 1280, 1e-3);
    EXPECT_NEAR(l.panel.y0 + l.panel.y1, 2 * 20 + 720, 1e-3);
    const Rect last = l.Row(13);
    EXPECT_GE(last.x0, l.inner.x0);
    EXPECT_LE(last.x1, l.inner.x1);
    EXPECT_LE(l.footer_top + l.footer_size, l.inner.y1);
    EXPECT_NEAR(l.Row(1).y0 - l.Row(0).y0, f, 1e-3);
    EXPECT_NEAR(l.Row(0).height(), 0.84f * f, 1e-3);
}

TEST(OverlayLayout, RowHeightScalesWithDpiAndWorkOverPhysicalHeight) {
    EXPECT_FLOAT_EQ(RowHeight(0, 0, 720, 0), 22.0f);       // no window
    EXPECT_FLOAT_EQ(RowHeight(192, 96, 720, 0), 44.0f);    // DPI only
    EXPECT_FLOAT_EQ(RowHeight(0, 96, 720, 0), 22.0f);      // window reports no DPI
    EXPECT_FLOAT_EQ(RowHeight(96, 96, 720, 1440), 11.0f);  // high-density framebuffer
    EXPECT_FLOAT_EQ(RowHeight(96, 96, 720, 1), 22.0f);     // a 1-pixel client is ignored
}

TEST(OverlayLayout, LongLabelAndValueShrinkTogetherAndKeepTheirGap) {
    const float pitch = 30, inset = 10, row_width = 200;
    const float s = 0.56f * pitch;
    const float label = 300, value = 150;  // widths at s
    const float size = RowTextSize(pitch, inset, row_width, label, value);
    ASSERT_LT(size, s);
    const float k = size / s;
    const float c = 0.6f * inset;
    // Label, gap and value fill the room exactly at the shrunk size.
    EXPECT_NEAR(label * k + 1.2f * size + value * k, row_width - 2 * c, 1e-3);
    // Short texts keep the base size; an empty row does not divide by zero.
    EXPECT_FLOAT_EQ(RowTextSize(pitch, inset, row_width, 40, 20), s);
    EXPECT_FLOAT_EQ(RowTextSize(pitch, inset, row_width, 0, 0), s);
}

TEST(OverlayLayout, FittingShrinksOnlyWhatIsTooWide) {
    EXPECT_FLOAT_EQ(FitTextSize(20, 400, 200), 10.0f);
    EXPECT_FLOAT_EQ(FitTextSize(20, 100, 200), 20.0f);
    EXPECT_FLOAT_EQ(FitTextSize(20, 0, -5), 20.0f);
}

TEST(OverlayLayout, KeysPageScrollsToKeepTheSelectionVisible) {
    struct Case {
        int first, selected, expected;
    };
    const Case cases[] = {
        {0, 25, 12},  // up from row 0 wrapped to "Back": rows 12 to 25
        {12, 0, 0},   // back to the top
        {0, 13, 0},   // last visible row
        {0, 14, 1},   // one below scrolls one
        {5, 7, 5},    // inside: unchanged
        {-3, 2, 0},   // a negative first row is mended
    };
    for (const Case& c : cases) EXPECT_EQ(FirstVisibleRow(c.first, c.selected, 14), c.expected) << c.selected;
}

TEST(OverlayLayout, NoticeSitsAtNineTenthsOfTheHeightWithAMinimumSize) {
    const NoticeLayout n = LayoutNotice(1280, 720, [](float size) { return 10 * size; });
    EXPECT_FLOAT_EQ(n.size, 18.72f);
    EXPECT_FLOAT_EQ(n.text_y, 648.0f);
    EXPECT_FLOAT_EQ(n.text_x, (1280 - 187.2f) / 2);
    EXPECT_FLOAT_EQ(n.box.x0, n.text_x - 0.5f * n.size);
    EXPECT_FLOAT_EQ(n.box.y1, n.text_y + 1.3f * n.size);
    EXPECT_FLOAT_EQ(LayoutNotice(640, 300, [](float) { return 0.0f; }).size, 14.0f);
}
