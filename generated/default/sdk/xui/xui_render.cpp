// Drawing a layer: its shown title scenes and the shown title elements in
// them hear message 0, then every shown element of its shown scenes is
// recorded into the frame's draw list through the view transform, images with
// their texture's pixels and texts with the default typeface.

#include <algorithm>
#include <cmath>

#include "generated/default/sdk/gfx/pgl_texture_image.h"
#include "generated/default/sdk/xui/xui_scene_file.h"
#include "generated/default/sdk/xui/xui_state.h"

namespace title::xui::detail {

namespace {

constexpr float kTextHeight = 20.0f;
constexpr uint32_t kTextColor = 0xFFFFFFFF;
// Texts of a disabled element (and of what it holds): a player sees that it
// takes no keys.
constexpr uint32_t kDisabledTextColor = 0xFF8088A0;
constexpr float kBarInset = 6.0f;
constexpr uint32_t kBarColor = 0xFFD8E0F8;

struct Point {
    float x, y;
};

// Row vectors times the matrix, as the framework's transforms are written.
Point Transform(float x, float y) {
    const auto& m = S().view;
    return {x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13]};
}

// Only the focus of the user at the menus is drawn: a scene opened for any
// user gives every user its first element, and the others' focus would stay
// lit where the player left it.
bool HasShownFocus(uint32_t handle) { return handle != 0 && S().focus[S().active_user & 3] == handle; }

// Whether the element's frame range (if it has one) holds the frame of the
// nearest timeline: its own, else its closest ancestor's.
bool InShownFrames(const Element& e) {
    if (e.show_first < 0) return true;
    for (const Element* t = &e; t; t = Find(t->parent)) {
        if (t->frame_count > 0 || !t->named_frames.empty()) {
            const int32_t frame = int32_t(t->frame);
            return frame >= e.show_first && frame <= e.show_last;
        }
    }
    return false;
}

void AddRect(float x, float y, float w, float h, uint32_t argb) {
    Point a = Transform(x, y), b = Transform(x + w, y + h);
    tern::ui::UiDrawItem item;
    item.kind = tern::ui::UiDrawItem::Kind::kRect;
    item.x0 = std::min(a.x, b.x);
    item.y0 = std::min(a.y, b.y);
    item.x1 = std::max(a.x, b.x);
    item.y1 = std::max(a.y, b.y);
    item.argb = argb;
    S().drawing.items.push_back(std::move(item));
}

void AddText(float x, float y, float h, const std::u16string& text, uint32_t argb = kTextColor) {
    Point a = Transform(x, y);
    tern::ui::UiDrawItem item;
    item.kind = tern::ui::UiDrawItem::Kind::kText;
    item.x0 = a.x;
    item.y0 = a.y;
    item.argb = argb;
    item.text = Narrow(text);
    item.text_size = std::min(h > 0 ? h : kTextHeight, kTextHeight) * std::fabs(S().view[5]);
    item.typeface = S().drawing_face;
    S().drawing.items.push_back(std::move(item));
}

// The text a list shows for an item: what the title answers to 2015 (word 3)
// or 2017 (word 4), or to the one of them the list names, else the item's own
// text.
std::u16string ItemText(Guest& g, uint32_t list, int32_t item) {
    Element* e = Find(list);
    if (!e) return {};
    if (e->cls.procedure) {
        const uint32_t query = e->text_query;
        bool handled = false;
        if (query != kMsgItemText2) {
            std::vector<uint32_t> first{uint32_t(item), 0, 0, 0};
            SendWords(g, list, kMsgItemText, first, &handled);
            if (handled && first[3]) return ReadWide(first[3]);
        }
        if (query != kMsgItemText) {
            std::vector<uint32_t> second{uint32_t(item), 0, 0, 0, 0};
            SendWords(g, list, kMsgItemText2, second, &handled);
            if (handled && second[4]) return ReadWide(second[4]);
        }
        e = Find(list);
    }
    return e && item < int32_t(e->items.size()) ? e->items[size_t(item)] : std::u16string();
}

// What a presenter shows: the text of its kind that its nearest ancestor of a
// title class answers to 2015 (word 3), none when no ancestor answers.
std::u16string SourceText(Guest& g, const Element& presenter) {
    const int32_t kind = presenter.text_source;
    for (const Element* a = Find(presenter.parent); a; a = Find(a->parent)) {
        if (!a->cls.procedure) continue;
        std::vector<uint32_t> words{0, uint32_t(kind), 0, 0};
        bool handled = false;
        const uint32_t handle = a->handle;
        const uint32_t status = SendWords(g, handle, kMsgItemText, words, &handled);
        if (int32_t(status) < 0 || !handled || words[3] == 0) return {};
        return ReadWide(words[3]);
    }
    return {};
}

// The frame's message to a shown element of a title class and to each of its
// shown descendants of one (the rows a scene holds are scenes too), parents first.
void DeliverToShownTitleElements(Guest& g, uint32_t handle, uint32_t message) {
    Element* e = Find(handle);
    if (!e || !e->shown) return;
    if (e->cls.procedure) {
        Deliver(g, handle, message);
        e = Find(handle);
        if (!e) return;
    }
    for (uint32_t child : std::vector<uint32_t>(e->children)) DeliverToShownTitleElements(g, child, message);
}

// A control whose first child is a visual (its hosted visual) is shown by that
// visual: its presenters show its texts, and it draws no text of its own.
bool HostsVisual(const Element& e) {
    const Element* first = e.children.empty() ? nullptr : Find(e.children.front());
    return first && IsKind(*first, Kind::kVisual);
}

void RecordElement(Guest& g, uint32_t handle, float origin_x, float origin_y, bool dimmed = false) {
    Element* e = Find(handle);
    if (!e || !e->shown || !InShownFrames(*e)) return;
    dimmed = dimmed || e->disabled;
    const uint32_t text_color = dimmed ? kDisabledTextColor : kTextColor;
    const float x = origin_x + e->x, y = origin_y + e->y, w = e->width, h = e->height;
    if (e->has_focus_fill && HasShownFocus(handle)) {
        AddRect(x, y, w, h, e->focus_fill);
    } else if (e->has_fill) {
        AddRect(x, y, w, h, e->fill);
    }
    // A value control on a track shows its value as a bar along it.
    if (IsKind(*e, Kind::kRangeControl) && e->has_fill && e->range_max > e->range_min &&
        e->value > e->range_min) {
        const float part =
            float(int64_t(e->value) - e->range_min) / float(int64_t(e->range_max) - e->range_min);
        AddRect(x + kBarInset, y + kBarInset, std::max(0.0f, (w - 2 * kBarInset) * part),
                std::max(0.0f, h - 2 * kBarInset), kBarColor);
    }
    if (e->texture) {
        Point a = Transform(x, y), b = Transform(x + w, y + h);
        tern::ui::UiDrawItem item;
        item.kind = tern::ui::UiDrawItem::Kind::kImage;
        item.x0 = a.x;
        item.y0 = a.y;
        item.x1 = b.x;
        item.y1 = b.y;
        item.texture = e->texture;
        item.image = pgl::TextureImage(e->texture);
        item.argb = 0xFFFFFFFF;
        S().drawing.items.push_back(std::move(item));
    }
    if (e->text_source >= 0) {
        const std::u16string text = SourceText(g, *e);
        e = Find(handle);
        if (!e) return;
        if (!text.empty()) AddText(x, y, h, text, text_color);
    } else if (!e->text.empty() && !IsKind(*e, Kind::kImage) && !HostsVisual(*e)) {
        // An image's text names its picture; it is not words to show.
        AddText(x, y, h, e->text, text_color);
    }
    if (IsKind(*e, Kind::kList) && !e->items.empty()) {
        const int32_t count = int32_t(e->items.size());
        const int32_t first = std::clamp(e->first_visible, 0, count);
        const float row = kTextHeight;
        const int32_t selection = e->selection;
        // A list with row elements shows one item on each row, where the row
        // stands; without, items follow each other a text line apart.
        std::vector<float> row_tops;
        for (uint32_t c : e->children) {
            if (Element* child = Find(c); child && IsKind(*child, Kind::kListRow))
                row_tops.push_back(child->y);
        }
        const int32_t shown_rows =
            row_tops.empty() ? (h <= 0 ? count - first : int32_t(h / row)) : int32_t(row_tops.size());
        const int32_t rows = std::min(count - first, shown_rows);
        for (int32_t i = first; i < first + rows; ++i) {
            std::u16string text = ItemText(g, handle, i);
            if (!Find(handle)) return;
            const float top = y + (row_tops.empty() ? float(i - first) * row : row_tops[size_t(i - first)]);
            // The selected item carries a mark before its text, so that a
            // list showing several items says which one holds; a box showing
            // one item needs none.
            const bool marked = i == selection && rows > 1;
            if (marked) AddRect(x, top + row * 0.25f, row * 0.4f, row * 0.5f, text_color);
            AddText(marked ? x + row * 0.6f : x, top, row, text, text_color);
        }
    }
    e = Find(handle);
    if (!e) return;
    for (uint32_t child : std::vector<uint32_t>(e->children)) RecordElement(g, child, x, y, dimmed);
}

}  // namespace

void RecordLayer(Guest& g, uint32_t layer, uint32_t message) {
    if (!Find(layer)) return;
    S().drawing_face = DefaultTypeface(g);
    Element* l = Find(layer);
    if (!l) return;
    const std::vector<uint32_t> scenes = l->stack;
    for (uint32_t scene : scenes) DeliverToShownTitleElements(g, scene, message);
    for (uint32_t scene : scenes) {
        Element* e = Find(scene);
        if (e && e->shown) RecordElement(g, scene, 0, 0);
    }
    // The layer's own message was marked handled by the scenes' answers.
    GuestPtr<UiMessage>(message)->handled = 1;
}

}  // namespace title::xui::detail
