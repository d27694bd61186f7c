#pragma once
// What the title's UI framework drew in one list, in guest frame pixels:
// filled rectangles, images and texts in drawing order. Plain data, so title
// code can build it without any drawing library; images and typefaces are
// shared, immutable copies, so a list can be kept and drawn on any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tern::ui {

// The pixels of an image as 8-bit R, G, B, A, row by row without padding.
struct UiImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// A typeface the title registered: its name and its TrueType file.
struct UiTypeface {
    std::string name;
    std::string file_bytes;
};

struct UiDrawItem {
    enum class Kind { kRect, kImage, kText };
    Kind kind = Kind::kRect;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32_t argb = 0;
    uint32_t texture = 0;                        // guest texture of an image frame
    std::shared_ptr<const UiImage> image;        // its pixels; null when they could not be read
    std::string text;                            // UTF-8, drawn as it stands
    float text_size = 0;                         // pixel height of a text
    std::shared_ptr<const UiTypeface> typeface;  // null: the painter's own face
};

struct UiDrawList {
    // Painted under everything else of the frame (see the presenter).
    uint32_t background_argb = 0;
    std::vector<UiDrawItem> items;
};

}  // namespace tern::ui
