#pragma once
// The image and text elements of a loading screen, drawn by the worker inside
// its frame in the screen's 2D space.

#include <cstdint>

#include "generated/default/effects/layout_text.h"
#include "generated/default/ui/loading_screen_worker.h"

namespace title {

struct LoadingImageVertex {
    be<float> x, y, z;
    be<uint32_t> colour;
    be<float> u, v;
};
static_assert(sizeof(LoadingImageVertex) == 24);

constexpr int32_t kLoadingImageVertexFormat = 13;
constexpr uint32_t kLoadingTextFlags = 18;

// An image centred on the element's position at its own pixel size.
void DrawLayoutImage(Guest& g, LoadingScreenWorkerPtr worker, LayoutImagePtr element);
// The text for the title language, else the first one.
void DrawLayoutText(Guest& g, LoadingScreenWorkerPtr worker, LayoutTextPtr element);

}  // namespace title
