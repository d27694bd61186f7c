#pragma once
// The overlay's geometry as plain arithmetic: sizes in, rectangles and text sizes out. The drawing code
// feeds these from ImGui; the tests feed them numbers.

#include <functional>

namespace overlay_layout {

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

// Row height from 22 at the reference DPI, scaled by DPI and by work height over physical client height.
// A dpi of 0 means the window reports none (the reference DPI is used); base_dpi 0 means no window.
float RowHeight(unsigned dpi, unsigned base_dpi, float work_height, unsigned physical_height);

// Text measured at base size `width` wide, fitted into `room`.
float FitTextSize(float base_size, float width, float room);

struct PromptLayout {
    Rect box;
    Rect inner;
    float border = 0;
    float title_size = 0;  // base size, before fitting
    float title_top = 0;
    float note_size = 0;  // base size, before fitting
    float note_top = 0;
    float text_room = 0;  // d - 4b
    Rect left_button;
    Rect right_button;
    float label_size = 0;  // base size, before fitting
};
PromptLayout LayoutPrompt(float work_x, float work_y, float work_w, float work_h);

struct ListLayout {
    float pitch = 0;
    float panel_width = 0;
    float panel_height = 0;
    float border = 0;
    float inset = 0;
    Rect panel;
    Rect inner;
    float rows_top = 0;  // y0: inner top + title band
    float title_size = 0;
    float footer_size = 0;
    float footer_top = 0;
    Rect Row(int i) const;
};
ListLayout LayoutList(float work_x, float work_y, float work_w, float work_h, float row_height,
                      int visible_rows);

// The first visible row after `selected` moved, for a page of `visible` rows.
int FirstVisibleRow(int first, int selected, int visible);

// Text size of one row: label and value (widths measured at 0.56 x pitch) shrink together and keep
// 1.2 x the size between them.
float RowTextSize(float pitch, float inset, float row_width, float label_width, float value_width);

struct NoticeLayout {
    float size = 0;
    float text_x = 0, text_y = 0;
    Rect box;
};
// `measure_at` gives the notice text's width at a size.
NoticeLayout LayoutNotice(float display_w, float display_h, const std::function<float(float)>& measure_at);

}  // namespace overlay_layout
