/*
 * Computes the rectangles and text sizes of the overlay's prompt, its list panel and its notice.
 * The functions keep no state, so the same numbers give the same layout. LayoutList takes a row
 * height such as RowHeight returns and settles on a pitch, from which the list's other measures
 * follow. ListLayout::Row then places single rows, FirstVisibleRow keeps the selection in view,
 * and RowTextSize shrinks text that would not fit.
 */
#include "src/host_overlay_layout.h"

#include <algorithm>

namespace overlay_layout {

float RowHeight(unsigned dpi, unsigned base_dpi, float work_height, unsigned physical_height) {
    float rh = 22.0f;
    // At 144 DPI with a base of 96, 22 becomes 33.
    if (base_dpi != 0) rh *= float(dpi != 0 ? dpi : base_dpi) / float(base_dpi);
    // Heights of 0 and 1 leave the row height unscaled, which also avoids dividing by zero.
    if (physical_height >= 2) rh *= work_height / float(physical_height);
    return rh;
}

float FitTextSize(float base_size, float width, float room) {
    // Assumes width grows linearly with size: size 20 measuring 300 in a room of 150 becomes 10.
    if (width > 0 && width > room) return base_size * room / width;
    return base_size;
}

PromptLayout LayoutPrompt(float work_x, float work_y, float work_w, float work_h) {
    PromptLayout p;
    // The box is 20:9 and limited by the tighter side: a 1600 by 900 area gives min(1440, 720) =
    // 720 wide and 324 high.
    const float d = std::min(0.9f * work_w, 0.8f * work_h);
    const float e = 9.0f * d / 20.0f;
    const float x = work_x + (work_w - d) * 0.5f;
    const float y = work_y + (work_h - e) * 0.5f;
    p.box = {x, y, x + d, y + e};
    p.border = e / 40.0f + 2.0f;
    p.inner = {x + p.border, y + p.border, x + d - p.border, y + e - p.border};
    p.text_room = d - 4.0f * p.border;
    p.title_size = 0.17f * e;
    p.title_top = y + 0.22f * e;
    p.note_size = 0.09f * e;
    p.note_top = y + 0.42f * e;
    const float cx = x + d * 0.5f;
    const float top = y + 0.58f * e;
    const float bh = 0.28f * e;
    p.left_button = {cx - 0.44f * d, top, cx - 0.04f * d, top + bh};
    p.right_button = {cx + 0.04f * d, top, cx + 0.44f * d, top + bh};
    p.label_size = 0.46f * bh;
    return p;
}

ListLayout LayoutList(float work_x, float work_y, float work_w, float work_h, float row_height,
                      int visible_rows) {
    ListLayout l;
    const float r = std::max(row_height, 0.045f * work_h);
    const float room = 0.95f * work_w;
    // The panel is 22 pitches wide. If that does not fit, the pitch shrinks instead: a 400 by 400
    // area with row height 22 has room for 380, so the pitch is about 17.3.
    l.pitch = room < 22.0f * r ? room / 22.0f : r;
    l.panel_width = std::min(room, 22.0f * r);
    const float f = l.pitch;
    l.border = std::max(0.22f * f + 4.0f, 6.0f);
    l.inset = std::max(0.28f * f, 8.0f);
    l.panel_height = 2.0f * l.border + 1.15f * f + float(visible_rows) * f + 1.55f * f;
    const float x = work_x + (work_w - l.panel_width) * 0.5f;
    const float y = work_y + (work_h - l.panel_height) * 0.5f;
    l.panel = {x, y, x + l.panel_width, y + l.panel_height};
    l.inner = {x + l.border, y + l.border, x + l.panel_width - l.border, y + l.panel_height - l.border};
    l.rows_top = l.inner.y0 + 1.15f * f;
    l.title_size = 0.72f * f;
    l.footer_size = 0.4f * f;
    l.footer_top = l.rows_top + float(visible_rows) * f + 0.25f * f;
    return l;
}

Rect ListLayout::Row(int i) const {
    const float top = rows_top + float(i) * pitch;
    // Trimming 0.08 of the pitch at both ends leaves a gap of 0.16 between neighbouring rows.
    return {inner.x0 + inset, top + 0.08f * pitch, inner.x1 - inset, top + 0.92f * pitch};
}

int FirstVisibleRow(int first, int selected, int visible) {
    if (selected < first) first = selected;
    // Scrolls just far enough to make the selection the last visible row: row 12 with 10 visible
    // gives first = 3.
    if (selected - first >= visible || first < 0) first = std::max(0, selected - (visible - 1));
    return first;
}

float RowTextSize(float pitch, float inset, float row_width, float label_width, float value_width) {
    const float s = 0.56f * pitch;
    const float c = 0.6f * inset;
    const float room = row_width - 2.0f * c;
    const float need = label_width + value_width;
    // Text and gap scale by one factor, so need + 1.2 s shrinks to exactly room.
    if (need > 0 && room < need + 1.2f * s) return s * room / (need + 1.2f * s);
    return s;
}

NoticeLayout LayoutNotice(float display_w, float display_h, const std::function<float(float)>& measure_at) {
    NoticeLayout n;
    // Never below 14; a display height of 1080 gives about 28.
    n.size = std::max(0.026f * display_h, 14.0f);
    const float w = measure_at(n.size);
    n.text_x = (display_w - w) * 0.5f;
    n.text_y = 0.9f * display_h;
    n.box = {n.text_x - 0.5f * n.size, n.text_y - 0.3f * n.size, n.text_x + w + 0.5f * n.size,
             n.text_y + n.size + 0.3f * n.size};
    return n;
}

}  // namespace overlay_layout
