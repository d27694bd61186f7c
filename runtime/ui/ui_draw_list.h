#pragma once
// What the title's UI framework drew in one frame, in guest frame pixels:
// filled rectangles, image frames and texts in drawing order. Plain data, so
// title code can build it without any drawing library.

#include <cstdint>
#include <string>
#include <vector>

namespace tern::ui {

struct UiDrawItem {
    enum class Kind { kRect, kImage, kText };
    Kind kind = Kind::kRect;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t argb = 0;
    uint32_t texture = 0;  // guest texture of an image frame
    std::string text;      // UTF-8, drawn as it stands
    float text_size = 0;   // pixel height of a text
};

struct UiDrawList {
    uint32_t background_argb = 0;
    std::vector<UiDrawItem> items;
};

}  // namespace tern::ui
